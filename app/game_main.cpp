// Start-up: options, the world, the saved settings, then the frame loop.
#include "app/game_main.hpp"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "platform/log.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace {
constexpr double kHeadlessDelta = 1.0 / 60.0;
constexpr long kHeadlessDefaultFrames = 600;
constexpr uint64_t kHeadlessDefaultSeed = 1;

int RunHeadless(World& world, long frames) {
  for (long i = 0; i < frames; ++i) world.Step(kHeadlessDelta);
  return 0;
}
}  // namespace

int GameMain(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine cl = ParseCommandLine(args);
  if (!cl.error.empty()) {
    std::fprintf(stderr, "match3: %s\n%s", cl.error.c_str(), UsageText());
    return 2;
  }
  if (cl.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }

  World world;
  std::filesystem::path dataDir = cl.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(cl.dataDir);
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "match3: cannot use the data folder %s: %s\n", dataDir.string().c_str(), ec.message().c_str());
    return 1;
  }
  world.set_settings(std::make_shared<SettingsStore>(dataDir / "settings.dat"));

  if (cl.headless) {
    auto clock = std::make_unique<ManualClock>(std::chrono::system_clock::now());
    world.set_clock(std::move(clock));
    world.random().InitState(cl.seed.value_or(kHeadlessDefaultSeed));
    return RunHeadless(world, cl.frames.value_or(kHeadlessDefaultFrames));
  }
  world.random().InitState(cl.seed.value_or(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())));
  Log::Error("match3: the window build is not available yet; run with --headless");
  return 1;
}
