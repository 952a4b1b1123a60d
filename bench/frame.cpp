// Frame cost of a busy 12 x 12 level: cascades keep falling while the frame loop runs headless,
// once without drawing and once drawing every frame into the offscreen surface; and the cost of
// level 1's calm board drawn every frame, against its update alone.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "app/headless_driver.hpp"
#include "board/slot.hpp"
#include "platform/world.hpp"

namespace {

std::shared_ptr<LevelProfile> BigLevel() {
  auto p = std::make_shared<LevelProfile>();
  p->width = 12;
  p->height = 12;
  p->chipCount = 6;
  p->moveCount = 999;
  p->firstStarScore = 100000;
  p->secondStarScore = 200000;
  p->thirdStarScore = 300000;
  return p;
}

// Crushes one row of chips every `period` frames so that the columns above keep falling and the
// generators keep refilling: the field never settles.
void Run(benchmark::State& state, bool draw) {
  DriverOptions options;
  options.profile = BigLevel();
  options.seed = 9;
  options.drawEveryFrame = draw;
  HeadlessDriver driver(options);
  if (!driver.ok()) {
    state.SkipWithError(driver.error().c_str());
    return;
  }
  driver.RunUntilCalm(60 * 60);
  const size_t objectsAtStart = driver.world().objects().size();
  long frame = 0;
  int row = 0;
  for (auto _ : state) {
    if (frame++ % 20 == 0) {
      for (int x = 0; x < 12; ++x)
        if (Slot* s = Slot::GetSlot(x, row)) s->CrushChip();
      row = (row + 3) % 12;
    }
    driver.Step(1);
  }
  // A steady state: what the crushes add, the cascades take away. A scene that keeps growing would
  // make the figure depend on how long the benchmark ran.
  const size_t objectsAtEnd = driver.world().objects().size();
  state.counters["objects_start"] = double(objectsAtStart);
  state.counters["objects_end"] = double(objectsAtEnd);
  if (objectsAtEnd > 2 * objectsAtStart) {
    state.SkipWithError("the scene keeps growing: objects are left behind");
    return;
  }
  state.SetLabel(draw ? "update and offscreen drawing" : "update only");
}

void BM_BusyFrameUpdateOnly(benchmark::State& state) { Run(state, false); }
void BM_BusyFrameWithDrawing(benchmark::State& state) { Run(state, true); }

// The still board the player looks at while thinking, drawn every frame in software at 540 x 960:
// what a frame costs whenever anything on it moves. The update-only case is the part that is not
// drawing.
void Calm(benchmark::State& state, bool draw) {
  DriverOptions options;
  options.level = 1;
  options.drawEveryFrame = draw;
  HeadlessDriver driver(options);
  if (!driver.ok() || !driver.RunUntilCalm(60 * 60)) {
    state.SkipWithError(driver.ok() ? "level 1 never came to rest" : driver.error().c_str());
    return;
  }
  for (auto _ : state) driver.Step(1);
  state.SetLabel(draw ? "level 1 at rest, drawn every frame" : "level 1 at rest, update only");
}

void BM_CalmLevel1UpdateOnly(benchmark::State& state) { Calm(state, false); }
void BM_CalmLevel1WithDrawing(benchmark::State& state) { Calm(state, true); }

// The same board in a window, as the player has it: each frame is recorded and compared with the one
// on screen, and only what changed is drawn and presented (the hint's chips pulse after 5 s at rest).
// SDL's dummy video driver with the software renderer: no display needed, nothing waits for one.
void BM_CalmLevel1InWindow(benchmark::State& state) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  DriverOptions options;
  options.level = 1;
  options.window = true;
  options.paced = false;
  HeadlessDriver driver(options);
  if (!driver.ok() || !driver.RunUntilCalm(60 * 60)) {
    state.SkipWithError(driver.ok() ? "level 1 never came to rest" : driver.error().c_str());
    return;
  }
  const long presentsAtStart = driver.presents();
  for (auto _ : state) driver.Step(1);
  state.counters["presents_per_frame"] = double(driver.presents() - presentsAtStart) / double(state.iterations());
  state.SetLabel("level 1 at rest in a window, drawn where it changed");
}

}  // namespace

BENCHMARK(BM_BusyFrameUpdateOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BusyFrameWithDrawing)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CalmLevel1UpdateOnly)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CalmLevel1WithDrawing)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_CalmLevel1InWindow)->Unit(benchmark::kMicrosecond)->MinTime(4.0);
BENCHMARK_MAIN();
