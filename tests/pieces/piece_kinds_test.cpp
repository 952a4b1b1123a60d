// The three pieces that are not bombs: simple chips and the colour goal, stones, sugar chips and their exits.
#include <gtest/gtest.h>

#include "pieces/particle_effect.hpp"
#include "pieces/score_bubble.hpp"
#include "pieces/simple_chip.hpp"
#include "pieces/stone_chip.hpp"
#include "pieces/sugar_chip.hpp"
#include "platform/animation.hpp"
#include "platform/sprite_renderer.hpp"
#include "tests/pieces/piece_field.hpp"

namespace piece_test {
namespace {

class PieceKinds : public PieceField {
 protected:
  void SetUp() override {
    PieceField::SetUp();
    LevelProfile::main()->target = FieldTarget::Color;
  }
  Chip* RestingAt(const std::string& key, int x, int y) {
    Chip* c = Place(key, x, y);
    Frames(2);
    EXPECT_FALSE(c->move);
    return c;
  }
  Log::Capture log;
};

TEST_F(PieceKinds, TemplatesCarryTheirKindAndTypeName) {
  Build({"oooooooo", "oooooooo"});
  for (int id = 0; id < 6; ++id) {
    Chip* c = Place(std::string("SimpleChip") + Chip::chipTypes()[size_t(id)], id, 0);
    EXPECT_EQ(c->id, id);
    EXPECT_EQ(c->powerId, 0);
    EXPECT_EQ(c->chipType, "SimpleChip");
    EXPECT_NE(c->sceneObject()->GetBehaviour<SimpleChip>(), nullptr);
    EXPECT_NE(c->anim->GetClip("Flashing"), nullptr);
    EXPECT_NE(c->anim->GetClip("Minimizing"), nullptr);
    EXPECT_EQ(c->sceneObject()->GetBehaviour<SpriteRenderer>()->sortingLayerName, "Chips");
  }
  Chip* stone = Place("Stone", 6, 0);
  EXPECT_EQ(stone->chipType, "SimpleChip");  // stones pass the ordinary chips' rules
  EXPECT_NE(stone->sceneObject()->GetBehaviour<StoneChip>(), nullptr);
  EXPECT_FALSE(stone->IsMatcheble());
  Chip* sugar = Place("Sugar", 7, 0);
  EXPECT_EQ(sugar->chipType, "SugarChip");
  EXPECT_TRUE(Played("SugarCreate"));
}

TEST_F(PieceKinds, ANeededColourFliesToItsCounterThenShrinksAndCountsOnce) {
  Build({"ooo"});
  SceneObject* counter = SceneObject::Create("ColorTargetItemRed");
  counter->set_position({2, 5});
  session->countOfEachTargetCount[0] = 2;
  Chip* c = RestingAt("SimpleChipRed", 0, 0);
  Ref<SceneObject> o = c->sceneObject();
  SimpleChip* simple = o->GetBehaviour<SimpleChip>();
  const Vec2 start = o->position();

  c->DestroyChip();
  EXPECT_TRUE(simple->matching());
  EXPECT_EQ(session->matching, 1);
  EXPECT_TRUE(Played("ChipCrush"));
  Frames(6);  // 0.1 s: the crush, then the chip leaves its holder
  EXPECT_EQ(Slot::GetSlot(0, 0)->GetChip(), nullptr);
  EXPECT_EQ(session->matching, 0);
  EXPECT_EQ(simple->sprite->sortingLayerName, "UI");
  EXPECT_EQ(simple->sprite->sortingOrder, 10);

  // The flight runs on real time: the game's time scale does not slow it.
  Time::set_timeScale(0.25f);
  Frames(1);
  const Vec2 goal = counter->position();
  const float t0 = Vec2::Distance(o->position(), start);
  EXPECT_GT(t0, 0);
  EXPECT_LT(t0, Vec2::Distance(start, goal) * 0.1f);  // ease in: it starts slowly
  ASSERT_TRUE(FramesUntil([&] { return c->anim->IsPlaying("Minimizing"); }, 61));
  EXPECT_EQ(o->position(), goal);
  EXPECT_EQ(session->countOfEachTargetCount[0], 2);  // counted when it goes
  Time::set_timeScale(1);
  ASSERT_TRUE(FramesUntil([&] { return !o; }, 60));
  EXPECT_EQ(session->countOfEachTargetCount[0], 1);
  EXPECT_TRUE(Calm());
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

TEST_F(PieceKinds, AColourNotNeededOrWithoutACounterShrinksInPlaceAndStillCounts) {
  Build({"ooo"});
  SceneObject::Create("ColorTargetItemGreen")->set_position({2, 5});
  session->countOfEachTargetCount[1] = 0;  // green: not needed
  session->countOfEachTargetCount[2] = 3;  // blue: needed, but the level display has no blue counter
  Chip* green = RestingAt("SimpleChipGreen", 0, 0);
  Chip* blue = RestingAt("SimpleChipBlue", 1, 0);
  Ref<SceneObject> g = green->sceneObject();
  Ref<SceneObject> b = blue->sceneObject();
  const Vec2 gAt = g->position();
  const Vec2 bAt = b->position();
  green->DestroyChip();
  blue->DestroyChip();
  Frames(7);
  EXPECT_EQ(g->position(), gAt);
  EXPECT_EQ(b->position(), bAt);
  EXPECT_TRUE(green->anim->IsPlaying("Minimizing"));
  EXPECT_EQ(g->GetBehaviour<SpriteRenderer>()->sortingLayerName, "Chips");
  ASSERT_TRUE(FramesUntil([&] { return !g && !b; }, 60));
  EXPECT_EQ(session->countOfEachTargetCount[1], -1);
  EXPECT_EQ(session->countOfEachTargetCount[2], 2);
}

TEST_F(PieceKinds, AStoneScoresTenAndLeavesCrumbs) {
  Build({"ooo"});
  LevelProfile::main()->target = FieldTarget::None;
  Chip* stone = RestingAt("Stone", 1, 0);
  Ref<SceneObject> o = stone->sceneObject();
  const Vec2 at = o->position();
  stone->DestroyChip();
  EXPECT_EQ(session->matching, 1);
  EXPECT_TRUE(Played("StoneCrush"));
  EXPECT_TRUE(stone->anim->IsPlaying("Minimizing"));
  Frames(6);
  EXPECT_EQ(session->score, 10);
  EXPECT_EQ(session->matching, 0);
  EXPECT_EQ(Slot::GetSlot(1, 0)->GetChip(), nullptr);
  SceneObject* crumbs = SceneObject::Find("StoneCrush");
  ASSERT_NE(crumbs, nullptr);
  EXPECT_NE(crumbs->GetBehaviour<ParticleEffect>(), nullptr);
  EXPECT_EQ(crumbs->position(), at);
  ASSERT_TRUE(FramesUntil([&] { return !o; }, 60));
  EXPECT_TRUE(Calm());
}

class SugarExit : public PieceKinds {
 protected:
  void SetUp() override {
    PieceKinds::SetUp();
    LevelProfile::main()->target = FieldTarget::SugarDrop;
  }
};

TEST_F(SugarExit, ASugarChipLeavesThroughAnExitOnlyWhenTheFieldIsStill) {
  Build({"oo", "xo"});
  Chip* sugar = Place("Sugar", 0, 0, {0, 1.4f});
  Chip* other = Place("SimpleChipRed", 1, 1, {0, 3});
  EXPECT_EQ(SugarChip::live_count(), 1);
  EXPECT_FALSE(sugar->destroyable);  // bombs leave sugar alone...
  sugar->DestroyChip();
  EXPECT_FALSE(sugar->destroying);

  // ...it waits on the exit while the other chip still falls.
  ASSERT_TRUE(FramesUntil([&] { return !sugar->move; }));
  ASSERT_TRUE(other->move);
  EXPECT_EQ(session->targetSugarDropsCount, 0);
  EXPECT_FALSE(sugar->destroying);
  session->animate = 1;  // a swap animating keeps it too
  ASSERT_TRUE(FramesUntil([&] { return !other->move; }));
  Frames(3);
  EXPECT_FALSE(sugar->destroying);
  session->animate = 0;
  Frames(1);
  EXPECT_TRUE(sugar->destroying);
  EXPECT_EQ(session->targetSugarDropsCount, 1);
  EXPECT_TRUE(Played("SugarCrush"));
  EXPECT_EQ(session->matching, 1);
  Frames(60);
  EXPECT_EQ(session->targetSugarDropsCount, 1);  // counted once
  EXPECT_EQ(session->matching, 0);
  EXPECT_EQ(Slot::GetSlot(0, 0)->GetChip(), nullptr);
}

TEST_F(SugarExit, TheFlightEndsOnceTheChipDropsToMinusTen) {
  Build({"x"});
  Chip* sugar = Place("Sugar", 0, 0);
  Ref<SceneObject> o = sugar->sceneObject();
  ASSERT_TRUE(FramesUntil([&] { return sugar->destroying; }));
  EXPECT_TRUE(FramesUntil([&] { return !sugar->parentSlot; }, 20));
  std::vector<float> heights;
  std::vector<float> scales;
  EXPECT_TRUE(FramesUntil(
      [&] {
        if (!o) return true;
        heights.push_back(o->position().y);
        scales.push_back(o->localScale().x);
        return false;
      },
      600));
  ASSERT_GE(heights.size(), 3u);
  EXPECT_LE(heights.back(), -10);               // the last frame it was seen it had dropped below...
  EXPECT_GT(heights[heights.size() - 2], -10);  // ...and the frame before it was still above
  EXPECT_GT(scales.back(), scales.front());     // it grows as it falls
  EXPECT_EQ(SugarChip::live_count(), 0);
  EXPECT_TRUE(Calm());
}

TEST_F(SugarExit, APushJustBeforeTheFlightCarriesIntoIt) {
  Build({"x"});
  Chip* sugar = Place("Sugar", 0, 0);
  ASSERT_TRUE(FramesUntil([&] { return sugar->destroying; }));
  Ref<SceneObject> o = sugar->sceneObject();
  // A blast far to the right while it waits to fly; play is paused so that the spring keeps the push whole.
  session->isPlaying = false;
  sugar->impulse = {40, 0};
  ASSERT_TRUE(FramesUntil([&] { return !sugar->parentSlot; }, 20));
  EXPECT_EQ(sugar->impulse, Vec2{});  // taken into the flight, so the spring no longer acts
  const float x0 = o->position().x;
  Frames(20);
  // The random sideways part is at most 3 units per second; the push adds 40 (the scale only grows).
  EXPECT_GT(o->position().x - x0, 37 * 20 * kDt);
}

}  // namespace
}  // namespace piece_test
