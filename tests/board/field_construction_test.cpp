// Building a level's field: starting colours, the colour mask, obstacle cells, frame spreading, the
// start routine and the chip factory.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "board/field.hpp"
#include "board/field_assistant.hpp"
#include "board/field_hooks.hpp"
#include "board/slot.hpp"
#include "pieces/simple_chip.hpp"
#include "platform/log.hpp"
#include "tests/board/board_scene.hpp"

using board_test::BoardScene;

namespace {

// A field of w x h slots holding `code` in every cell, with the mask-drawing session present.
Field CodesField(int w, int h, int colours, int code) {
  Field f(w, h);
  f.chipCount = colours;
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      // Without a slot flag the generation would leave the cell empty, whatever its code.
      f.slots(x, y) = true;
      // Level codes: 0 asks for a random colour, 1 to 6 name a fixed level colour, 9 is a stone
      // and -1 means no chip.
      f.chips(x, y) = code;
    }
  return f;
}

class FirstChips : public BoardScene {};

TEST_F(FirstChips, RandomStartHasNoTwoStraightNeighboursOfOneColour) {
  for (int colours : {6, 5}) {
    for (uint64_t seed : {1u, 2u, 3u, 17u, 99u, 12345u}) {
      // Reseeding makes each case repeatable by itself, whatever number of draws came before it.
      Random::InitState(seed);
      Field f = CodesField(12, 12, colours, 0);
      f.FirstChipGeneration();
      std::set<int> seen;
      for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 12; ++y) {
          seen.insert(f.chips(x, y));
          if (x + 1 < 12) {
            ASSERT_NE(f.chips(x, y), f.chips(x + 1, y)) << colours << " colours, seed " << seed;
          }
          if (y + 1 < 12) {
            ASSERT_NE(f.chips(x, y), f.chips(x, y + 1)) << colours << " colours, seed " << seed;
          }
        }
      // Exactly the colours in play, as the mask plays them.
      std::set<int> allowed;
      // The generation replaces level codes by chip ids taken from the mask. With five colours the
      // id left out is therefore mask[5], which need not be 5.
      for (int k = 0; k < colours; ++k) allowed.insert(session->colorMask[size_t(k)]);
      // Equality also demands that each allowed colour turns up somewhere among the 144 cells.
      EXPECT_EQ(seen, allowed) << colours << " colours, seed " << seed;
    }
  }
}

TEST_F(FirstChips, MaskIsOneCycleThroughAllSixColours) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    Random::InitState(seed);
    Field f = CodesField(2, 2, 6, 1);
    f.FirstChipGeneration();
    const auto mask = session->colorMask;
    int i = 0;
    for (int step = 1; step <= 6; ++step) {
      // Follows the mask from 0. {1, 2, 3, 4, 5, 0} returns to 0 at step six and passes; {1, 0, 3,
      // 2, 5, 4} is back at step two and fails.
      i = mask[size_t(i)];
      if (step < 6) {
        ASSERT_NE(i, 0) << "a shorter cycle, seed " << seed;
      }
    }
    // Reaching 0 at step six and no sooner means the other five were visited once each, since a
    // repeat among them would circle without ever reaching 0.
    EXPECT_EQ(i, 0) << "seed " << seed;
    for (int k = 0; k < 6; ++k) EXPECT_NE(mask[size_t(k)], k) << "seed " << seed;
  }
}

TEST_F(FirstChips, FixedCodesAndStonesMapThroughTheMask) {
  Field f = CodesField(4, 1, 6, 0);
  f.chips(0, 0) = 3;
  f.chips(1, 0) = 9;
  f.chips(2, 0) = 1;
  f.chips(3, 0) = 6;
  f.FirstChipGeneration();
  const auto mask = session->colorMask;
  // Codes count from 1 and the mask from 0, so code 3 reads mask[2] and code 6 reads mask[5]. The
  // stone's 9 is not a colour and passes through unchanged.
  EXPECT_EQ(f.chips(0, 0), mask[2]);
  EXPECT_EQ(f.chips(1, 0), 9);
  EXPECT_EQ(f.chips(2, 0), mask[0]);
  EXPECT_EQ(f.chips(3, 0), mask[5]);
}

TEST_F(FirstChips, ObstacleCodesDecideWhichCellsGetChips) {
  Field f = CodesField(6, 1, 6, 0);
  f.blocks(0, 0) = 1;  // block: empty
  f.blocks(1, 0) = 3;  // block: empty even with a fixed colour
  f.chips(1, 0) = 2;
  f.blocks(2, 0) = 4;  // weed: empty
  f.blocks(3, 0) = 5;  // branch over a cell the level left empty: a random chip
  f.chips(3, 0) = -1;
  f.slots(4, 0) = false;  // no slot: no chip
  f.FirstChipGeneration();
  EXPECT_EQ(f.chips(0, 0), -1);
  EXPECT_EQ(f.chips(1, 0), -1);
  EXPECT_EQ(f.chips(2, 0), -1);
  // The branch overrides the level's -1, so the cell gets a colour id from 0 to 5 although the
  // level asked for no chip.
  EXPECT_GE(f.chips(3, 0), 0);
  EXPECT_LT(f.chips(3, 0), 6);
  EXPECT_EQ(f.chips(4, 0), -1);
  EXPECT_GE(f.chips(5, 0), 0);
}

