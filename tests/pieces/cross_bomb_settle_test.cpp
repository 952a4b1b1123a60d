// A cross bomb set off while a blast's push still springs it toward another place settles in its own
// cell and goes off, instead of being pulled back and forth between the two for ever.
#include <gtest/gtest.h>

#include "tests/pieces/piece_field.hpp"

namespace piece_test {
namespace {

class CrossBombSettle : public PieceField {};

TEST_F(CrossBombSettle, ABombSpringingTowardAnotherCellStillGoesOff) {
  Build({"ooo"});
  // Pushed while it stood one cell to the right, then handed down to the middle cell before it rested.
  Ref<Chip> bomb = Place("CrossBombBlue", 1, 0, {0.3f, 0});
  const Vec2 elsewhere = Cell(2, 0);
  bomb->impulsParent = {elsewhere.x, elsewhere.y, 0};
  bomb->impulse = {3, 0};
  session->EventCounter();  // not in the event of its birth
  bomb->DestroyChip();
  EXPECT_TRUE(FramesUntil([&] { return !bomb; }, 300)) << "the bomb never settled to go off";
  EXPECT_EQ(session->matching, 0);
}

}  // namespace
}  // namespace piece_test
