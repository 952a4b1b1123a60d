// Hostile scripts and unwritable outputs: every one is a one-line error and a failed run, never an abort.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/headless_driver.hpp"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Runs scripts through HeadlessDriver::RunScript in-process and through the real binary.
// In-process an error comes back in a string; from the binary it shows as exit status 1 and a
// message, both collected by HeadlessRun::Run. The HeadlessRun fixture gives each test a folder
// with a small good script in it, made before the test and removed after it. The last test plays
// one script headless and again in a window, and compares the two end states.
struct BadScript {
  const char* name;
  std::string script;
  std::string fragment;
};

TEST(HeadlessScript, BadValuesAreNamedNotTrusted) {
  // 1e10 and 10000000000 are separate rows because the JSON library keeps the first as a
  // floating-point number and the second as an integer, and the range must hold for both.
  // Converting a floating-point number that does not fit an int is undefined in C++, so a value
  // such as 1e30 has to be refused before it is converted. The finger 2147483647 is the largest
  // 32-bit int, where adding one would overflow.
  const BadScript cases[] = {
      {"steps as an object", R"({"steps": {"frames": 1}})", "\"steps\" must be an array of steps"},
      {"steps as a text", R"({"steps": "frames"})", "\"steps\" must be an array of steps"},
      {"level past an int", R"({"level": 1e10})", "\"level\" must be a whole number from 1 to 999"},
      {"level as a huge integer", R"({"level": 10000000000})", "\"level\" must be a whole number from 1 to 999"},
      {"size of zero", R"({"size": [0, 0]})", "the width in \"size\" must be a whole number from 1 to 16384"},
      {"negative size", R"({"size": [-1, -1]})", "the width in \"size\" must be"},
      {"huge size", R"({"size": [40000, 40000]})", "the width in \"size\" must be"},
      {"size of one number", R"({"size": 540})", "\"size\" must be [width, height]"},
      {"negative seed", R"({"seed": -4})", "\"seed\" must be a whole number of 0 or more"},
      {"frames as a huge float", R"({"steps": [{"frames": 1e30}]})", "step 0: \"frames\" must be a whole number"},
      {"negative frames", R"({"steps": [{"frames": -1}]})", "step 0: \"frames\" must be a whole number"},
      {"finger past an int", R"({"steps": [{"touch": {"phase": "down", "finger": 2147483647, "at": [1, 1]}}]})",
       "step 0: the touch's finger must be a whole number from 0 to 9"},
      {"touch without a place", R"({"steps": [{"touch": {"phase": "down"}}]})", "step 0: \"touch\" needs \"at\""},
      {"press off any screen", R"({"steps": [{"press": [1e300, 5]}]})", "step 0: \"press\" must be [x, y]"},
      {"step as a number", R"({"steps": [{"frames": 1}, 5]})", "step 1: the step must be an object"},
      {"swap off the field", R"({"steps": [{"swap": [40, 0, "Right"]}]})", "step 0: the swap's x must be"},
      {"until page without a page", R"({"steps": [{"until": "page"}]})", "step 0: until page needs \"page\""},
      {"max of zero", R"({"steps": [{"until": "calm", "max": 0}]})", "step 0: \"max\" must be a whole number"},
  };
  for (const BadScript& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // The parse sits inside the check too, so a row whose text is not valid JSON fails here
    // instead of ending the whole test with an exception.
    ASSERT_NO_THROW(HeadlessDriver::RunScript(json::parse(c.script), error));
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at once apart, and the test's name does the
    // same for the tests within one process.
    dir_ = fs::temp_directory_path() / ("m3_script_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier process with the same id would otherwise be reused with its old
    // files, since create_directories accepts one that exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The stream closes at the end of the statement, so the script is complete before a run opens
    // it.
    std::ofstream(script()) << R"({"level": 1, "steps": [{"frames": 2}]})";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path script() const { return dir_ / "script.json"; }

  // The exit status, and what the run printed on both streams.
  int Run(const std::string& args, std::string& out) {
    // The shell splits this line, so a caller whose path holds spaces has to put the quotes into
    // args.
    const std::string cmd = std::string(M3_BINARY) + " " + args + " 2>&1";
    out.clear();
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (p != nullptr && fgets(buf, sizeof buf, p) != nullptr) out += buf;
    const int rc = p ? pclose(p) : -1;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }

  fs::path dir_;
};

TEST_F(HeadlessRun, UnreadableScriptsFailWithOneLine) {
  // The brackets balance, so the text is well-formed and its depth alone is the reason to refuse
  // it. A reader that recursed once per bracket would need 200,000 nested calls.
  std::ofstream(dir_ / "deep.json") << "{\"steps\": " << std::string(200000, '[') << std::string(200000, ']') << "}";
  // A folder differs from a missing file: on Linux it can be opened for reading, and only the read
  // itself fails.
  const struct {
    const char* name;
    std::string path;
    std::string fragment;
  } cases[] = {
      {"a folder", dir_.string(), "is not a readable file"},
      {"a missing file", (dir_ / "none.json").string(), "is not a readable file"},
      {"nested 200,000 deep", (dir_ / "deep.json").string(), "nests more than 64 levels deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    // Exactly 1 is asked for, because a run that aborted would also be a failure but would give
    // another status.
    EXPECT_EQ(Run("--script " + c.path, out), 1) << out;
    EXPECT_NE(out.find("match3: "), std::string::npos) << out;
    EXPECT_NE(out.find(c.fragment), std::string::npos) << out;
  }
}

// The state and the screenshots go exactly where they are pointed, or the run fails and says why.
TEST_F(HeadlessRun, WritesThatFailAreReported) {
  // Never created by the test, so the last check can tell whether a run made it. Its name holds
  // spaces, hence the single quotes around the paths built from it.
  const fs::path missing = dir_ / "no such folder";
  // /dev/full can be opened like a file, but writes to it fail for lack of space. With a buffered
  // stream that error may appear only at the flush or close, so a check of the open alone would
  // miss it.
  const struct {
    const char* name;
    std::string args;
    std::string fragment;
  } cases[] = {
      {"state into a missing folder", "--state '" + (missing / "s.json").string() + "'", "cannot write the state"},
      {"state onto a folder", "--state " + dir_.string(), "cannot write the state"},
      {"state onto a full disk", "--state /dev/full", "cannot write the state to /dev/full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    EXPECT_EQ(Run("--script " + script().string() + " " + c.args + " --data-dir " + dir_.string(), out), 1) << out;
    EXPECT_NE(out.find(c.fragment), std::string::npos) << out;
  }
  for (const std::string& png : {std::string("/dev/full"), (missing / "shot.png").string()}) {
    SCOPED_TRACE(png);
    std::string out;
    EXPECT_EQ(Run("--headless --frames 1 --screenshot '" + png + "' --data-dir " + dir_.string(), out), 1) << out;
    // Both messages are checked, so a run that claims success and then reports the failure does
    // not pass.
    EXPECT_EQ(out.find("screenshot saved"), std::string::npos) << out;
    EXPECT_NE(out.find("screenshot " + png + " failed"), std::string::npos) << out;
  }
  EXPECT_FALSE(fs::exists(missing)) << "no folder is made on the way";
}

TEST_F(HeadlessRun, ScriptsKeepTheirProfileInTheDataFolder) {
  std::string out;
  // This folder does not exist yet; the run has to create it.
  const fs::path data = dir_ / "data";
  ASSERT_EQ(Run("--script " + script().string() + " --state " + (dir_ / "state.json").string() + " --data-dir " +
                    data.string(),
                out),
            0)
      << out;
  EXPECT_TRUE(fs::exists(data / "settings.dat")) << "the pages shown saved the profile there";
  // With exceptions turned off, a missing or broken file parses to a discarded value, which is not
  // an object, so the check fails without a throw.
  EXPECT_TRUE(json::parse(std::ifstream(dir_ / "state.json"), nullptr, false).is_object());
}

}  // namespace

namespace {

// A script watched in a window steps by the same fixed frame time, so it plays the very same game:
// a replay of a bot's failure can be watched and still shows the failure. The window is on SDL's
// dummy video driver, drawn and presented every frame without waiting for a display.
TEST(WatchedScript, PlaysTheSameGameAsHeadless) {
  // The steps of the recorded replay are cut to its first four and a wait for calm; the rest of
  // the script stays as read.
  json script = json::parse(std::ifstream(std::string(M3_ASSET_DIR) +
                                          "/../tests/scenarios/replays/cross_bomb_pushed_while_settling_level_1.json"));
  // The opening of a bot's play: two swaps that match, with the falls and refills they bring.
  script["steps"] = json::array({script["steps"][0], script["steps"][1], script["steps"][2], script["steps"][3],
                                 json{{"until", "calm"}, {"max", 600}}});
  std::string error;
  const json headless = HeadlessDriver::RunScript(script, error);
  ASSERT_EQ(error, "");
  // The hint has to be in place before the windowed run starts SDL's video, which picks its driver
  // then.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  DriverOptions window;
  window.window = true;
  window.paced = false;
  const json watched = HeadlessDriver::RunScript(script, error, window);
  // Reset before the next assertion, so that a failure there cannot leave the dummy driver set for
  // later tests in this process.
  SDL_ResetHints();
  ASSERT_EQ(error, "");
  // Two games in which nothing happened would also be equal, so the comparison below needs a score
  // above 0 to mean something.
  EXPECT_GT(watched["score"].get<int>(), 0) << "the swaps matched";
  EXPECT_EQ(watched, headless);
}

}  // namespace