TEST_F(FirstChips, ACellSurroundedByEveryColourGivesUpInsteadOfHanging) {
  Field f = CodesField(3, 3, 4, 1);
  // The centre's four neighbours hold all four colours (codes 1..4).
  f.chips(1, 2) = 1;
  f.chips(2, 1) = 2;
  f.chips(1, 0) = 3;
  f.chips(0, 1) = 4;
  f.chips(1, 1) = 0;
  // The capture has to exist before the call, or the warning would be missed.
  Log::Capture log;
  f.NewRandomChip(1, 1, true);
  // Called directly, NewRandomChip works in level codes, before any mask is applied, so the range
  // is 1 to 4. With no colour free it settles for one that equals a neighbour and logs a warning.
  EXPECT_GE(f.chips(1, 1), 1);
  EXPECT_LE(f.chips(1, 1), 4);
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "NewRandomChip"));
}

TEST_F(FirstChips, SizeIsZeroBeforeTheFirstBuild) {
  EXPECT_EQ(fa->width(), 0);
  EXPECT_EQ(fa->height(), 0);
}

class FieldBuild : public BoardScene {};

TEST_F(FieldBuild, BuildSpreadsOverAFramePerColumnCellSlotAndPowerUp) {
  auto p = Profile(4, 3);
  p->SetBlock(1, 1, 2);
  p->SetBlock(2, 0, 4);
  p->SetPowerup(0, 2, 1);
  p->SetPowerup(3, 2, 77);  // no such bomb kind: still a frame
  // The sum is 25, so adding a wait to the build, or merging two of its steps into one frame,
  // changes the count.
  const int frames = Build(p);
  // columns of slots + obstacle cells + slots for wall pieces + 1 + columns of chips + power-up cells
  EXPECT_EQ(frames, 4 + 2 + 12 + 1 + 4 + 2);
  // The status text keeps the last stage, which shows that power-ups are placed after the chips
  // they replace.
  EXPECT_EQ(Utils::waitingStatus(), "Making bombs");
}

TEST_F(FieldBuild, AFullTwelveByTwelveLevelTakesWellOver150Frames) {
  // The least is 169 frames: this level has no obstacle or power-up cells to add more.
  EXPECT_GE(Build(Profile(12, 12)), 12 + 144 + 1 + 12);
}

TEST_F(FieldBuild, ObstacleCellsStartEmptyBranchesCoverAChipAndStonesNeedAFreeCell) {
  auto p = Profile(5, 1);
  p->SetBlock(0, 0, 1);
  p->SetBlock(1, 0, 4);
  p->SetBlock(2, 0, 5);
  p->SetBlock(3, 0, 5);
  p->SetChip(3, 0, 9);  // a stone under a branch is no stone
  p->SetChip(4, 0, 9);
  Build(p);
  EXPECT_EQ(ChipAt(0, 0), -1);
  EXPECT_EQ(ChipAt(1, 0), -1);
  EXPECT_GE(ChipAt(2, 0), 0);
  // Cell 2 holds code 0 and gets a random chip under its branch; the 9 here is neither turned into
  // a stone nor replaced by a colour, so the slot stays empty.
  EXPECT_EQ(ChipAt(3, 0), -1);
  EXPECT_EQ(ChipAt(4, 0), 9);
  EXPECT_EQ(Slot::GetSlot(4, 0)->GetChip()->sceneObject()->name(), "Stone");
  // The grid keeps the obstacle's code after the build, while its chip entry reads -1.
  EXPECT_EQ(fa->field->blocks(1, 0), 4);
  EXPECT_EQ(fa->field->chips(0, 0), -1);
}

TEST_F(FieldBuild, JellyIsRecordedOnlyOnJellyLevels) {
  auto p = Profile(3, 1);
  p->SetJelly(1, 0, 2);
  Build(p);
  EXPECT_EQ(fa->field->jellies(1, 0), 0);
  // The same profile is built again, so the target alone makes the difference.
  p->target = FieldTarget::Jelly;
  Build(p);
  EXPECT_EQ(fa->field->jellies(1, 0), 2);
}

