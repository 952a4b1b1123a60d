// Crushing chips out of their holders: nothing crushed outlives its destroy routine, and nothing
// that took its place is lost.
#include <gtest/gtest.h>

#include <string>

#include "app/headless_driver.hpp"
#include "tests/pieces/piece_field.hpp"

namespace piece_test {
namespace {

class ChipCrush : public PieceField, public ::testing::WithParamInterface<const char*> {};

// A generator refills a crushed holder at once, before the crushed chip has finished dying.
TEST_P(ChipCrush, AHolderRefilledWhileItsCrushedChipDiesKeepsTheNewChip) {
  Build({"o"});
  Chip* crushed = Place(GetParam(), 0, 0);
  Frames(2);
  Ref<SceneObject> crushedObject = crushed->sceneObject();
  Slot::GetSlot(0, 0)->CrushChip();
  Chip* next = Place("SimpleChipBlue", 0, 0);
  Ref<SceneObject> nextObject = next->sceneObject();
  ASSERT_TRUE(FramesUntil([&] { return !crushedObject; }));
  ASSERT_TRUE(nextObject);
  EXPECT_EQ(Slot::GetSlot(0, 0)->GetChip(), next);
  EXPECT_EQ(next->parentSlot.get(), Slot::GetSlot(0, 0)->slotForChip.get());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChipCrush, ::testing::Values("SimpleChipRed", "Stone"));

// The whole game on a 12 x 12 board whose generators refill every crushed row: after many cascades
// the chips alive are exactly the ones in the slots.
TEST(ChipCrushSoak, RowsCrushedForManyCascadesLeaveOneChipPerSlot) {
  auto profile = std::make_shared<LevelProfile>();
  profile->width = 12;
  profile->height = 12;
  profile->chipCount = 6;
  profile->moveCount = 999;
  profile->firstStarScore = 100000;
  profile->secondStarScore = 200000;
  profile->thirdStarScore = 300000;
  DriverOptions options;
  options.profile = profile;
  options.seed = 9;
  HeadlessDriver driver(options);
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(60 * 60));
  for (int round = 0; round < 60; ++round) {
    for (int x = 0; x < 12; ++x)
      if (Slot* s = Slot::GetSlot(x, (round * 3) % 12)) s->CrushChip();
    driver.Step(20);
  }
  ASSERT_TRUE(driver.RunUntilCalm(60 * 60));
  int chips = 0;
  int stranded = 0;
  for (Chip* c : World::current().FindObjectsOfType<Chip>(true)) {
    ++chips;
    SlotForChip* holder = c->parentSlot.get();
    if (holder == nullptr || holder->chip.get() != c) ++stranded;
  }
  EXPECT_EQ(chips, 144);
  EXPECT_EQ(stranded, 0) << "chips alive that no holder holds";
}

}  // namespace
}  // namespace piece_test
