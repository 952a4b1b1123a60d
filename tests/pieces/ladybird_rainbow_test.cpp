// Ladybirds, rainbow hearts and lightnings: the target a ladybird picks by the level goal, its flight and
// crush, the swarm of a mix, the heart's branches and what they leave, the lightning's jagged line.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "board/block.hpp"
#include "board/jelly.hpp"
#include "pieces/ladybird.hpp"
#include "pieces/rainbow_heart.hpp"
#include "platform/line_renderer.hpp"
#include "tests/pieces/colour_bomb_field.hpp"

namespace piece_test {
namespace {

// Sets off ladybirds, rainbow hearts and lightnings on small boards, steps the world until they
// finish, and checks targets, hits, score and the busy counters. Many conditions passed to
// RunUntil also record what they see on each call, because targets, carried bombs and branches
// exist only for a while. Ref handles show whether an object has gone, while raw pointers kept
// past that point serve only as identities. Tests that loop over mixes destroy the slot folder and
// clear the fixture's records after each case. CountingJelly replaces the crush with a counter, so
// the jelly stays in place and extra hits would show.
struct CountingJelly : Jelly {
  int hits = 0;
  void JellyCrush() override { ++hits; }
};

class Ladybirds : public ColourBombField {
 protected:
  // The colour completes the template key: "Red" places a LadybirdRed.
  Ladybird* Bird(const std::string& colour, int x, int y) {
    return Bomb("Ladybird" + colour, x, y)->sceneObject()->GetBehaviour<Ladybird>();
  }
  static At CellOf(const Slot* s) { return {s->x, s->y}; }
  // The ladybirds without a holder, apart from `except`.
  static std::vector<Ladybird*> Flying(const Chip* except) {
    std::vector<Ladybird*> birds;
    // A ladybird without a chip is skipped before parentSlot is read through it.
    for (Ladybird* b : World::current().FindObjectsOfType<Ladybird>())
      if (b->chip && !b->chip->parentSlot && b->chip.get() != except) birds.push_back(b);
    return birds;
  }
  // The target each ladybird picks, stepping until all of them are gone.
  std::map<Ladybird*, At> FlyAll() {
    // Holds the first target of each ladybird; the count check below keeps a later change of
    // target from overwriting it. Cells are stored rather than slots, so the result stays readable
    // if a slot goes.
    std::map<Ladybird*, At> picked;
    calmWhileFlying = false;
    RunUntil([&] {
      for (Ladybird* b : World::current().FindObjectsOfType<Ladybird>())
        if (b->target && !picked.count(b)) picked[b] = CellOf(b->target.get());
      // Accumulates over the whole flight: a single moment with a ladybird in the air and both
      // busy counters at zero leaves it true.
      calmWhileFlying |= Ladybird::flyingCount() > 0 && Calm();
      return World::current().FindObjectsOfType<Ladybird>().empty() && Calm();
    });
    return picked;
  }
  bool calmWhileFlying = false;
};

TEST_F(Ladybirds, OnAJellyLevelItFliesToAPieceOnJellyCrushesItAndBursts) {
  LevelProfile::main()->target = FieldTarget::Jelly;
  Fill(7, 7, {{0, 0}});
  Slot* jellied = Slot::GetSlot(5, 4);
  auto* jelly = SceneObject::Create("Jelly_5x4", jellied->sceneObject())->AddBehaviour<CountingJelly>();
  jellied->SetJelly(jelly);
  // Taken before the release, so that the piece standing on the jelly can be followed after the
  // slot lets go of it.
  Ref<Chip> onJelly = jellied->GetChip();
  Ladybird* bird = Bird("Red", 0, 0);
  // The object is watched through a Ref because `bird` must not be read once it has burst.
  Ref<SceneObject> o = bird->sceneObject();
  const int score = session->score;
  bird->chip->DestroyChip();
  EXPECT_EQ(Slot::GetSlot(0, 0)->GetChip(), nullptr) << "it leaves its slot at once";
  const std::map<Ladybird*, At> picked = FlyAll();
  EXPECT_FALSE(calmWhileFlying) << "a flying ladybird keeps the field busy";
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked.begin()->second, (At{5, 4}));
  EXPECT_FALSE(onJelly);
  EXPECT_EQ(jelly->hits, 1);
  EXPECT_EQ(session->score - score, 30);
  EXPECT_FALSE(o);
  EXPECT_TRUE(Ladybird::targetStack().empty());
  EXPECT_TRUE(Played("LadybirdCrush"));
}

TEST_F(Ladybirds, OnABlockLevelItFliesToABlock) {
  LevelProfile::main()->target = FieldTarget::Block;
  Fill(7, 7, {{0, 0}, {6, 2}});
  Slot* walled = Slot::GetSlot(6, 2);
  auto* block = SceneObject::Create("Block", walled->sceneObject())->AddBehaviour<Block>();
  block->slot = walled;
  // Two levels let the block survive the hit, so the drop to 1 shows that it was struck exactly
  // once.
  block->level = 2;
  walled->SetBlock(block);
  Ladybird* bird = Bird("Green", 0, 0);
  bird->chip->DestroyChip();
  const std::map<Ladybird*, At> picked = FlyAll();
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked.begin()->second, (At{6, 2}));
  EXPECT_EQ(block->level, 1);
  EXPECT_TRUE(Destroyed().empty()) << "the block took the hit";
}

