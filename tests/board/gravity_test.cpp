// Gravity, generators and teleports: filling columns, diagonal slides, shadows, sugar pacing, teleports.
#include <gtest/gtest.h>

#include <vector>

#include "board/field_hooks.hpp"
#include "board/slot_generator.hpp"
#include "board/slot_gravity.hpp"
#include "board/slot_teleport.hpp"
#include "tests/board/board_scene.hpp"

using board_test::BoardScene;

namespace {

class Gravity : public BoardScene {
 protected:
  // A level without starting chips.
  static std::shared_ptr<LevelProfile> Empty(int w, int h) {
    auto p = Profile(w, h);
    for (int x = 0; x < w; ++x)
      for (int r = 0; r < h; ++r) p->SetChip(x, r, -1);
    return p;
  }

  // A chip resting in slot (x, y), or falling into it from `lift` above.
  Chip* Put(int x, int y, int id = 0, float lift = 0) {
    Vec2 at = Slot::GetSlot(x, y)->sceneObject()->position();
    // The slot owns the chip at once; the lift only sets where its object starts.
    return fa->GetNewSimpleChip(x, y, {at.x, at.y + lift}, id);
  }

  void Play() {
    // Generators go off before play starts, so that the chips put in by hand are the only ones and
    // empty slots stay empty. Call this after Build, which makes the generators.
    for (SlotGenerator* g : world.FindObjectsOfType<SlotGenerator>()) g->set_enabled(false);
    session->isPlaying = true;
  }

  static bool Resting(int x, int y) {
    Slot* s = Slot::GetSlot(x, y);
    Chip* c = s->GetChip();
    // A slot owns its chip while that is still falling, so having one is not enough: it must have
    // stopped and stand exactly on the slot.
    return c != nullptr && !c->move && c->sceneObject()->position() == s->sceneObject()->position();
  }
};

TEST_F(Gravity, ColumnFillsFromTheBottomOneChipPerDelayFromAboveTheGenerator) {
  auto p = Empty(1, 5);
  p->SetGenerator(0, 0, true);  // the top cell, field (0, 4)
  Build(p);
  session->isPlaying = true;
  const Vec2 top = Slot::GetSlot(0, 4)->sceneObject()->position();

  std::vector<double> created;
  std::vector<Ref<Chip>> known;
  for (int frame = 0; frame < 600; ++frame) {
    Step(1);
    for (Chip* c : world.FindObjectsOfType<Chip>()) {
      bool isNew = true;
      // Compares with every chip met so far, so each one is timed once, in the frame it first
      // appears.
      for (const Ref<Chip>& k : known) isNew = isNew && k.get() != c;
      if (!isNew) continue;
      known.push_back(c);
      created.push_back(Time::time());
      EXPECT_NEAR(c->sceneObject()->position().x, top.x, 1e-6f);
      // Read in the frame of creation, when the chip still hangs 0.4 above the generator's slot.
      EXPECT_NEAR(c->sceneObject()->position().y, top.y + 0.4f, 1e-6f);
    }
    for (int y = 1; y < 5; ++y)
      if (Resting(0, y)) {
        // Checked every frame, not just at the end, as a full column would hide a wrong order of
        // filling.
        ASSERT_TRUE(Resting(0, y - 1)) << "slot " << y << " came to rest before the one below it";
      }
  }
  // Five slots take five chips, after which the generator stops because its own slot stays taken.
  ASSERT_EQ(created.size(), 5u);
  // 0.15 s is nine frames at 60 a second; the small allowance covers rounding in the summed time.
  for (size_t i = 1; i < created.size(); ++i) EXPECT_GE(created[i] - created[i - 1], 0.15 - 1e-6);
  for (int y = 0; y < 5; ++y) EXPECT_TRUE(Resting(0, y)) << y;
}

TEST_F(Gravity, GeneratorWithUpwardGravitySpawnsBelowItself) {
  auto p = Empty(1, 3);
  p->SetGenerator(0, 2, true);  // the bottom cell
  // Gravity 2 makes chips rise, so the column fills from y = 2 down to the generator in the bottom
  // cell, field (0, 0).
  for (int r = 0; r < 3; ++r) p->SetGravity(0, r, 2);
  Build(p);
  session->isPlaying = true;
  Step(1);
  Chip* c = Slot::GetSlot(0, 0)->GetChip();
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(c->sceneObject()->position().y, Slot::GetSlot(0, 0)->sceneObject()->position().y - 0.4f, 1e-6f);
  Step(300);
  EXPECT_TRUE(Resting(0, 2));
  EXPECT_TRUE(Resting(0, 0));
}

TEST_F(Gravity, NothingFallsOrIsCreatedWhileTheSessionIsNotPlaying) {
  auto p = Empty(1, 3);
  p->SetGenerator(0, 0, true);
  Build(p);
  Step(60);
  EXPECT_EQ(world.FindObjectsOfType<Chip>().size(), 0u);
  session->isPlaying = true;
  // The session still counts as playing here, so being disabled has to be enough by itself to stop
  // the generator.
  session->set_enabled(false);  // switched off while a level is built
  Step(60);
  EXPECT_EQ(world.FindObjectsOfType<Chip>().size(), 0u);
}

// A chip at (1, 1) can reach (0, 0) past (1, 0) or past (0, 1). Each wall closes one of these
// ways, and one open way is enough.
struct SlideCase {
  const char* name;
  bool wallBetweenBottomCells;  // between (0, 0) and (1, 0)
  bool wallAboveTarget;         // between (0, 0) and (0, 1)
  bool slides;
};

class Slides : public Gravity, public ::testing::WithParamInterface<SlideCase> {};

TEST_P(Slides, DiagonalNeedsAPathAroundTheCorner) {
  const SlideCase& k = GetParam();
  auto p = Empty(2, 2);
  // Row 1 of a two-row level is field y = 0, so this wall stands between the bottom cells. The
  // next one lies under row 0, between (0, 1) and (0, 0).
  p->SetWallV(0, 1, k.wallBetweenBottomCells);
  p->SetWallH(0, 0, k.wallAboveTarget);
  Build(p);
  // Fills the slot straight below, or the chip at (1, 1) would simply fall and never try the
  // diagonal. With no generator in the level, the target is in shadow, as a slide requires.
  Put(1, 0, 0);
  Chip* c = Put(1, 1, 1);
  Play();
  Step(60);
  EXPECT_EQ(Slot::GetSlot(0, 0)->GetChip() == c, k.slides) << k.name;
  EXPECT_EQ(Slot::GetSlot(1, 1)->GetChip() == c, !k.slides) << k.name;
}

INSTANTIATE_TEST_SUITE_P(Walls, Slides,
                         ::testing::Values(SlideCase{"open", false, false, true},
                                           SlideCase{"one corner walled", true, false, true},
                                           SlideCase{"other corner walled", false, true, true},
                                           SlideCase{"both corners walled", true, true, false}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == ' ') ch = '_';
                           // Test parameter names may hold only letters, digits and underscores.
                           return n;
                         });

