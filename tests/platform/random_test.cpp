// The seeded random source: ranges and reproducibility.
#include <gtest/gtest.h>

#include <vector>

#include "platform/world.hpp"

namespace {

// Shows that a seed fixes a whole run and that drawn values keep to their ranges. Roller draws
// through the static Random while PlayFrames seeds the world's own source, so the results rely on
// both being the same source.
struct Roller : Behaviour {
  std::vector<int> rolls;
  void Update() override { rolls.push_back(Random::Range(0, 6)); }
};

std::vector<int> PlayFrames(uint64_t seed) {
  World world;
  world.random().InitState(seed);
  Roller* r = SceneObject::Create("r")->AddBehaviour<Roller>();
  for (int i = 0; i < 200; ++i) world.Step(1.0 / 60);
  // The rolls are copied out before the world, which owns r, is destroyed.
  return r->rolls;
}

TEST(RandomSource, SameSeedSameGameDifferentSeedDifferentGame) {
  EXPECT_EQ(PlayFrames(42), PlayFrames(42));
  EXPECT_NE(PlayFrames(42), PlayFrames(43));
}

TEST(RandomSource, IntegerRangeIsHalfOpenAndCoversEveryValue) {
  RandomSource rs(7);
  std::vector<int> seen(5, 0);
  for (int i = 0; i < 5000; ++i) {
    int v = rs.Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    ++seen[size_t(v + 2)];
  }
  for (int count : seen) EXPECT_GT(count, 800);  // 1000 expected each
  // An empty or reversed range gives its first argument.
  EXPECT_EQ(rs.Range(4, 4), 4);
  EXPECT_EQ(rs.Range(5, 1), 5);
}

TEST(RandomSource, FloatsStayInTheClosedUnitInterval) {
  RandomSource rs(9);
  double sum = 0;
  for (int i = 0; i < 10000; ++i) {
    float v = rs.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
  }
  EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

}  // namespace