TEST_F(Ladybirds, LadybirdsReleasedTogetherNeverShareATarget) {
  Fill(6, 6, {{0, 0}, {5, 5}, {0, 5}, {5, 0}});
  std::vector<Ladybird*> birds{Bird("Red", 0, 0), Bird("Blue", 5, 5), Bird("Yellow", 0, 5), Bird("Purple", 5, 0)};
  // All four are released before any step, so they choose while the others' targets are still
  // held.
  for (Ladybird* b : birds) b->chip->DestroyChip();
  std::set<At> targets;
  // insert() reports false for a cell already in the set, which is how a shared target shows up.
  for (const auto& [bird, at] : FlyAll()) EXPECT_TRUE(targets.insert(at).second) << at.first << "," << at.second;
  EXPECT_EQ(targets.size(), birds.size());
  EXPECT_EQ(session->matching, 0);
  EXPECT_EQ(session->gravity, 0);
}

TEST_F(Ladybirds, WhileTheFieldFallsItCirclesAndPicksOnlyOnceItIsStill) {
  // A single column of six cells, with the ladybird at the bottom and the falling chip bound for
  // the top.
  Build({"o", "o", "o", "o", "o", "o"});
  Ladybird* bird = Bird("Orange", 0, 0);
  Ref<Chip> falling = Place("SimpleChipBlue", 0, 5, {0, 12});  // a long way above its slot
  bird->chip->DestroyChip();
  bool pickedWhileFalling = false;
  bool picked = false;
  RunUntil([&] {
    if (bird->target) {
      picked = true;
      // Flying ladybirds are counted in gravity as well, so only the excess means that a piece is
      // falling. With one ladybird up and the blue chip falling, 2 > 1 marks a pick made too
      // early; with the ladybird alone, 1 > 1 is false.
      pickedWhileFalling |= session->gravity > Ladybird::flyingCount();
    }
    return picked;
  });
  EXPECT_TRUE(picked);
  EXPECT_FALSE(pickedWhileFalling);
  // The chip is already home when the run stops at the first pick, so the ladybird did wait for
  // it.
  EXPECT_EQ(falling->sceneObject()->position(), Slot::GetSlot(0, 5)->sceneObject()->position());
}

