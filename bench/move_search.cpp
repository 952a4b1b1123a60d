// Cost of one move search on the largest shipped level at rest: the hint and the shuffle check run
// it, and a shuffle's repair runs it once a frame.
#include <benchmark/benchmark.h>

#include "app/headless_driver.hpp"
#include "session/session_assistant.hpp"

namespace {

void BM_FindMoves(benchmark::State& state) {
  DriverOptions options;
  options.level = 15;
  options.seed = 9;
  HeadlessDriver driver(options);
  if (!driver.ok() || !driver.RunUntilCalm(60 * 60)) {
    state.SkipWithError("the level never came to rest");
    return;
  }
  size_t found = 0;
  for (auto _ : state) found = SessionAssistant::main()->FindMoves().size();
  state.counters["moves"] = double(found);
}

}  // namespace

BENCHMARK(BM_FindMoves)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
