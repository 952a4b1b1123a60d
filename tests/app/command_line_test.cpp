// The executable's options, parsed in-process and run as a real process.
#include "app/command_line.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct BadArgs {
  std::vector<std::string> args;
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
  };
  for (const BadArgs& c : cases) {
    CommandLine cl = ParseCommandLine(c.args);
    EXPECT_NE(cl.error.find(c.fragment), std::string::npos) << c.args[0] << ": " << cl.error;
  }
}

int RunMatch3(const std::string& args) {
  std::string cmd = std::string(M3_BINARY) + " " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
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
