// The debug guard on the busy counters: a counter out of step with the pieces' flags is reported.
#include "pieces/piece_counter_check.hpp"

#include <gtest/gtest.h>

#include "tests/pieces/piece_field.hpp"

namespace piece_test {
namespace {

#ifdef M3_DEBUG_CHECKS
TEST_F(PieceField, ACounterOutOfStepWithTheFlagsIsReportedOnce) {
  Build({"oo"});
  Log::Capture log;
  Place("SimpleChipRed", 0, 0, {0, 2});
  Frames(3);
  EXPECT_TRUE(PieceCounterCheck::Check());
  EXPECT_FALSE(log.Contains(LogLevel::Error, "Busy counters"));

  session->gravity += 1;  // a raise without a flag, on purpose
  Frames(5);
  size_t reports = 0;
  for (const auto& line : log.lines()) reports += line.text.find("Busy counters") != std::string::npos;
  EXPECT_EQ(reports, 1u);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "gravity 2 for 1"));

  session->gravity -= 1;
  log.Clear();
  ASSERT_TRUE(FramesUntil([&] { return Calm(); }));
  session->matching = 2;  // and the other counter
  Frames(1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "matching 2 for 0"));
  session->matching = 0;
  log.Clear();
  Frames(3);
  EXPECT_TRUE(log.lines().empty());
}
#endif

}  // namespace
}  // namespace piece_test
