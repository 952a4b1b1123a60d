// Start-up: options, the world, the saved settings, then the frame loop.
#include "app/game_main.hpp"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/bot_command.hpp"
#include "app/command_line.hpp"
#include "app/demo_scene.hpp"
#include "app/first_interactive.hpp"
#include "app/game_scene.hpp"
#include "app/headless_driver.hpp"
#include "app/soak.hpp"
#include "board/level_file.hpp"
#include "content/sound_test.hpp"
#include "platform/audio.hpp"
#include "platform/builtin_bindings.hpp"
#include "platform/log.hpp"
#include "platform/scene_renderer.hpp"
#include "platform/sdl_app.hpp"
#include "platform/settings_store.hpp"
#include "platform/system.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/world.hpp"
#include "platform/write_file.hpp"

namespace {
constexpr double kHeadlessDelta = 1.0 / 60.0;
constexpr long kHeadlessDefaultFrames = 600;
constexpr uint64_t kHeadlessDefaultSeed = 1;

// Frames until the window closes or `frames` have run; the last one is saved when asked. The headless
// clock moves one fixed step per frame so that timers see game time pass. In a window, the first
// frame on screen that takes input is logged with the time since the process started.
int RunLoop(SdlApp& app, std::optional<long> frames, const std::string& screenshot, ManualClock* clock) {
  if (!screenshot.empty() && !frames) frames = 1;
  FirstInteractiveFrame interactive;
  for (long n = 0; !frames || n < *frames; ++n) {
    if (!screenshot.empty() && n + 1 == *frames) app.RequestScreenshot(screenshot);
    if (!app.RunFrame()) break;
    if (clock != nullptr) clock->Advance(std::chrono::duration<double>(kHeadlessDelta));
    // The screen shows this frame's state once any frame is presented: an unchanged frame is not
    // presented again.
    if (clock == nullptr && app.presentCount() > 0) interactive.FrameShown(PageTakesInput());
  }
  if (!screenshot.empty() && !app.lastScreenshot()) {
    std::fprintf(stderr, "match3: no screenshot was saved to %s\n", screenshot.c_str());
    return 1;
  }
  return 0;
}

// A fresh folder under the system's temporary folder, removed again when the run ends.
struct ThrowawayFolder {
  std::filesystem::path path;
  explicit ThrowawayFolder(bool wanted) {
    if (!wanted) return;
    path = std::filesystem::temp_directory_path() / ("match3-headless-" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  ~ThrowawayFolder() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  ThrowawayFolder(const ThrowawayFolder&) = delete;
  ThrowawayFolder& operator=(const ThrowawayFolder&) = delete;
};

// Scripts are hand-written or saved by the soak run: a few kilobytes, a few levels deep. Anything far
// beyond that is a mistake, and copying a very deep document would exhaust the stack.
constexpr std::uintmax_t kMaxScriptBytes = std::uintmax_t{16} << 20;
constexpr int kMaxScriptDepth = 64;

bool TooDeep(const std::string& text) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxScriptDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

int RunScriptFile(const std::string& path, const std::string& statePath, const std::string& dataDir, bool watch) {
  auto fail = [&](const std::string& why) {
    std::fprintf(stderr, "match3: %s\n", why.c_str());
    return 1;
  };
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return fail("the script " + path + " is not a readable file");
  if (std::filesystem::file_size(path, ec) > kMaxScriptBytes) {
    return fail("the script " + path + " is larger than " + std::to_string(kMaxScriptBytes) + " bytes");
  }
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) return fail("cannot read the script " + path);
  if (TooDeep(text)) {
    return fail("the script " + path + " nests more than " + std::to_string(kMaxScriptDepth) + " levels deep");
  }
  nlohmann::json script = nlohmann::json::parse(text, nullptr, false);
  if (script.is_discarded() || !script.is_object()) return fail("the script " + path + " is not a JSON object");
  // As for a played game, the data folder is made when missing.
  if (!dataDir.empty() && (std::filesystem::create_directories(dataDir, ec), ec)) {
    return fail("cannot use the data folder " + dataDir + ": " + ec.message());
  }
  std::string error;
  DriverOptions options;
  options.dataDir = dataDir;
  options.window = watch;
  nlohmann::json state = HeadlessDriver::RunScript(script, error, options);
  if (!error.empty()) return fail(error);
  const std::string out = state.dump(2) + "\n";
  if (statePath.empty()) {
    std::cout << out << std::flush;
    if (!std::cout) return fail("cannot write the state to standard output");
  } else if (std::string why; !WriteWholeFile(statePath, out, why)) {
    return fail("cannot write the state to " + statePath + ": " + why);
  }
  return 0;
}

int RunBot(const CommandLine& cl) {
  BotCommand bot;
  bot.options.policy = BotPolicyFromName(cl.policy).value_or(BotPolicy::Greedy);
  bot.options.plays = cl.plays.value_or(bot.options.plays);
  bot.options.firstSeed = cl.seed.value_or(kHeadlessDefaultSeed);
  bot.level = cl.level.value_or(1);
  bot.levelFile = cl.levelFile;
  bot.all = cl.all;
  bot.reportPath = cl.botReport;
  bot.replayDir = cl.replays;
  bot.progressBar = ::isatty(STDERR_FILENO) != 0;
  return RunBotCommand(bot, std::cout);
}

int RunSoakCommand(const CommandLine& cl) {
  SoakOptions soak;
  soak.minutes = *cl.soakMinutes;
  soak.seed = cl.seed.value_or(kHeadlessDefaultSeed);
  if (!cl.replays.empty()) soak.failureDir = cl.replays;
  soak.progressBar = ::isatty(STDERR_FILENO) != 0;
  return RunSoak(soak, std::cout);
}
}  // namespace

int GameMain(int argc, char** argv) {
  // One malloc arena for every thread: the raster workers would otherwise each get one of their own
  // that keeps what they freed (4 MiB more at the peak of a window's start, in both renderers).
  mallopt(M_ARENA_MAX, 1);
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

  if (cl.checkLevels) {
    std::string path = cl.checkLevels->empty() ? (AssetDir() / "levels").string() : *cl.checkLevels;
    return CheckLevels(path, std::cout, cl.strict);
  }

  if (!cl.soundTest.empty()) return RenderSoundTest(cl.soundTest, std::cout);
  if (!cl.script.empty()) return RunScriptFile(cl.script, cl.state, cl.dataDir, cl.watch);
  if (cl.bot) return RunBot(cl);
  if (cl.soakMinutes) return RunSoakCommand(cl);

  World world;
  // A headless run without --data-dir plays on a throwaway profile: a screenshot or a test run must
  // never change the player's saved game.
  ThrowawayFolder throwaway(cl.headless && cl.dataDir.empty());
  std::filesystem::path dataDir = !cl.dataDir.empty() ? std::filesystem::path(cl.dataDir)
                                  : cl.headless       ? throwaway.path
                                                      : DefaultDataDir();
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "match3: cannot use the data folder %s: %s\n", dataDir.string().c_str(), ec.message().c_str());
    return 1;
  }
  world.set_settings(std::make_shared<SettingsStore>(dataDir / "settings.dat"));

  SdlAppOptions options;
  options.headless = cl.headless;
  if (cl.size) {
    options.width = cl.size->width;
    options.height = cl.size->height;
  }
  options.spriteDir = AssetDir() / "sprites";
  options.fontDir = AssetDir() / "fonts";
  options.screenshotDir = dataDir;
  options.headlessDelta = kHeadlessDelta;

  ManualClock* manualClock = nullptr;
  std::optional<long> frames = cl.frames;
  if (cl.headless) {
    auto clock = std::make_unique<ManualClock>(std::chrono::system_clock::now());
    manualClock = clock.get();
    world.set_clock(std::move(clock));
    world.random().InitState(cl.seed.value_or(kHeadlessDefaultSeed));
    if (!frames && cl.screenshot.empty()) frames = kHeadlessDefaultFrames;
  } else {
    world.random().InitState(cl.seed.value_or(uint64_t(std::chrono::steady_clock::now().time_since_epoch().count())));
  }

  Log::Info("assets from " + AssetDir().string());
  SdlApp app(world, options);
  if (!app.ok()) {
    std::fprintf(stderr, "match3: %s\n", app.error().c_str());
    return 1;
  }
  RegisterBuiltinAnimationBindings();
  if (cl.demo) {
    DrawPasses::Add(DrawPriority::Scene, [](Graphics& g) { SceneRenderer::Draw(g); });
    DrawPasses::Add(DrawPriority::Ui, [](Graphics& g) { DrawUI(g); });
    BuildDemoScene();
  } else {
    GameSceneOptions scene;
    scene.levelFolder = (AssetDir() / "levels").string();
    scene.sound = !cl.headless;
    scene.startLevel = cl.level.value_or(0);
    std::string error;
    if (!BuildGameScene(scene, error)) {
      std::fprintf(stderr, "match3: the game cannot start: %s\n", error.c_str());
      return 1;
    }
  }
  // Sound only with a window; headless runs keep their sources' clocks without a device.
  if (!cl.headless) AudioDevice::Open();
  int result = RunLoop(app, frames, cl.screenshot, manualClock);
  AudioDevice::Close();
  return result;
}