TEST_F(Ladybirds, ATargetThatGoesMidFlightIsDroppedForANewOne) {
  Fill(7, 1, {{0, 0}});
  Ladybird* bird = Bird("Red", 0, 0);
  Ref<SceneObject> o = bird->sceneObject();
  bird->chip->DestroyChip();
  ASSERT_TRUE(FramesUntil([&] { return bool(bird->target); }));
  // Kept only to compare addresses; the slot is destroyed below and must not be read through this
  // pointer.
  Slot* first = bird->target.get();
  ASSERT_EQ(Ladybird::targetStack().size(), 1u);
  first->sceneObject()->Destroy();
  // Waits for a target that is both set and different, since the old one may be empty for some
  // frames before the next pick.
  ASSERT_TRUE(FramesUntil([&] { return bird->target && bird->target.get() != first; }, 120));
  EXPECT_EQ(Ladybird::targetStack().size(), 1u) << "the lost slot is no longer held";
  RunUntil([&] { return !o && Calm(); });
  EXPECT_FALSE(o);
  EXPECT_TRUE(Ladybird::targetStack().empty());
}

TEST_F(Ladybirds, ALadybirdRemovedInFlightLetsGoOfItsTarget) {
  Fill(5, 5, {{0, 0}});
  Ladybird* bird = Bird("Yellow", 0, 0);
  bird->chip->DestroyChip();
  ASSERT_TRUE(FramesUntil([&] { return bool(bird->target); }));
  // Destroys the object directly, so the normal crush and burst never run and the clean-up has to
  // come from the removal itself. A count left in matching or gravity would keep the field from
  // ever being calm.
  bird->sceneObject()->Destroy();
  Frames(1);
  EXPECT_TRUE(Ladybird::targetStack().empty());
  EXPECT_EQ(session->matching, 0);
  EXPECT_EQ(session->gravity, 0);
}

