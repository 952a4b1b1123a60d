// Blocks, weed, branches and jelly as the field builder lays them out, and how each takes its hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/block.hpp"
#include "board/branch.hpp"
#include "board/jelly.hpp"
#include "board/slot_gravity.hpp"
#include "board/weed.hpp"
#include "platform/audio.hpp"
#include "platform/sprite_renderer.hpp"
#include "presentation/audio_assistant.hpp"
#include "tests/board/board_scene.hpp"
#include "tests/support/test_sounds.hpp"

namespace {

using board_test::BoardScene;

// Codes in the profile's block layer: 4 lays weed and 5 a branch, while the smaller codes used
// here give a plain block that many layers.
constexpr int kWeed = 4;
constexpr int kBranch = 5;

// Builds small fields with chosen obstacles and reads back their state, picture and sounds. Hits
// go through the field assistant, and tests move the session's event count on by hand.
class Obstacles : public BoardScene {
 protected:
  void SetUp() override {
    BoardScene::SetUp();
    // The spelling "JellyrHit" matters, because the jelly test looks up that exact name.
    test_support::TestAudio({"BlockHit", "BlockCrush", "WeedCrush", "WeedCreate", "JellyrHit", "JellyCrush"});
  }
  // Whether `sound` has played since the last Hush().
  static bool Played(const std::string& sound) {
    const std::vector<std::string>& b = AudioAssistant::mixBuffer();
    return std::find(b.begin(), b.end(), sound) != b.end();
  }
  // Call this before expecting a sound to be absent, since a name left by an earlier hit would
  // still be found.
  static void Hush() { AudioAssistant::mixBuffer().clear(); }

