// Profile defaults, cell indexing and the sharing between a clone and its original.
#include "board/level_profile.hpp"

#include <gtest/gtest.h>

namespace {

// Reading through a const profile also shows that the getters work on const objects. The loops
// cover the whole 12 x 12 storage rather than the default 9 x 9 area, so cells beyond width and
// height must hold their defaults as well.
TEST(LevelProfileTest, DefaultsDescribeANineByNineLevel) {
  const LevelProfile p;
  EXPECT_EQ(LevelProfile::maxSize, 12);
  EXPECT_EQ(p.levelID, 0);
  EXPECT_EQ(p.level, 0);
  EXPECT_EQ(p.width, 9);
  EXPECT_EQ(p.height, 9);
  EXPECT_EQ(p.chipCount, 6);
  EXPECT_EQ(p.targetColorCount, 30);
  EXPECT_EQ(p.targetSugarDropsCount, 0);
  EXPECT_EQ(p.firstStarScore, 100);
  EXPECT_EQ(p.secondStarScore, 200);
  EXPECT_EQ(p.thirdStarScore, 300);
  EXPECT_EQ(p.buttonPortion, 0.0f);
  EXPECT_EQ(p.target, FieldTarget::None);
  EXPECT_EQ(p.limitation, Limitation::Moves);
  EXPECT_EQ(p.moveCount, 30);
  EXPECT_EQ(p.duration, 100);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(p.GetTargetCount(i), 0);
  for (int r = 0; r < 12; ++r) {
    for (int x = 0; x < 12; ++x) {
      SCOPED_TRACE(::testing::Message() << "column " << x << " row " << r);
      EXPECT_TRUE(p.GetSlot(x, r));
      // Generators fill storage row 0 and sugar exits row 11, the last row of the storage. A level
      // of height 9 uses rows 0 to 8, so the default exit row lies outside it.
      EXPECT_EQ(p.GetGenerator(x, r), r == 0);
      EXPECT_EQ(p.GetSugarDrop(x, r), r == 11);
      EXPECT_EQ(p.GetGravity(x, r), 0);
      EXPECT_EQ(p.GetTeleport(x, r), 0);
      EXPECT_EQ(p.GetChip(x, r), 0);
      EXPECT_EQ(p.GetJelly(x, r), 0);
      EXPECT_EQ(p.GetBlock(x, r), 0);
      EXPECT_EQ(p.GetPowerup(x, r), 0);
      EXPECT_FALSE(p.GetWallV(x, r));
      EXPECT_FALSE(p.GetWallH(x, r));
    }
  }
}

// Pins the numbers, so inserting or reordering an enumerator fails here instead of quietly
// changing what a converted integer means.
TEST(LevelProfileTest, EnumerationValues) {
  EXPECT_EQ(static_cast<int32_t>(FieldTarget::None), 0);
  EXPECT_EQ(static_cast<int32_t>(FieldTarget::Jelly), 1);
  EXPECT_EQ(static_cast<int32_t>(FieldTarget::Block), 2);
  EXPECT_EQ(static_cast<int32_t>(FieldTarget::Color), 3);
  EXPECT_EQ(static_cast<int32_t>(FieldTarget::SugarDrop), 4);
  EXPECT_EQ(static_cast<int32_t>(Limitation::Moves), 0);
  EXPECT_EQ(static_cast<int32_t>(Limitation::Time), 1);
}

// The row stride is the fixed maxSize, not the level's width: (3, 2) gives 3 + 12 * 2 = 27, while
// a stride of 9 would give 21.
TEST(LevelProfileTest, AccessorsUseColumnPlusTwelveTimesRow) {
  LevelProfile p;
  p.SetSlot(3, 2, false);
  EXPECT_FALSE((*p.slot)[27]);
  EXPECT_EQ(LevelProfile::Index(3, 2), 27);
  // The far corner is 11 + 12 * 11 = 143, the last index of a 144-cell layer.
  p.SetChip(11, 11, 5);
  EXPECT_EQ((*p.chip)[143], 5);
  p.SetGravity(0, 1, 3);
  EXPECT_EQ((*p.gravity)[12], 3);
  EXPECT_EQ(p.GetGravity(0, 1), 3);
  EXPECT_EQ(p.GetGravity(1, 0), 0);  // a swapped index would land here

  // Each accessor pair must reach its own layer.
  p.SetGenerator(4, 5, true);
  // The integer layers get the distinct values 7, 2, 4 and 6, so setters that mixed up two of them
  // would be caught by the reads below.
  p.SetTeleport(4, 5, 7);
  p.SetSugarDrop(4, 5, true);
  p.SetJelly(4, 5, 2);
  p.SetBlock(4, 5, 4);
  p.SetPowerup(4, 5, 6);
  p.SetWallV(4, 5, true);
  p.SetWallH(4, 5, true);
  // Worked out by hand as 64 instead of through Index(), so an error in Index() cannot hide
  // itself.
  const size_t i = 4 + 12 * 5;
  EXPECT_TRUE((*p.generator)[i]);
  EXPECT_EQ((*p.teleport)[i], 7);
  EXPECT_TRUE((*p.sugarDrop)[i]);
  EXPECT_EQ((*p.jelly)[i], 2);
  EXPECT_EQ((*p.block)[i], 4);
  EXPECT_EQ((*p.powerup)[i], 6);
  EXPECT_TRUE((*p.wallV)[i]);
  EXPECT_TRUE((*p.wallH)[i]);
  // The next cell stays clear: a write touches one cell only.
  EXPECT_FALSE((*p.wallV)[i + 1]);

  // There are six target counters, so 5 is the last valid index.
  p.SetTargetCount(5, 17);
  EXPECT_EQ((*p.countOfEachTargetCount)[5], 17);
  EXPECT_EQ(p.GetTargetCount(5), 17);
}

TEST(LevelProfileDeathTest, IndexOutsideTheLayersIsACallerError) {
  // The threadsafe style runs each death statement in a freshly started child process.
  // EXPECT_DEBUG_DEATH demands a death only in builds without NDEBUG, and the child's error output
  // must then contain "outside".
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  LevelProfile p;
  // Each index is just past an edge: row 12 would give cell 144, column -1 lies before the first
  // cell, and 6 follows the last target counter.
  EXPECT_DEBUG_DEATH(p.GetSlot(0, 12), "outside");
  EXPECT_DEBUG_DEATH(p.SetChip(-1, 0, 1), "outside");
  EXPECT_DEBUG_DEATH(p.GetTargetCount(6), "outside");
}

// GetClone copies the scalars except levelID but hands over the same layers, so a cell edited
// through either profile changes both. Code that needs independent cells cannot get them from a
// clone.
TEST(LevelProfileTest, CloneSharesCellsButNotScalars) {
  LevelProfile original;
  // Every scalar is set to something other than its default, so a field that GetClone skipped
  // would show up as the default value.
  original.levelID = 77;
  original.level = 4;
  original.width = 7;
  original.height = 8;
  original.chipCount = 5;
  original.targetColorCount = 12;
  original.targetSugarDropsCount = 3;
  original.firstStarScore = 10;
  original.secondStarScore = 20;
  original.thirdStarScore = 30;
  original.buttonPortion = 0.25f;
  original.target = FieldTarget::SugarDrop;
  original.limitation = Limitation::Time;
  original.moveCount = 11;
  original.duration = 90;

  const auto clone = original.GetClone();
  EXPECT_EQ(clone->levelID, 0);  // not copied
  EXPECT_EQ(clone->level, 4);
  EXPECT_EQ(clone->width, 7);
  EXPECT_EQ(clone->height, 8);
  EXPECT_EQ(clone->chipCount, 5);
  EXPECT_EQ(clone->targetColorCount, 12);
  EXPECT_EQ(clone->targetSugarDropsCount, 3);
  EXPECT_EQ(clone->firstStarScore, 10);
  EXPECT_EQ(clone->secondStarScore, 20);
  EXPECT_EQ(clone->thirdStarScore, 30);
  EXPECT_EQ(clone->buttonPortion, 0.25f);
  EXPECT_EQ(clone->target, FieldTarget::SugarDrop);
  EXPECT_EQ(clone->limitation, Limitation::Time);
  EXPECT_EQ(clone->moveCount, 11);
  EXPECT_EQ(clone->duration, 90);

  // Each write differs from what a fresh profile holds at (1, 1), so the reads through the
  // original can pass only if the layer is shared.
  clone->SetSlot(1, 1, false);
  clone->SetGravity(1, 1, 2);
  clone->SetGenerator(1, 1, true);
  clone->SetTeleport(1, 1, 5);
  clone->SetSugarDrop(1, 1, true);
  clone->SetChip(1, 1, 9);
  clone->SetJelly(1, 1, 1);
  clone->SetBlock(1, 1, 3);
  clone->SetPowerup(1, 1, 2);
  clone->SetWallV(1, 1, true);
  clone->SetWallH(1, 1, true);
  clone->SetTargetCount(2, 8);
  EXPECT_FALSE(original.GetSlot(1, 1));
  EXPECT_EQ(original.GetGravity(1, 1), 2);
  EXPECT_TRUE(original.GetGenerator(1, 1));
  EXPECT_EQ(original.GetTeleport(1, 1), 5);
  EXPECT_TRUE(original.GetSugarDrop(1, 1));
  EXPECT_EQ(original.GetChip(1, 1), 9);
  EXPECT_EQ(original.GetJelly(1, 1), 1);
  EXPECT_EQ(original.GetBlock(1, 1), 3);
  EXPECT_EQ(original.GetPowerup(1, 1), 2);
  EXPECT_TRUE(original.GetWallV(1, 1));
  EXPECT_TRUE(original.GetWallH(1, 1));
  EXPECT_EQ(original.GetTargetCount(2), 8);

  // Scalars belong to each profile separately, so changes made after cloning stay on the clone.
  clone->width = 3;
  clone->moveCount = 1;
  clone->target = FieldTarget::Jelly;
  EXPECT_EQ(original.width, 7);
  EXPECT_EQ(original.moveCount, 11);
  EXPECT_EQ(original.target, FieldTarget::SugarDrop);
}

// Sharing comes from GetClone alone. Two profiles constructed separately must own separate layers,
// or the 4 written to one would appear in the other.
TEST(LevelProfileTest, FreshProfilesDoNotShare) {
  LevelProfile a;
  const LevelProfile b;
  a.SetChip(0, 0, 4);
  EXPECT_EQ(b.GetChip(0, 0), 0);
}

}  // namespace
