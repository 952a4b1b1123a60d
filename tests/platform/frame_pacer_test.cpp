// The frame cap on a virtual clock: a present that returns at once is paced, one that blocks is not.
#include "platform/frame_pacer.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr double kPeriod = 1.0 / 60;

struct Case {
  const char* what;
  double presentTakes;  // seconds each frame spends drawing and presenting
  double expectedFps;
  bool sleeps;
};

class FramePacerRate : public ::testing::TestWithParam<Case> {};

TEST_P(FramePacerRate, HoldsTheCapWithoutSlowingFramesThatAreSlowAlready) {
  const Case& c = GetParam();
  double clock = 0;
  int sleeps = 0;
  FramePacer pacer(
      kPeriod, [&] { return clock; },
      [&](double s) {
        ASSERT_GT(s, 0);
        ++sleeps;
        clock += s;
      });
  pacer.EndFrame();
  const double start = clock;
  constexpr int kFrames = 600;
  for (int i = 0; i < kFrames; ++i) {
    clock += c.presentTakes;
    pacer.EndFrame();
  }
  EXPECT_NEAR(kFrames / (clock - start), c.expectedFps, 0.01) << c.what;
  EXPECT_EQ(sleeps > 0, c.sleeps) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Presents, FramePacerRate,
                         ::testing::Values(Case{"a renderer that claims vsync but returns at once", 0.0, 60, true},
                                           Case{"a light frame", 0.004, 60, true},
                                           Case{"a vsync that blocks a whole refresh", kPeriod, 60, false},
                                           Case{"a frame slower than the cap", 0.025, 40, false}));

// Sleeps overshoot; the next period counts from when the frame was due, so the rate stays.
TEST(FramePacer, OversleepingIsMadeUpByTheNextFrame) {
  double clock = 0;
  std::vector<double> asked;
  FramePacer pacer(
      kPeriod, [&] { return clock; },
      [&](double s) {
        asked.push_back(s);
        clock += s + 0.002;
      });
  pacer.EndFrame();
  for (int i = 0; i < 120; ++i) pacer.EndFrame();
  EXPECT_NEAR(clock, 120 * kPeriod, 0.003);
  ASSERT_GE(asked.size(), 2u);
  EXPECT_NEAR(asked[1], kPeriod - 0.002, 1e-9);
}

// A long stall (the window dragged, a breakpoint) is not followed by a burst of unpaced frames.
TEST(FramePacer, AfterAStallTheNextFrameIsPacedFromTheStall) {
  double clock = 0;
  int sleeps = 0;
  FramePacer pacer(
      kPeriod, [&] { return clock; },
      [&](double s) {
        ++sleeps;
        clock += s;
      });
  pacer.EndFrame();
  clock += 2.0;
  pacer.EndFrame();
  EXPECT_EQ(sleeps, 0);
  pacer.EndFrame();
  EXPECT_EQ(sleeps, 1);
  EXPECT_NEAR(clock, 2.0 + kPeriod, 1e-9);
}

}  // namespace