  // A w x h field of random chips with the given obstacle codes, as (x, y) from the bottom.
  struct Cell {
    int x, y, code;
  };
  void BuildWith(int w, int h, const std::vector<Cell>& blocks, const std::vector<Cell>& jellies = {},
                 FieldTarget target = FieldTarget::Block) {
    auto p = Profile(w, h);
    p->target = target;
    // Cells count rows from the bottom but the profile counts from the top, so y is flipped: with
    // h = 2, y = 0 goes to row 1 and y = 1 to row 0.
    for (const Cell& c : blocks) p->SetBlock(c.x, h - 1 - c.y, c.code);
    for (const Cell& c : jellies) p->SetJelly(c.x, h - 1 - c.y, c.code);
    Build(p);  // the obstacles are born in the session's current event
  }
  static Slot* At(int x, int y) { return Slot::GetSlot(x, y); }
  template <class T>
  static T* ObstacleAt(int x, int y) {
    // Null means either an empty slot or an obstacle of another type. The slot itself must exist,
    // as it is dereferenced unchecked.
    return dynamic_cast<T*>(At(x, y)->GetBlock());
  }
  static std::string Picture(const Behaviour* b) {
    const SpriteRenderer* r = b->sceneObject()->GetBehaviourInChildren<SpriteRenderer>();
    return r ? r->sprite : "";
  }
  // Obstacles take one unforced hit per event and none in the event of their birth, so tests call
  // this before a hit that should count.
  void NextEvent() { session->eventCount += 1; }
};

TEST_F(Obstacles, TheBuildPlacesEachObstacleInItsSlotAndKeepsChipsOutOfBlocksAndWeed) {
  BuildWith(4, 1, {{0, 0, 3}, {1, 0, kWeed}, {2, 0, kBranch}});
  Block* block = ObstacleAt<Block>(0, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->sceneObject()->name(), "Block_0x0");
  EXPECT_EQ(block->level, 3);
  EXPECT_EQ(Picture(block), "block_3.svg");
  ASSERT_NE(ObstacleAt<Weed>(1, 0), nullptr);
  EXPECT_EQ(ObstacleAt<Weed>(1, 0)->sceneObject()->name(), "Weed_1x0");
  Branch* branch = ObstacleAt<Branch>(2, 0);
  ASSERT_NE(branch, nullptr);
  EXPECT_EQ(branch->sceneObject()->name(), "Branch_2x0");
  EXPECT_EQ(branch->slot.get(), At(2, 0));
  // A branch blocks gravity in its slot just as blocks and weed do, although it lets the slot hold
  // a chip.
  for (int x = 0; x < 3; ++x) EXPECT_FALSE(At(x, 0)->gravity) << x;
  EXPECT_TRUE(At(3, 0)->gravity);
  EXPECT_FALSE(At(2, 0)->slotGravity->enabled()) << "the branch holds its chip";
  // Gives the chips time to arrive, so a -1 afterwards means the slot is kept empty and not merely
  // waiting.
  Step(120);
  EXPECT_EQ(ChipAt(0, 0), -1);
  EXPECT_EQ(ChipAt(1, 0), -1);
  EXPECT_GE(ChipAt(2, 0), 0) << "a branch covers a chip";
  EXPECT_GE(ChipAt(3, 0), 0);
  EXPECT_EQ(Weed::all().size(), 1u);
}

TEST_F(Obstacles, ABlockLosesALayerPerEventAndBreaksWithTheLast) {
  BuildWith(3, 1, {{1, 0, 3}});
  Block* block = ObstacleAt<Block>(1, 0);
  ASSERT_NE(block, nullptr);
  // A Ref turns false when its object is destroyed, so it can still be tested at the end, when the
  // raw block pointer no longer may be used.
  Ref<SceneObject> object = block->sceneObject();
  const std::vector<std::string> pictures = {"block_2.svg", "block_1.svg"};
  for (int left = 2; left >= 1; --left) {
    Hush();
    NextEvent();
    fa->BlockCrush(1, 0, false, false);
    EXPECT_EQ(block->level, left);
    EXPECT_EQ(fa->field->blocks(1, 0), left);
    // The pictures are listed in the order they appear: left = 2 reads entry 0, left = 1 reads
    // entry 1.
    EXPECT_EQ(Picture(block), pictures[size_t(2 - left)]);
    EXPECT_EQ(session->score, 0) << "a layer that goes scores nothing";
    EXPECT_TRUE(Played("BlockHit"));
  }
  Hush();
  NextEvent();
  fa->BlockCrush(1, 0, false, false);
  // The last hit clears the grid, the slot and the gravity lock at once, while the block's object
  // lives on until its removal has played.
  EXPECT_EQ(fa->field->blocks(1, 0), 0);
  EXPECT_EQ(At(1, 0)->GetBlock(), nullptr) << "the slot is free at once";
  EXPECT_TRUE(At(1, 0)->gravity);
  EXPECT_EQ(session->score, 10);
  EXPECT_TRUE(block->destroying);
  EXPECT_TRUE(Played("BlockCrush"));
  EXPECT_FALSE(Played("BlockHit")) << "the last layer breaks rather than knocks";
  NextEvent();
  // A new event and force would each get past the once-per-event rule, so that rule is not what
  // keeps the score at 10.
  fa->BlockCrush(1, 0, false, true);
  EXPECT_EQ(session->score, 10) << "a block on its way out takes no more hits";
  Step(60);
  EXPECT_FALSE(object) << "the removal ends with the block's object";
}

TEST_F(Obstacles, AnObstacleCountsOneHitPerEventUnlessForced) {
  struct Case {
    const char* what;
    bool force;
    bool newEvent;  // the hits come after the event the block was born in
    int levelLeft;
  };
  // From three layers, two unforced hits in a new event remove one, two forced hits remove two,
  // and unforced hits in the birth event remove none.
  const std::vector<Case> cases = {
      {"two hits in one event", false, true, 2},
      {"two forced hits in one event", true, true, 1},
      {"hits in the event of its birth", false, false, 3},
      {"forced hits in the event of its birth", true, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rebuilding gives each case a fresh three-layer block, born in the event that is current at
    // that moment.
    BuildWith(3, 1, {{1, 0, 3}});
    if (c.newEvent) NextEvent();
    fa->BlockCrush(1, 0, false, c.force);
    fa->BlockCrush(1, 0, false, c.force);
    ASSERT_NE(ObstacleAt<Block>(1, 0), nullptr);
    EXPECT_EQ(ObstacleAt<Block>(1, 0)->level, c.levelLeft);
  }
}

TEST_F(Obstacles, AHitBesideACellReachesBlocksAndWeedButNotBranches) {
  // x:  0 block, 1 the hit cell, 2 weed; above the hit cell a branch.
  BuildWith(3, 2, {{0, 0, 2}, {2, 0, kWeed}, {1, 1, kBranch}});
  Weed* weed = ObstacleAt<Weed>(2, 0);
  Ref<Branch> branch = ObstacleAt<Branch>(1, 1);
  NextEvent();
  // The third argument extends the hit to the neighbouring cells. The branch at (1, 1) is a
  // neighbour too and must be spared.
  fa->BlockCrush(1, 0, true, false);
  EXPECT_EQ(ObstacleAt<Block>(0, 0)->level, 1);
  EXPECT_TRUE(weed->destroying);
  EXPECT_EQ(session->score, 10) << "the weed scores, the block's layer does not";
  ASSERT_TRUE(branch);
  EXPECT_FALSE(branch->destroying);
  EXPECT_EQ(At(1, 1)->GetBlock(), branch.get());

  NextEvent();
  // A branch breaks only when its own cell is hit. The slot is freed immediately, but the chip's
  // gravity is switched on again only by the next step.
  fa->BlockCrush(1, 1, false, false);
  EXPECT_EQ(At(1, 1)->GetBlock(), nullptr);
  EXPECT_TRUE(At(1, 1)->gravity);
  EXPECT_EQ(session->score, 20);
  // A broken block's grid entry becomes 0, but a branch's stays at 5, so the grid cannot tell
  // whether a branch still stands. Ask the slot instead.
  EXPECT_EQ(fa->field->blocks(1, 1), kBranch) << "branches leave the grid as built";
  Step(1);
  EXPECT_FALSE(branch);
  EXPECT_TRUE(At(1, 1)->slotGravity->enabled()) << "the freed chip may fall again";
  EXPECT_GE(ChipAt(1, 1), 0) << "breaking the branch leaves its chip";
}

TEST_F(Obstacles, WeedLeavesItsSlotOnlyOnceItsRemovalHasPlayed) {
  BuildWith(2, 1, {{0, 0, kWeed}});
  // A recognisable number: lastWeedCrush must take the swap event, not the event count that
  // governs hits.
  session->swapEvent = 7;
  NextEvent();
  fa->BlockCrush(0, 0, false, false);
  EXPECT_EQ(Weed::lastWeedCrush(), 7);
  EXPECT_TRUE(Played("WeedCrush"));
  // Unlike a block, weed holds its slot and keeps gravity off until the removal ends, so nothing
  // can fall in meanwhile.
  EXPECT_NE(At(0, 0)->GetBlock(), nullptr) << "the weed still blocks while it shrivels";
  EXPECT_FALSE(At(0, 0)->gravity);
  Step(60);
  EXPECT_EQ(At(0, 0)->GetBlock(), nullptr);
  EXPECT_TRUE(At(0, 0)->gravity);
  EXPECT_TRUE(Weed::all().empty());
}

TEST_F(Obstacles, WeedGrowsIntoFreeNeighboursAndKeepsTheSeedItCouldNotUse) {
  // x: 0 weed, 1 a chip, 2 a block; only cell 1 can be overgrown.
  BuildWith(3, 1, {{0, 0, kWeed}, {2, 0, 2}});
  // Weed grows over a chip here, so cell 1 must have received one first.
  Step(120);
  Ref<Chip> chip = At(1, 0)->GetChip();
  ASSERT_TRUE(chip);
  // Two seeds meet one usable cell: growing there spends one and the other is kept for a later
  // call.
  Weed::seed() = 2;
  Weed::Grow();
  EXPECT_EQ(Weed::seed(), 1);
  EXPECT_TRUE(Played("WeedCreate"));
  Weed* grown = ObstacleAt<Weed>(1, 0);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(grown->sceneObject()->name(), "New_Weed");
  EXPECT_EQ(grown->slot.get(), At(1, 0));
  EXPECT_EQ(grown->sceneObject()->parent(), At(1, 0)->sceneObject());
  EXPECT_FALSE(At(1, 0)->gravity);
  EXPECT_TRUE(chip->destroying) << "the chip is hidden under the weed";
  EXPECT_EQ(Weed::all().size(), 2u);
  EXPECT_EQ(fa->field->blocks(1, 0), 0) << "grown weed is not written into the grid";

  // Growth counts as birth, so the new weed is immune to unforced hits until the next event, while
  // force gets through.
  fa->BlockCrush(1, 0, false, false);
  EXPECT_FALSE(grown->destroying) << "weed grown in this event ignores an unforced hit";
  fa->BlockCrush(1, 0, false, true);
  EXPECT_TRUE(grown->destroying);

  // The crushed weed still occupies cell 1 while its removal plays, and cell 2 holds a block, so
  // no seed is spent.
  Weed::Grow();
  EXPECT_EQ(Weed::seed(), 1) << "nothing is left to grow into";
}

TEST_F(Obstacles, ASlotBesideTwoWeedsIsOvergrownOnce) {
  BuildWith(3, 1, {{0, 0, kWeed}, {2, 0, kWeed}});
  Step(120);
  // Cell 1 is a neighbour of both weeds and so is listed twice. With two seeds, leaving the second
  // listing in place would plant two weeds in one slot.
  Weed::seed() = 2;
  Weed::Grow();
  EXPECT_NE(ObstacleAt<Weed>(1, 0), nullptr);
  EXPECT_EQ(Weed::all().size(), 3u) << "both listings of the slot went with the first choice";
  // Counting the objects in the world backs up the registry: two built plus one grown makes 3, and
  // a double planting would make 4.
  EXPECT_EQ(world.FindObjectsOfType<Weed>().size(), 3u);
  EXPECT_EQ(Weed::seed(), 1);
}

TEST_F(Obstacles, SugarIsNeverOvergrown) {
  BuildWith(2, 1, {{0, 0, kWeed}});
  Step(120);
  Chip* sugar = At(1, 0)->GetChip();
  ASSERT_NE(sugar, nullptr);
  // The chip type alone marks a chip as sugar, so relabelling an ordinary one is enough. It sits
  // on the only neighbouring cell, which leaves the seed unspent.
  sugar->chipType = "SugarChip";
  Weed::seed() = 1;
  Weed::Grow();
  EXPECT_EQ(At(1, 0)->GetBlock(), nullptr);
  EXPECT_FALSE(sugar->destroying);
  EXPECT_EQ(Weed::seed(), 1);
}

TEST_F(Obstacles, JellyLosesALayerPerHitAndThenGoes) {
  BuildWith(3, 1, {}, {{0, 0, 2}, {1, 0, 1}}, FieldTarget::Jelly);
  Jelly* thick = At(0, 0)->GetJelly();
  Jelly* thin = At(1, 0)->GetJelly();
  ASSERT_NE(thick, nullptr);
  ASSERT_NE(thin, nullptr);
  EXPECT_EQ(thick->sceneObject()->name(), "Jelly_0x0");
  EXPECT_EQ(thick->level, 2);
  EXPECT_EQ(thin->level, 1);
  EXPECT_TRUE(At(0, 0)->gravity) << "chips move freely over jelly";
  Step(2);
  EXPECT_EQ(Picture(thick), "jelly_2.svg");
  EXPECT_NE(Jelly::main().get(), nullptr) << "one jelly runs the potentials";
  EXPECT_EQ(Jelly::GetPotention(At(0, 0)), 100);
  EXPECT_EQ(Jelly::GetPotention(At(2, 0)), 0);

  // Jelly has no once-per-event rule: the event count never moves in this test, yet each hit
  // counts, even in the event of its birth.
  fa->JellyCrush(0, 0);
  EXPECT_EQ(thick->level, 1);
  EXPECT_EQ(Picture(thick), "jelly_1.svg");
  EXPECT_FALSE(thick->destroying);
  EXPECT_TRUE(Played("JellyrHit"));
  EXPECT_FALSE(Played("JellyCrush"));
  // Lowered by hand so that the check below shows the final hit raising it again.
  Jelly::need_to_update_potentials() = false;
  Hush();
  fa->JellyCrush(0, 0);
  EXPECT_TRUE(thick->destroying);
  EXPECT_TRUE(Jelly::need_to_update_potentials());
  EXPECT_TRUE(Played("JellyCrush"));
  fa->JellyCrush(0, 0);
  // The final hit marks the jelly as destroying and leaves its level at 1, so level never reaches
  // 0 and cannot be used to detect removal.
  EXPECT_EQ(thick->level, 1) << "a jelly on its way out takes no more hits";
  fa->JellyCrush(2, 0);  // no jelly there: nothing happens
  EXPECT_EQ(session->score, 0) << "jelly scores nothing itself";

  Ref<SceneObject> object = thick->sceneObject();
  Step(60);
  EXPECT_FALSE(object);
  EXPECT_EQ(At(0, 0)->GetJelly(), nullptr);
  EXPECT_EQ(At(1, 0)->GetJelly(), thin);
}

TEST_F(Obstacles, JellyIsLaidOnlyOnJellyLevels) {
  // The profile does contain jelly at (0, 0), but with a Block target the builder lays none and
  // the field's own jelly grid stays 0 too.
  BuildWith(2, 1, {}, {{0, 0, 1}}, FieldTarget::Block);
  EXPECT_EQ(At(0, 0)->GetJelly(), nullptr);
  EXPECT_TRUE(world.FindObjectsOfType<Jelly>().empty());
  EXPECT_EQ(fa->field->jellies(0, 0), 0);
}

TEST_F(Obstacles, PotentialsFollowTheJellyOnceTheFieldIsCalm) {
  BuildWith(4, 1, {}, {{0, 0, 1}, {3, 0, 1}}, FieldTarget::Jelly);
  // The recalculation is requested through the flag and happens during the steps, once the session
  // is playing and the chips have settled.
  session->isPlaying = true;
  Jelly::need_to_update_potentials() = true;
  Step(120);
  EXPECT_FALSE(Jelly::need_to_update_potentials());
  // Taken by reference, so the lookup after the second run of steps sees the recalculated values.
  std::unordered_map<Ref<Slot>, int>& p = Jelly::jelly_potentials();
  EXPECT_EQ(p[At(0, 0)], 1000);
  // Neighbouring slots are 0.7 apart and the nearest jelly decides: the one at x = 3 is 1.4 away
  // and would give only ceil(7.6) = 8.
  EXPECT_EQ(p[At(1, 0)], 9);  // ceil(9 - 0.7)
  fa->JellyCrush(3, 0);
  Step(60);
  // Only the jelly at x = 0 is left, three slots away: ceil(9 - 2.1) = 7. A stale map would still
  // give this slot the 1000 of a jelly cell.
  EXPECT_EQ(p[At(3, 0)], 7) << "the removed jelly pulls no more; the other is 2.1 away";
}

}  // namespace