TEST_F(Gravity, SlidesGoOnlyIntoShadowedSlotsWithNoChipWaitingAbove) {
  // Three columns; the middle one is full at the bottom. A generator lights the left column.
  auto p = Empty(3, 3);
  p->SetGenerator(0, 0, true);
  Build(p);
  // A generator lights the slots its chips can reach by falling. Such slots will be filled from
  // above and so take no slides.
  EXPECT_FALSE(Slot::GetSlot(0, 0)->GetShadow());
  EXPECT_TRUE(Slot::GetSlot(2, 0)->GetShadow());
  Put(1, 0, 0);
  Put(2, 2, 2);  // a chip waiting above the right column's bottom slot
  Chip* c = Put(1, 1, 1);
  // This turns the generator off, yet the left column is still treated as lit, so its empty bottom
  // slot stays closed to the chip.
  Play();
  Step(2);
  // Left is lit, right has a chip coming: the chip stays.
  EXPECT_EQ(Slot::GetSlot(1, 1)->GetChip(), c);
  // It falls into the right column instead; now (2, 1) is taken, (2, 0) too.
  Step(120);
  // The chip resting here is the one put in at (2, 2); the chip under test has kept its place.
  EXPECT_TRUE(Resting(2, 0));
  EXPECT_EQ(Slot::GetSlot(1, 1)->GetChip(), c);
  EXPECT_EQ(Slot::GetSlot(0, 0)->GetChip(), nullptr);
}

