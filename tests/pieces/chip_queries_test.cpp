// What the match logic asks of a chip: may it match now, what would destroying it achieve, what would go
// with it; and the ways it leaves: destruction (or the block's hit instead), hiding, scoring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "board/jelly.hpp"
#include "pieces/chip_type_behaviour.hpp"
#include "pieces/score_bubble.hpp"
#include "platform/animation.hpp"
#include "platform/text_mesh.hpp"
#include "tests/pieces/piece_field.hpp"

namespace piece_test {
namespace {

// An area bomb as the bomb kinds will list it: itself, then whatever its eight neighbours would take.
struct AreaBomb : ChipTypeBehaviour {
  std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override {
    stack.push_back(chip.get());
    Slot* s = chip->parentSlot->slot.get();
    for (Side side : Utils::allSides)
      if (Slot* near = (*s)[side]; near && near->GetChip()) near->GetChip()->GetDangeredChips(stack);
    return stack;
  }
};

class ChipQueries : public PieceField {
 protected:
  // A 3 x 3 field full of resting chips of distinct-enough colours.
  void FullField(bool withGravity = false) {
    Build({"ooo", "ooo", "ooo"}, withGravity);
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 3; ++y) Place(std::string("SimpleChip") + Chip::chipTypes()[size_t((x + y) % 6)], x, y);
    Frames(2);
    ASSERT_TRUE(Calm());
  }
  Chip* At(int x, int y) { return Slot::GetSlot(x, y)->GetChip(); }
  CountingBlock* BlockOn(int x, int y) {
    Slot* s = Slot::GetSlot(x, y);
    auto* b = s->sceneObject()->AddBehaviour<CountingBlock>();
    s->SetBlock(b);
    return b;
  }
  void Target(FieldTarget t) { LevelProfile::main()->target = t; }
  Chip* PlaceBomb(int x, int y) {
    SceneObject* o = nullptr;
    {
      World::AwakeBatch batch;
      o = SceneObject::Create("Bomb");
      o->set_position(Cell(x, y));
      Chip* c = o->AddBehaviour<Chip>();
      c->powerId = 1;
      o->AddBehaviour<AreaBomb>();
    }
    Chip* c = o->GetBehaviour<Chip>();
    Slot::GetSlot(x, y)->SetChip(c);
    return c;
  }
  // Something else travels, so the quick answer (nothing moves) is not available.
  void SomethingFalls() {
    content->GetItem("SimpleChipRed", {0, 6});  // a new chip far above, not yet in any holder
    ASSERT_GT(session->gravity, 0);
  }
};

TEST_F(ChipQueries, WhileNothingMovesEveryColouredChipNotBeingDestroyedMatches) {
  FullField();
  Chip* c = At(1, 1);
  EXPECT_TRUE(c->IsMatcheble());
  c->move = true;  // with the counter at 0 its own state does not matter
  EXPECT_TRUE(c->IsMatcheble());
  c->move = false;
  c->destroying = true;
  EXPECT_FALSE(c->IsMatcheble());
  c->destroying = false;
  c->id = -1;
  EXPECT_FALSE(c->IsMatcheble());
}

TEST_F(ChipQueries, WhileSomethingMovesOnlySettledChipsWithClosedNeighboursMatch) {
  FullField(true);
  Chip* c = At(1, 1);
  SomethingFalls();
  EXPECT_TRUE(c->IsMatcheble());

  c->move = true;
  EXPECT_FALSE(c->IsMatcheble());
  c->move = false;
  c->velocity = 0.5f;
  EXPECT_FALSE(c->IsMatcheble());
  c->velocity = 0;
  c->sceneObject()->set_localPosition({0, 0.01f});
  EXPECT_FALSE(c->IsMatcheble());
  c->sceneObject()->set_localPosition({0, 0});
  c->chipType = "SugarChip";
  EXPECT_FALSE(c->IsMatcheble());
  c->chipType = "SimpleChip";

  // An empty open neighbour may still let something fall next to it...
  Slot* above = Slot::GetSlot(1, 2);
  above->GetChip()->sceneObject()->Destroy();
  above->slotForChip->chip.reset();
  EXPECT_FALSE(c->IsMatcheble());
  // ...unless nothing can reach it: shadowed, or closed by an obstacle.
  above->slotGravity->shadow = true;
  EXPECT_TRUE(c->IsMatcheble());
  above->slotGravity->shadow = false;
  above->gravity = false;
  EXPECT_TRUE(c->IsMatcheble());
  // A diagonal hole does not count.
  above->gravity = true;
  Place("SimpleChipRed", 1, 2);
  Slot* corner = Slot::GetSlot(0, 0);
  corner->GetChip()->sceneObject()->Destroy();
  corner->slotForChip->chip.reset();
  EXPECT_TRUE(c->IsMatcheble());
}

TEST_F(ChipQueries, ASugarChipNeverMatches) {
  Build({"o"});
  Chip* sugar = Place("Sugar", 0, 0);
  Frames(2);
  EXPECT_EQ(sugar->chipType, "SugarChip");
  EXPECT_FALSE(sugar->IsMatcheble());
}

TEST(ChipPotencialTable, BaseValuesOfThePowerClasses) {
  const std::vector<std::pair<int, int>> table{{0, 1}, {1, 7}, {2, 12}, {3, 12}, {4, 30}, {5, 0}, {-1, 0}, {9, 0}};
  for (auto [power, value] : table) EXPECT_EQ(Chip::GetPotencial(power), value) << "power " << power;
}

TEST_F(ChipQueries, PotencialOnScoreBlockAndJellyLevels) {
  FullField();
  Chip* c = At(1, 1);
  Target(FieldTarget::None);
  EXPECT_EQ(c->GetPotencial(), 2);
  BlockOn(1, 2);
  BlockOn(2, 1);
  BlockOn(2, 2);  // diagonal: not counted
  EXPECT_EQ(c->GetPotencial(), 22);
  Target(FieldTarget::Block);
  EXPECT_EQ(c->GetPotencial(), 21);
  Target(FieldTarget::Jelly);
  EXPECT_EQ(c->GetPotencial(), 11);
  Slot* own = Slot::GetSlot(1, 1);
  own->SetJelly(own->sceneObject()->AddBehaviour<Jelly>());
  EXPECT_EQ(c->GetPotencial(), 111);
  Target(static_cast<FieldTarget>(17));
  EXPECT_EQ(c->GetPotencial(), 1);
}

TEST_F(ChipQueries, OnAColourLevelOnlyNeededColoursCount) {
  FullField();
  Chip* c = At(1, 1);  // (1 + 1) % 6: blue
  ASSERT_EQ(c->id, 2);
  Target(FieldTarget::Color);
  EXPECT_EQ(c->GetPotencial(), 1);
  session->countOfEachTargetCount[2] = 1;
  EXPECT_EQ(c->GetPotencial(), 11);
  session->countOfEachTargetCount[2] = 0;
  session->countOfEachTargetCount[1] = 5;
  EXPECT_EQ(c->GetPotencial(), 1);
}

TEST_F(ChipQueries, OnASugarLevelAChipUnderSugarScoresAndMoreWithAnExitBelow) {
  Build({"o", "o", "o", "o"}, true);
  Chip* c = Place("SimpleChipRed", 0, 1);
  Chip* sugar1 = Place("Sugar", 0, 2);
  Place("Sugar", 0, 3);
  Place("SimpleChipGreen", 0, 0);
  Frames(2);
  Target(FieldTarget::SugarDrop);
  EXPECT_EQ(c->GetPotencial(), 1 + 20);
  Slot::GetSlot(0, 0)->sugarDropSlot = true;
  EXPECT_EQ(c->GetPotencial(), 1 + 20 + 100);
  EXPECT_EQ(sugar1->GetPotencial(), 1);               // sugar itself is skipped
  EXPECT_EQ(At(0, 0)->GetPotencial(), 1 + 20 + 100);  // the chain above it holds two sugar chips too
  // A gap in the chain ends the walk.
  Slot::GetSlot(0, 2)->GetChip()->sceneObject()->Destroy();
  Slot::GetSlot(0, 2)->slotForChip->chip.reset();
  EXPECT_EQ(c->GetPotencial(), 1);
}

TEST_F(ChipQueries, DangerListsVisitEveryPieceOnce) {
  Build({"ooo"});
  Chip* a = PlaceBomb(0, 0);
  Chip* b = PlaceBomb(1, 0);
  Chip* plain = Place("SimpleChipGreen", 2, 0);
  std::vector<Chip*> stack;
  const std::vector<Chip*>& list = a->GetDangeredChips(stack);
  EXPECT_EQ(&list, &stack);
  ASSERT_EQ(stack.size(), 3u);
  for (Chip* c : {a, b, plain}) EXPECT_EQ(std::count(stack.begin(), stack.end(), c), 1);

  // Two bombs and their neighbour on a score level: 1 + 7 + 7 + 1.
  Target(FieldTarget::None);
  EXPECT_EQ(a->GetPotencial(), 16);

  std::vector<Chip*> again{plain};
  EXPECT_EQ(plain->GetDangeredChips(again).size(), 1u);  // already listed: unchanged
  plain->powerId = 7;                                    // no power class: adds nothing
  std::vector<Chip*> none;
  EXPECT_TRUE(plain->GetDangeredChips(none).empty());
  EXPECT_EQ(a->GetPotencial(), 15);
}

TEST_F(ChipQueries, DestroyingAChipUnderABlockHitsTheBlockAndLeavesTheChip) {
  FullField();
  Chip* c = At(1, 1);
  CountingBlock* block = BlockOn(1, 1);
  c->DestroyChip();
  EXPECT_EQ(block->hits, 1);
  EXPECT_FALSE(block->lastForce);
  EXPECT_FALSE(c->destroying);
  Frames(30);
  EXPECT_EQ(At(1, 1), c);
  EXPECT_TRUE(Calm());

  c->destroyable = false;  // an indestructible piece does not even reach the block
  c->DestroyChip();
  EXPECT_EQ(block->hits, 1);
}

TEST_F(ChipQueries, DestroyingStartsOnceAndLeavesTheHolderEmpty) {
  FullField();
  Chip* c = At(0, 0);
  Ref<SceneObject> o = c->sceneObject();
  c->DestroyChip();
  EXPECT_TRUE(c->destroying);
  EXPECT_EQ(session->matching, 1);
  c->DestroyChip();
  EXPECT_EQ(session->matching, 1);
  EXPECT_TRUE(Played("ChipCrush"));
  EXPECT_TRUE(FramesUntil([&] { return !o; }));
  EXPECT_EQ(Slot::GetSlot(0, 0)->GetChip(), nullptr);
  EXPECT_TRUE(Calm());
}

TEST_F(ChipQueries, AHiddenChipShrinksAwayWithoutItsDestroyRoutine) {
  FullField();
  Target(FieldTarget::Color);
  session->countOfEachTargetCount[0] = 4;
  Chip* c = At(0, 0);  // red
  Ref<SceneObject> o = c->sceneObject();
  c->HideChip(false);
  EXPECT_TRUE(c->destroying);
  EXPECT_EQ(Slot::GetSlot(0, 0)->GetChip(), nullptr);
  EXPECT_FALSE(c->parentSlot);
  c->HideChip(false);
  c->DestroyChip();
  EXPECT_EQ(session->matching, 0);  // no destroy routine
  EXPECT_FALSE(Played("ChipCrush"));

  // The scale (1, 1, 1) moves toward zero by 6 units per second along its length: a step at once, then
  // one a frame, 18 steps in all at 60 frames per second.
  const float step = 6 * kDt / std::sqrt(3.0f);
  Frames(16);
  ASSERT_TRUE(o);
  EXPECT_NEAR(o->localScale().x, 1 - 17 * step, 1e-5);
  EXPECT_EQ(o->localScale().x, o->localScale().y);
  Frames(1);
  EXPECT_FALSE(o);
  EXPECT_EQ(session->countOfEachTargetCount[0], 3);  // a simple chip that goes always counts once
  EXPECT_EQ(session->score, 0);
  EXPECT_TRUE(Calm());
}

TEST_F(ChipQueries, HidingForACollectionCountsTheColourAsWell) {
  FullField();
  session->countOfEachTargetCount[0] = 4;
  At(0, 0)->HideChip(true);
  EXPECT_EQ(session->countOfEachTargetCount[0], 3);
}

struct ScoreCase {
  float s;
  int points;
};

TEST_F(ChipQueries, ScoresAreTheUnitTimesTheShareRoundedHalfToEven) {
  FullField();
  const std::vector<ScoreCase> table{{0.3f, 3}, {1, 10}, {3, 30}, {0.25f, 2}, {0.75f, 8}, {0.35f, 4}, {0, 0}};
  Chip* c = At(2, 2);
  int total = 0;
  for (const ScoreCase& k : table) {
    c->SetScore(k.s);
    total += k.points;
    EXPECT_EQ(session->score, total) << "share " << k.s;
  }
  // Each credit shows a bubble with its points in the chip's colour.
  world.Step(kFrame);
  std::vector<ScoreBubble*> bubbles = world.FindObjectsOfType<ScoreBubble>();
  ASSERT_EQ(bubbles.size(), table.size());
  EXPECT_EQ(bubbles[0]->score, 3);
  EXPECT_EQ(bubbles[0]->text->text, "3");
  EXPECT_EQ(bubbles[0]->colorID, c->id);
}

TEST_F(ChipQueries, AHintFlashesUntilTheNextEventAndStopsAtTheStartOfACycle) {
  FullField();
  Chip* c = At(1, 1);
  Animation* a = c->anim.get();
  c->Flashing(session->eventCount);
  Frames(40);  // half a cycle and more
  EXPECT_TRUE(a->IsPlaying("Flashing"));
  EXPECT_NE(c->sceneObject()->localScale(), Vec2(1, 1));
  session->EventCounter();
  ASSERT_TRUE(FramesUntil([&] { return !a->IsPlaying("Flashing"); }, 60));
  // Stopped one frame into a fresh cycle: back at rest but for that frame's sliver.
  EXPECT_NEAR(c->sceneObject()->localScale().x, 1, 0.005);
  EXPECT_NEAR(c->sceneObject()->localRotation(), 0, 0.5);
}

TEST_F(ChipQueries, TheDefaultSwapAsksForTheNeighbourOnThatSide) {
  FullField();
  struct Asked {
    Chip* a;
    Chip* b;
    bool force;
  };
  std::vector<Asked> asked;
  Chip::Swap(At(0, 0), Side::Right);  // no swap animation yet: nothing happens
  Chip::swapTwoItem() = [&asked](Chip* a, Chip* b, bool force) { asked.push_back({a, b, force}); };
  Chip::Swap(At(0, 0), Side::Right);
  Chip::Swap(At(1, 2), Side::Bottom);
  Chip::Swap(At(0, 0), Side::Left);  // the field's edge
  Chip::Swap(nullptr, Side::Top);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].a, At(0, 0));
  EXPECT_EQ(asked[0].b, At(1, 0));
  EXPECT_FALSE(asked[0].force);
  EXPECT_EQ(asked[1].b, At(1, 1));
}

TEST_F(ChipQueries, ClipEventsCrossFadeOrRemoveThePiece) {
  FullField();
  Chip* c = At(2, 0);
  Ref<SceneObject> o = c->sceneObject();
  o->SendMessage("PlayAnimation", std::string("Flashing"));
  Frames(3);
  EXPECT_TRUE(c->anim->IsPlaying("Flashing"));
  EXPECT_LT(c->anim->GetWeight("Flashing"), 1);  // still fading in over 0.2 s
  Frames(12);
  EXPECT_FLOAT_EQ(c->anim->GetWeight("Flashing"), 1);
  o->SendMessage("DestroySelf");
  Frames(1);
  EXPECT_FALSE(o);
}

}  // namespace
}  // namespace piece_test
