// The executable's options, parsed in-process and run as a real process.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Checks the options at two levels. The CommandLine tests call ParseCommandLine in-process and
// look at its fields or its error. The Executable tests start the binary named by M3_BINARY
// through the shell and look at its exit status: 0 for success, 1 for levels that fail the check,
// 2 for an unknown option. RunMatch3 throws the output away, while RunAndRead returns it for the
// tests that search the messages.
struct BadArgs {
  std::vector<std::string> args;
  // A part that must occur in the error; the rest of the sentence may change freely.
  std::string fragment;
};

TEST(CommandLine, UnderstoodOptions) {
  CommandLine cl = ParseCommandLine({"--headless", "--frames", "600", "--seed", "12", "--data-dir", "/tmp/x"});
  EXPECT_TRUE(cl.error.empty());
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.frames, 600);
  EXPECT_EQ(cl.seed, 12u);
  EXPECT_EQ(cl.dataDir, "/tmp/x");
  EXPECT_TRUE(cl.screenshot.empty());
  EXPECT_FALSE(cl.size);

  cl = ParseCommandLine({"--screenshot", "out.png", "--size", "1920x1080", "--frames", "2"});
  EXPECT_TRUE(cl.error.empty()) << cl.error;
  EXPECT_EQ(cl.screenshot, "out.png");
  EXPECT_EQ(cl.size, (PixelSize{1920, 1080}));
}

TEST(CommandLine, BadOptionsAreNamedInTheError) {
  // "0x10" is a width of 0 by a height of 10, but a number reader that accepts hexadecimal would
  // take the whole text as 16.
  const BadArgs cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "\"ten\""},
      {{"--frames", "-3"}, "--frames"},
      {{"--seed", "1x"}, "--seed"},
      {{"--data-dir", ""}, "--data-dir"},
      {{"--screenshot"}, "--screenshot needs a value"},
      {{"--size", "1920"}, "\"1920\""},
      {{"--size", "0x10"}, "--size"},
      {{"--size", "10x-4"}, "--size"},
      {{"--size", "99999x10"}, "--size"},
      {{"--screenshot", "a.png", "--frames", "0"}, "at least one frame"},
      {{"--strict"}, "--strict goes with --check-levels"},
      {{"--state", "out.json"}, "--state goes with --script"},
      {{"--watch"}, "--watch goes with --script"},
      {{"--script", ""}, "--script needs a file name"},
  };
  for (const BadArgs& c : cases) {
    CommandLine cl = ParseCommandLine(c.args);
    EXPECT_NE(cl.error.find(c.fragment), std::string::npos) << c.args[0] << ": " << cl.error;
  }
}

int RunMatch3(const std::string& args) {
  // The order of the redirections matters: standard error is pointed at wherever standard output
  // goes by then, so the other way round it would still reach the terminal.
  std::string cmd = std::string(M3_BINARY) + " " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  // std::system returns a wait status, not the exit code itself. A command that did not exit
  // normally becomes -1, which equals none of the expected codes.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Executable, HeadlessRunExitsCleanlyAndBadOptionFails) {
  auto dir = std::filesystem::temp_directory_path() / ("m3_cli_" + std::to_string(::getpid()));
  EXPECT_EQ(RunMatch3("--headless --frames 600 --data-dir " + dir.string()), 0);
  EXPECT_EQ(RunMatch3("--help"), 0);
  EXPECT_EQ(RunMatch3("--bogus"), 2);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Returns standard output and standard error merged, and stores the exit code in *status, or -1
// when the pipe did not open or the command did not exit normally.
std::string RunAndRead(const std::string& args, int* status) {
  std::string cmd = std::string(M3_BINARY) + " " + args + " 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[512];
  while (p != nullptr && fgets(buf, sizeof buf, p) != nullptr) out += buf;
  // The output is read to its end first; pclose then waits for the command and yields its status.
  int rc = p ? pclose(p) : -1;
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

TEST(Executable, ChecksLevelsAndNamesTheFaultyCell) {
  int status = -1;
  RunAndRead("--check-levels", &status);
  EXPECT_EQ(status, 0) << "the shipped levels are good";

  auto dir = std::filesystem::temp_directory_path() / ("m3_levels_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Level 1 stays good in this folder, and level 2 is made from its text with one value changed,
  // so a report can only be about that value.
  std::filesystem::copy_file(std::string(M3_ASSET_DIR) + "/levels/001.json", dir / "001.json");
  {
    std::ifstream in(dir / "001.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto at = text.find("\"chipCount\"");
    ASSERT_NE(at, std::string::npos);
    auto colon = text.find(':', at);
    auto end = text.find_first_of(",}", colon);
    // Replaces what lies between the colon and the next comma or brace. In "chipCount": 5, the
    // colon is at offset 11 and the comma at 14, so the two characters " 5" become " 9".
    text.replace(colon + 1, end - colon - 1, " 9");
    std::ofstream(dir / "002.json") << text;
  }
  std::string out = RunAndRead("--check-levels " + dir.string(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("002.json: level 2"), std::string::npos) << out;
  EXPECT_NE(out.find("chipCount"), std::string::npos) << out;
  EXPECT_EQ(out.find("001.json"), std::string::npos) << "only the bad file is reported";
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A level without generators is a warning: printed, passed, and refused only with --strict.
TEST(Executable, StrictCheckRefusesWarnings) {
  const auto file = std::filesystem::temp_directory_path() / ("m3_strict_" + std::to_string(::getpid()) + ".json");
  std::ofstream(file) << R"({"width": 4, "height": 3, "chipCount": 4, "firstStarScore": 1, "secondStarScore": 2,
    "thirdStarScore": 3, "generators": ["....", "....", "...."]})";
  int status = -1;
  const std::string lenient = RunAndRead("--check-levels " + file.string(), &status);
  EXPECT_EQ(status, 0) << lenient;
  EXPECT_NE(lenient.find("warning: layer \"generators\""), std::string::npos) << lenient;
  const std::string strict = RunAndRead("--check-levels " + file.string() + " --strict", &status);
  EXPECT_EQ(status, 1) << strict;
  // Both runs read the same path, so equal text shows that --strict changes the exit status and
  // not what is printed.
  EXPECT_EQ(strict, lenient);
  std::filesystem::remove(file);
}

}  // namespace
