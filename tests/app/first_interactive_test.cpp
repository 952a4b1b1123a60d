// The first interactive frame: which pages take input, and the run of frames that counts.
#include "app/first_interactive.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/headless_driver.hpp"

namespace {

struct SettleCase {
  const char* what;
  std::vector<bool> frames;        // whether each frame shown takes input
  std::optional<double> loggedAt;  // the clock's reading at the frame logged, none for none
};

class FirstInteractiveRuns : public ::testing::TestWithParam<SettleCase> {};

// The clock reads 10 ms per frame shown, from 10 ms at the first.
TEST_P(FirstInteractiveRuns, CountFromTheFirstFrameOfASettledRun) {
  double now = 0;
  FirstInteractiveFrame first([&now] { return std::optional<double>(now); });
  for (bool takesInput : GetParam().frames) {
    now += 10;
    first.FrameShown(takesInput);
  }
  EXPECT_EQ(first.logged(), GetParam().loggedAt) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FirstInteractiveRuns,
    ::testing::Values(SettleCase{"at once and for good", {true, true, true, true}, 10.0},
                      SettleCase{"a map shown for one frame before the level starts by itself",
                                 {true, false, false, false, true, true, true},
                                 50.0},
                      SettleCase{"two frames are not enough", {false, true, true, false, true, true}, std::nullopt},
                      SettleCase{"logged once: a later run does not count again",
                                 {true, true, true, false, true, true, true},
                                 10.0}));

TEST(FirstInteractive, TheProcessStartedBeforeNowAndNotLongAgo) {
  const std::optional<double> ms = MillisecondsSinceProcessStart();
  ASSERT_TRUE(ms.has_value());
  EXPECT_GE(*ms, 0);
  EXPECT_LT(*ms, 24 * 3600 * 1000.0);
}

// The board takes input once its entrance has settled, and not while a swap plays.
TEST(FirstInteractive, TheFieldTakesInputOnceCalmAndNotDuringASwap) {
  DriverOptions level;
  HeadlessDriver field(level);
  ASSERT_TRUE(field.ok()) << field.error();
  field.Step(30);
  EXPECT_FALSE(PageTakesInput()) << "during the entrance, on page " << field.page();
  ASSERT_TRUE(field.RunUntilCalm(3000));
  EXPECT_TRUE(PageTakesInput());
  field.Swap(3, 4, Side::Right);
  field.Step(6);
  EXPECT_FALSE(PageTakesInput()) << "during a swap";
}

TEST(FirstInteractive, TheMapTakesInputWhenNoPanelMoves) {
  DriverOptions map;
  map.startOnMap = true;
  HeadlessDriver driver(map);
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntil([&] { return driver.page() == "LevelList"; }, 600));
  ASSERT_TRUE(driver.RunUntil([] { return PageTakesInput(); }, 600));
  ASSERT_TRUE(driver.Click("Level1"));
  ASSERT_TRUE(driver.RunUntil([&] { return driver.page() != "LevelList"; }, 60));
  EXPECT_FALSE(PageTakesInput()) << "the level's popup is opening: " << driver.page();
}

}  // namespace