TEST_F(FieldBuild, StartingChipsDropFromAboveIntoTheirSlotsMatchingTheGrid) {
  auto p = Profile(3, 2);
  // Level rows count from the top and field rows from the bottom: with height 2, row 1 becomes y =
  // 0. Code 2 is level colour 1, hence mask[1] below.
  p->SetChip(0, 1, 2);  // field (0, 0): level colour 1
  Build(p);
  EXPECT_EQ(ChipAt(0, 0), session->colorMask[1]);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) {
      Chip* c = Slot::GetSlot(x, y)->GetChip();
      ASSERT_NE(c, nullptr);
      // The grid, the chip's id, the object's name and the chip's link back to its slot all have
      // to tell the same story, as board code may read any of them.
      EXPECT_EQ(fa->field->chips(x, y), c->id);
      EXPECT_EQ(c->sceneObject()->name(), std::string("Chip_") + Chip::chipTypes()[size_t(c->id)]);
      EXPECT_EQ(c->parentSlot.get(), Slot::GetSlot(x, y)->slotForChip.get());
    }
}

TEST_F(FieldBuild, PowerUpValuesBecomeBombsOfTheCellsColour) {
  auto p = Profile(3, 1);
  p->SetPowerup(1, 0, 1);   // SimpleBomb
  p->SetPowerup(2, 0, 42);  // no registry row: the chip stays
  Build(p);
  Chip* bomb = Slot::GetSlot(1, 0)->GetChip();
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->powerId, 1);
  // The session's row for SimpleBomb asks for a colour, so the colour's name is added to the
  // content key. The bomb takes the id of the chip it replaced.
  EXPECT_EQ(bomb->sceneObject()->name(), std::string("SimpleBomb") + Chip::chipTypes()[size_t(bomb->id)]);
  EXPECT_EQ(Slot::GetSlot(2, 0)->GetChip()->powerId, 0);
}

TEST_F(FieldBuild, RebuildRemovesTheOldField) {
  Build(Profile(4, 4));
  // The Ref turns false once its slot is destroyed, so it can be tested after the rebuild where a
  // plain pointer would dangle.
  Ref<Slot> old = Slot::GetSlot(0, 0);
  // One column: the new slots are made and linked in the frame at whose end the old ones go.
  Build(Profile(1, 3));
  EXPECT_FALSE(old);
  EXPECT_EQ(Slot::all().size(), 3u);
  // For a while old and new slots share coordinates; the link must lead to the new slot at (0, 0)
  // and not to the one about to go.
  EXPECT_EQ((*Slot::GetSlot(0, 1))[Side::Bottom], Slot::GetSlot(0, 0));
  fa->RemoveField();
  EXPECT_EQ(Slot::GetSlot(0, 0), nullptr);
  EXPECT_EQ(fa->width(), 1);  // the grids stay until the next build
}

TEST_F(FieldBuild, StartLevelBuildsWithTheSessionOffThenStartsItAndParksTheCamera) {
  LevelProfile::main() = Profile(3, 3);
  // A stale score makes the reset to 0 visible.
  session->score = 50;
  bool sawOff = false;
  fa->StartLevel();
  // Looks before each step, so the time the session is off is noticed from the first frame. The
  // limit of 200 is ample for a 3x3 field, whose build takes 3 + 9 + 1 + 3 = 16 frames.
  for (int i = 0; i < 200 && !session->isPlaying; ++i) {
    sawOff = sawOff || !session->enabled();
    Step(1);
  }
  EXPECT_TRUE(sawOff);
  EXPECT_TRUE(session->enabled());
  EXPECT_TRUE(session->isPlaying);
  EXPECT_EQ(session->score, 0);
  EXPECT_EQ(session->eventCount, 1);
  EXPECT_EQ(Slot::all().size(), 9u);
  EXPECT_EQ(camera->sceneObject()->position(), (Vec2{0, 20}));
}

class ChipFactory : public BoardScene {
 protected:
  void SetUp() override {
    // The base set-up comes first, as Build needs its content, session and field builder.
    BoardScene::SetUp();
    Build(Profile(3, 3, 4));
  }
};

TEST_F(ChipFactory, RandomChipsOnlyUseTheColoursInPlay) {
  std::set<int> allowed(session->colorMask.begin(), session->colorMask.begin() + 4);
  std::set<int> seen;
  // Without a colour argument the id is random. Each call puts its chip into the same slot in
  // place of the last one, and 200 draws make it practically certain that all four colours appear.
  for (int i = 0; i < 200; ++i) seen.insert(fa->GetNewSimpleChip(1, 1, {0, 0})->id);
  EXPECT_EQ(seen, allowed);
}