TEST_F(Gravity, ChipAboveASlotWithoutGravityStaysAndDoesNotSlide) {
  auto p = Empty(2, 2);
  Build(p);
  Slot::GetSlot(1, 0)->gravity = false;  // a block stands there
  Chip* c = Put(1, 1, 1);
  Play();
  Step(60);
  // The slot at (0, 0) is empty and in shadow, so only the missing gravity straight below holds
  // the chip back from sliding.
  EXPECT_EQ(Slot::GetSlot(1, 1)->GetChip(), c);
  EXPECT_EQ(Slot::GetSlot(0, 0)->GetChip(), nullptr);
  EXPECT_EQ(Slot::GetSlot(1, 0)->GetChip(), nullptr);
}

TEST_F(Gravity, ChipShadowClimbsTheFeedingChainAndStopsAtFortySlots) {
  auto p = Empty(1, 4);
  Build(p);
  Slot* bottom = Slot::GetSlot(0, 0);
  EXPECT_FALSE(bottom->GetChipShadow());
  Put(0, 3, 1);
  EXPECT_TRUE(bottom->GetChipShadow());
  // A slot without gravity passes nothing on, so the chip at (0, 3) can no longer reach the bottom
  // and stops counting.
  Slot::GetSlot(0, 2)->gravity = false;
  EXPECT_FALSE(bottom->GetChipShadow());
  // Gravity directions in a circle: the climb gives up rather than loop.
  Slot::GetSlot(0, 2)->gravity = true;
  // With the chip gone, only an endless climb or a wrong answer could follow from the circle set
  // up next.
  Slot::GetSlot(0, 3)->GetChip()->ParentRemove();
  // Slot (0, 0) now drops into (0, 1) and (0, 1) back into (0, 0), so each feeds the other and the
  // climb has no natural end.
  Slot::GetSlot(0, 0)->slotGravity->fallingDirection = Side::Top;
  Slot::GetSlot(0, 1)->slotGravity->fallingDirection = Side::Bottom;
  EXPECT_FALSE(bottom->GetChipShadow());
}

TEST_F(Gravity, ReshadingFollowsTeleportsAndStopsAtBlocksButLightsTheGenerator) {
  // Two columns: a generator on top of the left one; its bottom slot teleports to the right column's top.
  auto p = Empty(2, 3);
  p->SetGenerator(0, 0, true);
  // A teleport value is 1 + x + 12 * row, with rows from the top and 0 for none. Here 2 means x =
  // 1 in row 0, which is field (1, 2) at height 3.
  p->SetTeleport(0, 2, 1 + 1 + 12 * 0);  // to field (1, 2)
  Build(p);
  for (int y = 0; y < 3; ++y) {
    EXPECT_FALSE(Slot::GetSlot(0, y)->GetShadow()) << y;
    EXPECT_FALSE(Slot::GetSlot(1, y)->GetShadow()) << y;
  }
  Slot::GetSlot(0, 2)->block = Slot::GetSlot(0, 2)->sceneObject()->AddBehaviour<BlockInterface>();
  // The block was added by hand, so the shade has to be worked out again.
  SlotGravity::Reshading();
  EXPECT_FALSE(Slot::GetSlot(0, 2)->GetShadow());  // the generator's own slot, block or not
  // The right column was lit only through the teleport at the left column's foot, so a block at
  // the top cuts off all of it.
  for (int y = 0; y < 3; ++y) EXPECT_TRUE(Slot::GetSlot(1, y)->GetShadow()) << y;
  EXPECT_TRUE(Slot::GetSlot(0, 0)->GetShadow());
}

class Generator : public Gravity {};

struct PaceCase {
  int toCreate;
  int ofLevel;
  int alive;
  float resource;
  bool due;
};

// Sugar is due when the resource is below a threshold that drops as fewer remain to be made: with
// 1 of 4 left it is 0.55, so 0.5 is due and 0.6 is not. An empty field makes it due even at 0.8,
// but nothing is due once all are made.
TEST_F(Generator, SugarPacing) {
  const PaceCase cases[] = {
      {4, 4, 1, 0.5f, true},                                                   // threshold 1.0
      {1, 4, 1, 0.8f, false},                                                  // threshold 0.55
      {1, 4, 0, 0.8f, true},                                                   // none on the field
      {1, 4, 1, 0.5f, true},  {1, 4, 1, 0.6f, false}, {0, 4, 0, 0.0f, false},  // all made
  };
  for (const PaceCase& k : cases)
    EXPECT_EQ(SlotGenerator::SugarIsDue(k.toCreate, k.ofLevel, k.alive, k.resource), k.due)
        << k.toCreate << "/" << k.ofLevel << " alive " << k.alive << " resource " << k.resource;
}

