// The soak run deals out plays to child processes and counts what they did.
#include "app/soak.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace {

TEST(Soak, ShortPlaysOfRandomInputEndCleanly) {
  // The process id in the name keeps runs that go on side by side out of each other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("m3_soak_" + std::to_string(::getpid()));
  SoakOptions options;
  options.minutes = 60;
  // The play count is meant to end the run, long before the hour is up.
  options.maxPlays = 3;
  options.maxPlayFrames = 900;
  options.seed = 11;
  options.failureDir = dir.string();
  std::ostringstream out;
  EXPECT_EQ(RunSoak(options, out), 0) << out.str();
  EXPECT_EQ(out.str().rfind("3 plays, ", 0), 0u) << out.str();
  // The leading space matters: " 0 inputs" does not match inside "120 inputs".
  EXPECT_EQ(out.str().find(" 0 inputs"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find(", 0 failed"), std::string::npos) << out.str();
  EXPECT_FALSE(std::filesystem::exists(dir)) << "no failure, so no replay";
  std::filesystem::remove_all(dir);
}

}  // namespace