TEST_F(ChipFactory, BombsByRegistryName) {
  // An unknown name gives null before anything is placed, so callers have to check the result.
  EXPECT_EQ(fa->GetNewBomb(0, 0, "Nothing", {0, 0}, 2), nullptr);
  Chip* coloured = fa->GetNewBomb(0, 0, "SimpleBomb", {0, 0}, 2);
  ASSERT_NE(coloured, nullptr);
  EXPECT_EQ(coloured->sceneObject()->name(), "SimpleBombBlue");
  // ColorBomb's row asks for no colour, so the key stays the same whatever id is passed.
  for (int id : {0, 5}) {
    Chip* plain = fa->GetNewBomb(0, 1, "ColorBomb", {0, 0}, id);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->sceneObject()->name(), "ColorBomb");
  }
  EXPECT_EQ(Slot::GetSlot(0, 1)->GetChip()->powerId, 3);
  EXPECT_EQ(fa->field->powerUps(0, 1), 3);
}

TEST_F(ChipFactory, NewPieceTakesTheOldOnesPlaceAndLeavesItHolderless) {
  Chip* old = Slot::GetSlot(2, 2)->GetChip();
  // Moved well away from the {0, 0} passed below, to show that the old piece's position wins over
  // the argument.
  old->sceneObject()->set_position({5, 5});
  Chip* stone = fa->GetNewStone(2, 2, {0, 0});
  EXPECT_EQ(stone->sceneObject()->position(), (Vec2{5, 5}));
  EXPECT_EQ(Slot::GetSlot(2, 2)->GetChip(), stone);
  EXPECT_FALSE(old->parentSlot);
  // The factory only detaches the old piece and does not destroy it; disposing of it is left to
  // the caller. AddPowerup does that itself.
  EXPECT_FALSE(old->sceneObject()->destroying());
}

TEST_F(ChipFactory, AddPowerupKeepsTheColourAndRemovesTheChipQuietly) {
  Slot* s = Slot::GetSlot(1, 2);
  Ref<Chip> old = s->GetChip();
  old->sceneObject()->set_position({1, 1});
  Chip* bomb = fa->AddPowerup(1, 2, "SimpleBomb");
  ASSERT_NE(bomb, nullptr);
  // The old chip can still be read here because destruction is only marked now and carried out by
  // the next step.
  EXPECT_EQ(bomb->id, old->id);
  EXPECT_EQ(bomb->sceneObject()->position(), (Vec2{1, 1}));
  EXPECT_EQ(s->GetChip(), bomb);
  EXPECT_TRUE(old->sceneObject()->destroying());
  Step(1);
  EXPECT_FALSE(old);
}

TEST_F(ChipFactory, AddPowerupOfAnUnknownKindStillEmptiesTheSlot) {
  Slot* s = Slot::GetSlot(0, 0);
  Ref<Chip> old = s->GetChip();
  EXPECT_EQ(fa->AddPowerup(0, 0, "Nothing"), nullptr);
  // The chip is lost even though no bomb could be made, so a wrong kind leaves a hole in the
  // field.
  EXPECT_EQ(s->GetChip(), nullptr);
  EXPECT_EQ(fa->field->chips(0, 0), -1);
  Step(1);
  EXPECT_FALSE(old);
}

TEST_F(ChipFactory, AddPowerupOnAnEmptySlotDrawsAPlainColourBelowTheLevelsCount) {
  std::set<int> seen;
  for (int i = 0; i < 60; ++i) {
    // Detaching the piece empties the slot, so there is no old colour for the bomb to keep.
    Slot::GetSlot(1, 1)->GetChip()->ParentRemove();
    Chip* bomb = fa->AddPowerup(1, 1, "SimpleBomb");
    ASSERT_NE(bomb, nullptr);
    seen.insert(bomb->id);
  }
  // These are plain numbers below 4, not passed through the mask, unlike the ids of random simple
  // chips, which are the mask's first four entries.
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(ChipFactory, AddPowerupAnywhereTurnsOnlyOrdinaryChipsThatAreNotBeingMatched) {
  // The test pieces carry no SimpleChip: there is nothing ordinary to turn.
  fa->AddPowerup("SimpleBomb");
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) ASSERT_EQ(Slot::GetSlot(x, y)->GetChip()->powerId, 0);

  // Only this chip becomes eligible, so the random choice has a single outcome and the test needs
  // no seed of its own.
  SimpleChip* ordinary = Slot::GetSlot(2, 1)->GetChip()->sceneObject()->AddBehaviour<SimpleChip>();
  ordinary->set_matching(true);
  fa->AddPowerup("SimpleBomb");
  EXPECT_EQ(Slot::GetSlot(2, 1)->GetChip()->powerId, 0);
  ordinary->set_matching(false);
  const int colour = Slot::GetSlot(2, 1)->GetChip()->id;
  fa->AddPowerup("SimpleBomb");
  EXPECT_EQ(Slot::GetSlot(2, 1)->GetChip()->powerId, 1);
  EXPECT_EQ(Slot::GetSlot(2, 1)->GetChip()->id, colour);
}

}  // namespace