TEST_F(Ladybirds, AKindThatNeedsAColourLeftOnAColourlessPieceTakesOne) {
  Build({"oo"});
  // A stone has no colour to hand on, so the bomb that replaces it must get a valid id, 0 to 5, by
  // itself.
  Place("Stone", 0, 0);
  Chip* bomb = fields->AddPowerup(0, 0, "SimpleBomb");
  ASSERT_NE(bomb, nullptr);
  EXPECT_GE(bomb->id, 0);
  EXPECT_LT(bomb->id, 6);
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

TEST_F(Ladybirds, AMixReleasesASwarmThatCarriesThePartnersKind) {
  struct Case {
    const char* partner;
    size_t swarm;
    const char* seed;
  };
  // A plain ladybird partner gives 11 ladybirds that carry nothing; a bomb partner gives 6, each
  // carrying a bomb of that kind.
  for (const Case& c : {Case{"LadybirdBlue", 11, ""}, Case{"SimpleBombBlue", 6, "SimpleBomb"}}) {
    SCOPED_TRACE(c.partner);
    Fill(9, 9, {{4, 4}, {5, 4}});
    Chip* bird = Bomb("LadybirdRed", 4, 4);
    Chip* partner = Bomb(c.partner, 5, 4);
    Ref<SceneObject> o = bird->sceneObject();
    // The partner is hidden before the message is sent, and it is left out of the count below so
    // that only the released swarm is measured.
    partner->HideChip(false);
    ASSERT_TRUE(o->SendMessage("LadybirdsMix", partner, true));
    Frames(2);
    const std::vector<Ladybird*> swarm = Flying(partner);
    ASSERT_EQ(swarm.size(), c.swarm);
    for (Ladybird* b : swarm) {
      EXPECT_EQ(b->seed, c.seed);
      // The pair is red, id 0, and blue, id 2, in both cases.
      EXPECT_TRUE(b->chip->id == 0 || b->chip->id == 2) << "the colour of one of the pair";
    }
    // Gathers each carried bomb while it sits in a slot. They go off before the run ends, so a
    // count taken afterwards would find none; the set keeps a bomb seen on several frames from
    // counting twice.
    std::set<Chip*> seeded;
    RunUntil([&] {
      for (Slot* s : Slot::all().Slots())
        if (Chip* p = s->GetChip(); p && p->chipType == "SimpleBomb") seeded.insert(p);
      return World::current().FindObjectsOfType<Ladybird>().empty() && Calm();
    });
    EXPECT_TRUE(World::current().FindObjectsOfType<Ladybird>().empty()) << "every ladybird has burst";
    EXPECT_EQ(seeded.size(), std::string(c.seed).empty() ? 0u : c.swarm);
    EXPECT_EQ(OnField("SimpleBomb"), 0) << "each carried bomb went off";
    EXPECT_TRUE(Ladybird::targetStack().empty());
    EXPECT_EQ(session->matching, 0);
    // The next case fills a new board, so the old slots and the records of their pieces must be
    // gone first.
    Slot::folder()->Destroy();
    Frames(1);
    watched.clear();
    destroyedAt.clear();
  }
}

class RainbowHearts : public ColourBombField {};

TEST_F(RainbowHearts, ALoneHeartsBranchesNeverHitAPieceTwice) {
  Fill(9, 9, {{4, 4}});
  Chip* chip = Bomb("RainbowHeart", 4, 4);
  RainbowHeart* heart = chip->sceneObject()->GetBehaviour<RainbowHeart>();
  Ref<SceneObject> o = chip->sceneObject();
  const int score = session->score;
  chip->DestroyChip();
  size_t reached = 0;
  RunUntil([&] {
    // The heart can be read only while its object lives, so the last size seen is kept for the
    // checks after it has gone.
    if (o) reached = heart->chips.size();
    return !o && Calm() && Lightnings() == 0;
  });
  EXPECT_FALSE(o);
  // With 31 entries there are 30 hops, which must match 30 destroyed pieces and 90 points.
  const size_t hops = reached - 1;  // the heart itself is the first entry
  EXPECT_GT(hops, 6u);
  EXPECT_LE(hops, 60u) << "six branches of at most ten hops";
  // Every hop scores the piece it leaves and destroys it; a piece hit twice would score twice.
  EXPECT_EQ(Destroyed().size(), hops);
  EXPECT_EQ(session->score - score, 3 * int(hops));
  EXPECT_EQ(session->matching, 0);
}

TEST_F(RainbowHearts, AMixedHeartLeavesThePartnersKindAtTheEndOfEveryBranch) {
  struct Case {
    const char* partner;
    const char* kind;
    bool stays;
  };
  // The last field says whether the pieces left behind remain on the board: cross bombs go off by
  // themselves, hearts and ultra bombs stay.
  for (const Case& c : {Case{"CrossBombGreen", "CrossBomb", false}, Case{"RainbowHeart", "RainbowHeart", true},
                        Case{"UltraColorBomb", "UltraColorBomb", true}}) {
    SCOPED_TRACE(c.partner);
    Fill(9, 9, {{4, 4}, {5, 4}});
    Chip* chip = Bomb("RainbowHeart", 4, 4);
    Chip* partner = Bomb(c.partner, 5, 4);
    Ref<SceneObject> o = chip->sceneObject();
    partner->HideChip(false);
    ASSERT_TRUE(o->SendMessage("RainbowMix", partner, true));
    // Filled during the run because cross bombs are gone by its end. The mixed heart is excluded,
    // as it has the wanted kind itself when the partner is another heart.
    std::set<Chip*> made;
    RunUntil([&] {
      for (Slot* s : Slot::all().Slots())
        if (Chip* p = s->GetChip(); p && p->chipType == c.kind && p != chip) made.insert(p);
      return !o && Calm() && Lightnings() == 0;
    });
    EXPECT_FALSE(o);
    EXPECT_GE(made.size(), 1u);
    EXPECT_LE(made.size(), 6u) << "one at the end of each branch";
    // A branch may end on a bomb another branch left, and replace it.
    if (c.stays) {
      EXPECT_GE(OnField(c.kind), 1);
    } else {
      EXPECT_EQ(OnField(c.kind), 0) << "each went off";
    }
    EXPECT_EQ(session->matching, 0);
    Slot::folder()->Destroy();
    Frames(1);
    watched.clear();
    destroyedAt.clear();
  }
}

TEST_F(RainbowHearts, AHeartWithNoNeighboursStillFinishesAndGoes) {
  // The gap in the middle leaves the heart without a neighbour; the red chip two cells away must
  // not be reached.
  Build({"o-o"});
  Place("SimpleChipRed", 2, 0);
  Chip* chip = Bomb("RainbowHeart", 0, 0);
  Ref<SceneObject> o = chip->sceneObject();
  // The heart is its own partner here, so the kind to leave is RainbowHeart and any piece wrongly
  // left would be counted below.
  ASSERT_TRUE(o->SendMessage("RainbowMix", chip, true));
  RunUntil([&] { return !o && Calm(); });
  EXPECT_FALSE(o);
  EXPECT_EQ(OnField("RainbowHeart"), 0) << "a branch that never left the heart leaves nothing";
  EXPECT_EQ(session->matching, 0);
}

class Lightnings : public ColourBombField {};

TEST_F(Lightnings, ALightningIsAJaggedLineThatFollowsItsEndsAndFadesWhenOneGoes) {
  Build({"oooo"});
  Chip* from = Place("SimpleChipRed", 0, 0);
  Ref<Chip> to = Place("SimpleChipBlue", 3, 0);
  // Zero bends gives the plain two-point line; three give five points, with the ends at indexes 0
  // and 4.
  for (int bend : {0, 3}) {
    SCOPED_TRACE(bend);
    Ref<Lightning> l = Lightning::CreateLightning(bend, from->sceneObject(), to->sceneObject(), Color::White());
    ASSERT_TRUE(l);
    Frames(1);
    LineRenderer* line = l->sceneObject()->GetBehaviour<LineRenderer>();
    ASSERT_EQ(line->positionCount(), bend + 2);
    const Vec2 a = from->sceneObject()->position();
    const Vec2 b = to->sceneObject()->position();
    EXPECT_EQ(line->GetPosition(0), a);
    EXPECT_EQ(line->GetPosition(bend + 1), b);
    const float length = Vec2::Distance(a, b);
    // A copy, because the line's own points change as the lightning is redrawn.
    std::vector<Vec2> first(line->positions());
    bool moved = false;
    for (int frame = 0; frame < 12; ++frame) {
      for (int i = 1; i <= bend; ++i) {
        // The bends' rest places divide the line evenly: with three bends, the first lies a
        // quarter of the way along. Each may stray by a tenth of the length on either axis, plus a
        // little for rounding.
        const Vec2 straight = a + (b - a) * (float(i) / float(bend + 1));
        EXPECT_LE(std::fabs(line->GetPosition(i).x - straight.x), 0.1f * length + 1e-4f);
        EXPECT_LE(std::fabs(line->GetPosition(i).y - straight.y), 0.1f * length + 1e-4f);
      }
      // One changed frame out of the twelve is enough, so the test does not depend on how often
      // the bends move.
      moved |= line->positions() != first;
      Frames(1);
    }
    EXPECT_EQ(moved, bend > 0) << "the bends crackle; a straight line stays straight";
    l->Remove();
    RunUntil([&] { return !l; }, 2);
    EXPECT_FALSE(l) << "it fades out and goes";
  }
  Ref<Lightning> l = Lightning::CreateLightning(2, from->sceneObject(), to->sceneObject(), Color::White());
  Frames(1);
  // Remove() is not called this time; losing an end must be enough to start the fade.
  to->sceneObject()->Destroy();
  RunUntil([&] { return !l; }, 2);
  EXPECT_FALSE(l) << "a lightning whose end has gone fades by itself";
}

}  // namespace
}  // namespace piece_test