TEST_F(Generator, SugarLevelMakesTheDueSugarChipFirst) {
  auto p = Empty(1, 3);
  p->SetGenerator(0, 0, true);
  p->target = FieldTarget::SugarDrop;
  p->targetSugarDropsCount = 2;
  Build(p);
  // Set after the build so that exactly one sugar chip remains; with none on the field it is due
  // at once.
  session->creatingSugarDropsCount = 1;
  session->isPlaying = true;
  Step(1);
  ASSERT_NE(Slot::GetSlot(0, 2)->GetChip(), nullptr);
  EXPECT_EQ(Slot::GetSlot(0, 2)->GetChip()->sceneObject()->name(), "Sugar");
  EXPECT_EQ(session->creatingSugarDropsCount, 0);
  Step(300);
  // The single sugar chip has fallen and the count is 0, so the chip now on top has to be an
  // ordinary one.
  EXPECT_EQ(Slot::GetSlot(0, 2)->GetChip()->sceneObject()->name().rfind("Chip_", 0), 0u);
}

TEST_F(Generator, ButtonPortionIsTheShareOfStones) {
  // The two extremes leave nothing to chance: all six chips are stones or none is.
  for (float portion : {1.0f, 0.0f}) {
    auto p = Empty(1, 6);
    p->SetGenerator(0, 0, true);
    p->buttonPortion = portion;
    Build(p);
    session->isPlaying = true;
    Step(600);
    int stones = 0;
    for (int y = 0; y < 6; ++y) {
      Chip* c = Slot::GetSlot(0, y)->GetChip();
      ASSERT_NE(c, nullptr) << portion << " at " << y;
      stones += c->sceneObject()->name() == "Stone";
    }
    EXPECT_EQ(stones, portion > 0 ? 6 : 0) << portion;
    // The next round rebuilds in the same world, and generators must not create chips while that
    // is going on.
    session->isPlaying = false;
  }
}

class Teleport : public Gravity {
 protected:
  void SetUp() override {
    Gravity::SetUp();
    // Stands in for the real move: it notes the frame and hands the chip over at once, so the
    // tests see when the teleport decides to act and not how the move looks.
    FieldHooks::current().teleportChip = [this](Chip* c, Slot* target) {
      calls.push_back(Time::frameCount());
      target->SetChip(c);
    };
    auto p = Empty(3, 1);
    // The value 3 is 1 + x with x = 2 in row 0, the only row.
    p->SetTeleport(0, 0, 1 + 2);  // field (0, 0) to field (2, 0)
    Build(p);
  }
  std::vector<uint64_t> calls;
};

TEST_F(Teleport, ChipIsSentOnOnlyOnceItRestsOnTheSlot) {
  // The chip belongs to the slot from the start but hangs 0.7 above it, so a teleport that asked
  // only whether the slot has a chip would fire too early.
  Chip* c = Put(0, 0, 1, 0.7f);
  Play();
  uint64_t arrived = 0;
  for (int i = 0; i < 120 && calls.empty(); ++i) {
    Step(1);
    if (arrived == 0 && c->sceneObject()->position() == Slot::GetSlot(0, 0)->sceneObject()->position())
      arrived = Time::frameCount();
  }
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_NE(arrived, 0u);
  // Both are frame numbers; being equal is allowed, since the chip may be sent on in the very
  // frame it lands.
  EXPECT_GE(calls[0], arrived);
  EXPECT_EQ(Slot::GetSlot(2, 0)->GetChip(), c);
  EXPECT_TRUE(Slot::GetSlot(2, 0)->teleportTarget);
  EXPECT_EQ(Slot::GetSlot(1, 0)->slotTeleport.get(), nullptr);  // value 0: no teleport
}

TEST_F(Teleport, TargetHoldingAChipOrABlockHoldsTheTeleportBack) {
  Chip* blocker = Put(2, 0, 2);
  Put(0, 0, 1);
  Play();
  Step(30);
  EXPECT_TRUE(calls.empty());
  // The target is emptied and blocked before the next step, so there is no frame in which the
  // teleport could slip through.
  blocker->ParentRemove();
  Slot::GetSlot(2, 0)->block = Slot::GetSlot(2, 0)->sceneObject()->AddBehaviour<BlockInterface>();
  Step(30);
  EXPECT_TRUE(calls.empty());
  Slot::GetSlot(2, 0)->block.reset();
  // The waiting chip goes through once the way is free, with nothing else to set it off, so the
  // target is looked at again while the chip rests.
  Step(2);
  EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
