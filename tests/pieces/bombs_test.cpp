// Simple and cross bombs: blasts, waves, the birth guard, danger lists and the mix operations, on a field of
// simple chips with virtual time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/branch.hpp"
#include "pieces/cross_bomb.hpp"
#include "pieces/simple_bomb.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "tests/pieces/piece_field.hpp"
#include "tests/support/test_sounds.hpp"

namespace piece_test {
namespace {

using At = std::pair<int, int>;
using Cells = std::set<At>;

// Fine enough to read a wave's 0.02 s steps.
constexpr double kFine = 0.001;

// Fixture for the bomb tests. A test builds a field with Fill, places its bombs in the cells left
// out, sets one off and steps virtual time through RunUntil, which records when each watched chip
// begins to go. The recorded cells are then compared with a set built by Where from the expected
// pattern. Tests that loop over cases call Clear first, so one case's field and times don't leak
// into the next.
class Bombs : public PieceField {
 protected:
  void SetUp() override {
    PieceField::SetUp();
    test_support::AddTestSounds(AudioAssistant::main(),
                                {"CreateBomb", "BombCrush", "CreateCrossBomb", "CrossBombCrush"});
  }

  // A w x h field of resting simple chips, leaving out `bombs`, where bombs are placed afterwards.
  void Fill(int w, int h, const Cells& bombs = {}) {
    Build(std::vector<std::string>(size_t(h), std::string(size_t(w), 'o')));
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (!bombs.count({x, y})) {
          // Neighbours along x differ by 1 and along y by 2 modulo 6, so no two chips sharing an
          // edge have the same colour: (0,0) gets 0, (1,0) gets 1 and (0,1) gets 2. The field
          // therefore starts without any line of equal chips.
          Chip* c = Place(std::string("SimpleChip") + Chip::chipTypes()[size_t((x + 2 * y) % 6)], x, y);
          watched[{x, y}] = c;
        }
    Frames(2);  // at rest
  }
  // Removes the field of the last case.
  void Clear() {
    // Cases call this before their first Fill too, so the folder may not exist yet.
    if (SceneObject* folder = Slot::folder().get()) folder->Destroy();
    Slot::all().Clear();
    // Destruction is carried out at the end of a frame, so the old objects are still there until
    // this one has run.
    Frames(1);
    watched.clear();
    destroyedAt.clear();
  }
  // A bomb template at (x, y) that may go off at once: the session has moved past the event of its birth.
  template <class Kind>
  Kind* Bomb(const std::string& key, int x, int y) {
    // Kind may also be the common base IBomb, when one test handles both kinds of bomb.
    Kind* bomb = Place(key, x, y)->sceneObject()->GetBehaviour<Kind>();
    session->EventCounter();
    return bomb;
  }

  // Steps `dt` frames until `done` holds (at most `seconds`), noting when each watched chip began to go.
  template <class F>
  double RunUntil(F done, double dt = kFine, double seconds = 5) {
    double t = 0;
    // The condition is tested before stepping, so the result is 0 if it already holds. Running out
    // of time is not reported as a failure: the caller has to check the state it waited for.
    while (t < seconds && !done()) {
      world.Step(dt);
      t += dt;
      // Noted after the step, so a recorded time can be late by up to one `dt`. Tests that check
      // timing use kFine for this reason.
      Note(t);
    }
    return t;
  }
  void Run(double seconds, double dt = kFine) {
    RunUntil([] { return false; }, dt, seconds);
  }
  void Note(double t) {
    // A chip counts as gone when its `destroying` flag is set or its Ref has become empty, since a
    // coarse step may miss the flag. Only the first sighting is kept, or later steps would
    // overwrite the time.
    for (auto& [cell, chip] : watched)
      if (!destroyedAt.count(cell) && (!chip || chip->destroying)) destroyedAt[cell] = t;
  }
  // Only as fresh as the last Note: frames stepped with Frames are not recorded until the next
  // RunUntil or Run.
  Cells Destroyed() const {
    Cells cells;
    for (const auto& [cell, t] : destroyedAt) cells.insert(cell);
    return cells;
  }
  // Every cell of the w x h field for which `in` holds, apart from (sx, sy).
  template <class F>
  static Cells Where(int w, int h, int sx, int sy, F in) {
    Cells cells;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if ((x != sx || y != sy) && in(x - sx, y - sy)) cells.insert({x, y});
    return cells;
  }

  // The slot is not checked for null, so (x, y) must be a cell of the field.
  static Chip* ChipAt(int x, int y) { return Slot::GetSlot(x, y)->GetChip(); }

  // Held as Ref, so an entry turns empty when its chip is destroyed and can still be tested
  // afterwards.
  std::map<At, Ref<Chip>> watched;
  // Seconds since the start of the RunUntil call that noticed the chip; each call starts again
  // from 0.
  std::map<At, double> destroyedAt;
  Log::Capture log;
};

TEST_F(Bombs, TemplatesCarryTheirKindColourAndParts) {
  Build({"oooooo", "oooooo"});
  // The index in chipTypes must equal the id of the piece made from that colour's template. Simple
  // bombs go in row 0 and cross bombs in row 1, which gives the 12 bombs counted below.
  for (int id = 0; id < 6; ++id) {
    const std::string colour = Chip::chipTypes()[size_t(id)];
    Chip* simple = Place("SimpleBomb" + colour, id, 0);
    EXPECT_EQ(simple->id, id);
    EXPECT_EQ(simple->powerId, 1);
    EXPECT_EQ(simple->chipType, "SimpleBomb");
    EXPECT_NE(simple->anim->GetClip("SimpleBump"), nullptr);
    Chip* cross = Place("CrossBomb" + colour, id, 1);
    EXPECT_EQ(cross->id, id);
    EXPECT_EQ(cross->powerId, 2);
    EXPECT_EQ(cross->chipType, "CrossBomb");
    EXPECT_NE(cross->anim->GetClip("CrossBump"), nullptr);
    for (const char* side : {"SideLeft", "SideRight", "SideTop", "SideBottom"})
      EXPECT_NE(cross->sceneObject()->FindChild(side), nullptr) << side;
  }
  EXPECT_TRUE(Played("CreateBomb"));
  EXPECT_TRUE(Played("CreateCrossBomb"));
  EXPECT_EQ(world.FindObjectsOfType<IBomb>().size(), 12u) << "every bomb is found through the common base";
  for (const char* key : {"SimpleMixEffect", "CrossMixEffect", "SimpleCrossMixEffect"})
    EXPECT_NE(content->GetItem(key)->GetBehaviour<Animation>(), nullptr) << key;
  SceneObject* lanes = content->GetItem("SimpleCrossMixEffect");
  for (const char* wave : {"WaveLeft", "WaveRight", "WaveTop", "WaveBottom"})
    EXPECT_NE(lanes->FindChild(wave), nullptr) << wave;
}

TEST_F(Bombs, ASimpleBombClearsTheNeighboursThatExist) {
  struct Case {
    int x, y;
    size_t destroyed;
  };
  // One bomb inside the field with 8 neighbours, one in a corner with 3 and one on an edge with 5.
  for (const Case& c : {Case{2, 2, 8}, Case{0, 0, 3}, Case{4, 2, 5}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    Clear();
    Fill(5, 5, {{c.x, c.y}});
    SimpleBomb* bomb = Bomb<SimpleBomb>("SimpleBombRed", c.x, c.y);
    // Kept as a Ref because `bomb` is a plain pointer and can't be used once the object has gone.
    Ref<SceneObject> o = bomb->sceneObject();
    // The session outlives each case's field, so only the gain is compared.
    const int score = session->score;
    bomb->chip->DestroyChip();
    // The bomb counts as matching within the DestroyChip call itself, before any frame has run.
    EXPECT_EQ(session->matching, 1);
    RunUntil([&] { return !o; }, kFrame);
    EXPECT_FALSE(o) << "the bomb goes once its clip has played";
    const Cells expected = Where(5, 5, c.x, c.y, [](int dx, int dy) { return std::abs(dx) <= 1 && std::abs(dy) <= 1; });
    EXPECT_EQ(Destroyed(), expected);
    EXPECT_EQ(expected.size(), c.destroyed);
    // Three points for each neighbour and nothing for the bomb itself: 24 inside, 9 in the corner,
    // 15 on the edge.
    EXPECT_EQ(session->score - score, int(3 * c.destroyed)) << "each crushed chip earns its share";
    EXPECT_TRUE(Played("BombCrush"));
    // The crushed neighbours may outlast the bomb, so the counter is read only once the field is
    // calm.
    RunUntil([&] { return Calm(); }, kFrame);
    EXPECT_EQ(session->matching, 0);
    EXPECT_FALSE(log.Contains(LogLevel::Error, "")) << "missing neighbours are no error";
  }
}

TEST_F(Bombs, ACrossWaveCrushesItsRowAndColumnOneCellPerStepAndEndsWhenAllWavesLeaveTheField) {
  for (At at : {At{4, 4}, At{1, 4}, At{0, 0}, At{8, 2}}) {
    const auto [sx, sy] = at;
    SCOPED_TRACE(std::to_string(sx) + "," + std::to_string(sy));
    Clear();
    Fill(9, 9, {at});
    Ref<CrossBomb> bomb = Bomb<CrossBomb>("CrossBombBlue", sx, sy);
    bomb->chip->DestroyChip();
    for (const auto& [cell, chip] : watched)
      EXPECT_EQ(chip->can_move, cell.first != sx && cell.second != sy) << "the whole path is held at once";
    const double end = RunUntil([&] { return !bomb->matching(); });
    EXPECT_EQ(Destroyed(), Where(9, 9, sx, sy, [](int dx, int dy) { return dx == 0 || dy == 0; }));
    for (const auto& [cell, t] : destroyedAt) {
      // On the path one of the two offsets is 0, so the sum is the number of steps to the cell.
      const int d = std::abs(cell.first - sx) + std::abs(cell.second - sy);
      // Each step may overshoot by up to a frame, so the tolerance grows with distance: a cell 4
      // away goes at 0.08 s, give or take 0.006 s.
      EXPECT_NEAR(t, 0.02 * d, kFine * (d + 2)) << "cell " << cell.first << "," << cell.second;
    }
    // The step after the last cell finds every wave outside, then the bomb lingers 0.1 s.
    const int reach = std::max({sx, 8 - sx, sy, 8 - sy});
    // From (4,4) the reach is 4, so the end comes at 0.02 * 5 + 0.1 = 0.2 s; from the corner (0,0)
    // it is 8, giving 0.28 s.
    EXPECT_NEAR(end, 0.02 * (reach + 1) + 0.1, kFine * (reach + 4));
    RunUntil([&] { return !bomb && Calm(); });
    EXPECT_FALSE(bomb);
    EXPECT_EQ(session->matching, 0);
  }
}

TEST_F(Bombs, ARowOnlyCrossBombLosesItsColumnArrowsAndLeavesTheColumn) {
  Fill(9, 9, {{4, 4}});
  CrossBomb* bomb = Bomb<CrossBomb>("CrossBombGreen", 4, 4);
  Ref<SceneObject> o = bomb->sceneObject();
  // Set before the bomb goes off, so that both the arrows and the waves follow it.
  bomb->sides = {Side::Left, Side::Right};
  bomb->chip->DestroyChip();
  // The unwanted arrows are still found until the frame in which they are destroyed has ended.
  Frames(1);
  EXPECT_EQ(o->FindChild("SideTop"), nullptr);
  EXPECT_EQ(o->FindChild("SideBottom"), nullptr);
  EXPECT_NE(o->FindChild("SideLeft"), nullptr);
  EXPECT_NE(o->FindChild("SideRight"), nullptr);
  RunUntil([&] { return !o && Calm(); });
  EXPECT_EQ(Destroyed(), Where(9, 9, 4, 4, [](int, int dy) { return dy == 0; }));
  EXPECT_EQ(session->matching, 0);
}

TEST_F(Bombs, ChipsOnTheWavesPathStayWhereTheyAreUntilItReachesThem) {
  Build({"ooooooo", "ooooooo"});
  Ref<Chip> onPath = Place("SimpleChipRed", 6, 0, {0, 0.6f});  // still dropping into its cell
  Ref<Chip> offPath = Place("SimpleChipRed", 6, 1, {0, 0.6f});
  const Vec2 offStart = offPath->sceneObject()->position();
  CrossBomb* bomb = Bomb<CrossBomb>("CrossBombRed", 0, 0);
  bomb->sides = {Side::Right};
  bomb->chip->DestroyChip();
  // Read after DestroyChip, which holds the chip, and before any frame could move it.
  const Vec2 held = onPath->sceneObject()->position();
  // The wave needs 6 steps of 0.02 s to reach the far cell.
  Run(0.1);
  ASSERT_TRUE(onPath);
  EXPECT_FALSE(onPath->destroying);
  EXPECT_EQ(onPath->sceneObject()->position(), held);
  EXPECT_LT(offPath->sceneObject()->position().y, offStart.y - 0.05f) << "a chip off the path falls meanwhile";
  // This brings the total to 0.13 s, just past the sixth step at 0.12 s. The cells in between are
  // empty, so the wave also has to cross cells without chips.
  Run(0.03);
  EXPECT_TRUE(!onPath || onPath->destroying);
  EXPECT_EQ(offPath->can_move, true);
}

TEST_F(Bombs, ABombNeverGoesOffInTheEventOfItsBirth) {
  for (const char* key : {"SimpleBombYellow", "CrossBombYellow"}) {
    SCOPED_TRACE(key);
    Clear();
    Fill(5, 5, {{2, 2}});
    // Placed directly instead of through Bomb, which would move the event count on and lift the
    // guard under test.
    Chip* bomb = Place(key, 2, 2);
    bomb->DestroyChip();
    Run(0.5, kFrame);
    EXPECT_TRUE(Destroyed().empty());
    EXPECT_FALSE(bomb->destroying);
    EXPECT_EQ(Slot::GetSlot(2, 2)->GetChip(), bomb) << "it stays in its cell";
    EXPECT_EQ(session->matching, 0);

    // The same bomb is used again, so the refused call must not have left it spent or stuck.
    session->EventCounter();
    bomb->DestroyChip();
    Run(0.5, kFrame);
    EXPECT_FALSE(Destroyed().empty()) << "once the count has moved on, it goes off";
  }
}

TEST_F(Bombs, AWaveLetsAFreshBombItCouldNotTakeFallAgain) {
  Fill(7, 1, {{0, 0}, {4, 0}});
  Ref<CrossBomb> wave = Bomb<CrossBomb>("CrossBombRed", 0, 0);
  // It has to come after the wave's bomb: Bomb moves the event count on, so in the other order
  // this one would be ready to go off.
  Chip* fresh = Place("SimpleBombBlue", 4, 0);  // born in the current event
  wave->chip->DestroyChip();
  EXPECT_FALSE(fresh->can_move);
  RunUntil([&] { return !wave || !wave->matching(); });
  EXPECT_FALSE(fresh->destroying);
  EXPECT_TRUE(fresh->can_move) << "held for ever, it would hang over any gap below it";
  // Cells 5 and 6 show that the wave goes on past the bomb it couldn't take. Cells 0 and 4 hold
  // the bombs, which are not watched.
  EXPECT_EQ(Destroyed(), (Cells{{1, 0}, {2, 0}, {3, 0}, {5, 0}, {6, 0}}));
}

TEST_F(Bombs, DangerListsFollowEachBombsPattern) {
  // Colours: (x + 2y) % 6, so row 2 holds ids 4 5 0 1 2; the cross bomb is red (0) at (2, 2).
  Fill(5, 5, {{2, 2}, {0, 0}, {1, 0}});
  Chip* cross = Bomb<CrossBomb>("CrossBombRed", 2, 2)->chip.get();
  Chip* a = Bomb<SimpleBomb>("SimpleBombRed", 0, 0)->chip.get();
  Bomb<SimpleBomb>("SimpleBombRed", 1, 0);

  std::vector<Chip*> stack;
  // The stack also serves as the record of pieces already listed; without that, two neighbouring
  // bombs would keep adding each other.
  a->GetDangeredChips(stack);
  // a, then b (its neighbour) with b's own ring, which takes in a's ring too.
  Cells cells;
  for (Chip* c : stack) cells.insert({c->parentSlot->slot->x, c->parentSlot->slot->y});
  EXPECT_EQ(stack.size(), cells.size()) << "every piece once";
  EXPECT_EQ(cells, (Cells{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}}));

  stack.clear();
  cross->GetDangeredChips(stack);
  cells.clear();
  for (Chip* c : stack) cells.insert({c->parentSlot->slot->x, c->parentSlot->slot->y});
  // Its own column whole; of its row only chips of its own colour (none here but itself).
  EXPECT_EQ(cells, (Cells{{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}}));
  EXPECT_EQ(cross->GetPotencial(), 1 + 12 + 4 * 1);
}

// A branch that only counts its hits, so the chip under it stays covered.
struct CountingBranch : Branch {
  int hits = 0;
  void BlockCrush(bool /*force*/) override { ++hits; }
};

// Jelly that counts its hits without calling the base method, so it survives and a second hit
// would show in the count.
struct CountingJelly : Jelly {
  int hits = 0;
  void JellyCrush() override { ++hits; }
};

TEST_F(Bombs, BlastsAndWavesHitTheObstaclesOfTheirCells) {
  struct Case {
    const char* key;
    bool force;  // the wave's crushes count even in an event that hit the obstacle already
  };
  for (const Case& c : {Case{"SimpleBombRed", false}, Case{"CrossBombRed", true}}) {
    SCOPED_TRACE(c.key);
    Clear();
    // A block alone at (3, 2); a block over a chip at (2, 3), a branch over a chip; jelly
    // under the bomb and under (2, 1).
    Fill(5, 5, {{2, 2}, {3, 2}});
    auto* block = SceneObject::Create("Block", Slot::folder().get())->AddBehaviour<CountingBlock>();
    auto* cover = SceneObject::Create("Cover", Slot::folder().get())->AddBehaviour<CountingBranch>();
    Slot::GetSlot(3, 2)->SetBlock(block);
    Slot::GetSlot(2, 3)->SetBlock(cover);
    // Jelly is found by its name in its cell's slot.
    auto* own = SceneObject::Create("Jelly_2x2", Slot::GetSlot(2, 2)->sceneObject())->AddBehaviour<CountingJelly>();
    auto* below = SceneObject::Create("Jelly_2x1", Slot::GetSlot(2, 1)->sceneObject())->AddBehaviour<CountingJelly>();
    Slot::GetSlot(2, 2)->SetJelly(own);
    Slot::GetSlot(2, 1)->SetJelly(below);
    Ref<Chip> covered = ChipAt(2, 3);
    Chip* bomb = Place(c.key, 2, 2);
    // Done by hand because the kind of bomb is known only by its key here; without it the birth
    // guard would stop the blast.
    session->EventCounter();
    bomb->DestroyChip();
    EXPECT_TRUE(covered->can_move) << "a chip under an obstacle is never held";
    RunUntil([&] { return Calm(); }, kFrame);
    EXPECT_EQ(block->hits, 1);
    // The simple bomb's blast crushes without force, the cross bomb's wave with it.
    EXPECT_EQ(block->lastForce, c.force);
    EXPECT_EQ(own->hits, 1);
    EXPECT_EQ(below->hits, 1);
    EXPECT_GE(cover->hits, 1);
    ASSERT_TRUE(covered) << "the obstacle takes the hit, the chip under it stays";
    EXPECT_FALSE(covered->destroying);
  }
}

TEST_F(Bombs, TwoSimpleBombsCrushTheDiamondOfRadiusThree) {
  Fill(9, 9, {{4, 4}});
  SimpleBomb* bomb = Bomb<SimpleBomb>("SimpleBombPurple", 4, 4);
  Ref<SceneObject> o = bomb->sceneObject();
  const int events = session->eventCount;
  ASSERT_TRUE(o->SendMessage("SimpleMix", bomb->chip.get(), true));
  // The mix counts three events within the message itself, before any frame runs.
  EXPECT_EQ(session->eventCount, events + 3);
  EXPECT_FALSE(bomb->chip->destroyable) << "its own blast does not set it off";
  RunUntil([&] { return !o && Calm(); });
  // Rows of 1, 3, 5, 7, 5, 3 and 1 cells make 25. From (4,4) the diamond spans 1 to 7, so the
  // field doesn't cut it and the chips outside must survive.
  const Cells diamond = Where(9, 9, 4, 4, [](int dx, int dy) { return std::abs(dx) + std::abs(dy) <= 3; });
  EXPECT_EQ(diamond.size(), 24u) << "25 cells with the bomb's own";
  EXPECT_EQ(Destroyed(), diamond);
  EXPECT_FALSE(o) << "the bomb shrinks away at the end";
  EXPECT_EQ(session->matching, 0);
}

TEST_F(Bombs, CrossMixesReachTheirCellsStepByStep) {
  struct Case {
    const char* name;
    const char* message;
    std::vector<Side> sides;
    int size;
    // Seconds until the ring next to the bomb is crushed, then seconds between one ring and the
    // next.
    double firstStep, step;
    int steps;
    // Which offsets from the bomb are crushed.
    bool (*in)(int dx, int dy);
  };
  const std::vector<Case> cases = {
      {"cross + simple, three wide, 11 cells out",
       "CrossSimpleMix",
       {Side::Left, Side::Right, Side::Top, Side::Bottom},
       25,
       0.1,
       0.05,
       11,
       [](int dx, int dy) {
         return (std::abs(dy) <= 1 && std::abs(dx) <= 11) || (std::abs(dx) <= 1 && std::abs(dy) <= 11);
       }},
      {"cross + simple along a row only",
       "CrossSimpleMix",
       {Side::Left, Side::Right},
       25,
       0.1,
       0.05,
       11,
       [](int dx, int dy) { return std::abs(dy) <= 1 && std::abs(dx) <= 11; }},
      {"cross + cross, a star of eight",
       "CrossMix",
       {Side::Left, Side::Right, Side::Top, Side::Bottom},
       9,
       0.05,
       0.05,
       4,
       [](int dx, int dy) { return dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    // A size of 25 puts the bomb at 12, so arms of 11 cells stop one short of the edge and the
    // chips at distance 12 prove the limit. With size 9 the star's arms reach the edge exactly.
    const int centre = c.size / 2;
    Fill(c.size, c.size, {{centre, centre}});
    CrossBomb* bomb = Bomb<CrossBomb>("CrossBombOrange", centre, centre);
    bomb->sides = c.sides;
    Ref<SceneObject> o = bomb->sceneObject();
    ASSERT_TRUE(o->SendMessage(c.message, bomb->chip.get(), true));
    RunUntil([&] { return !o && Calm(); }, kFine, 10);
    EXPECT_EQ(Destroyed(), Where(c.size, c.size, centre, centre, c.in));
    for (const auto& [cell, t] : destroyedAt) {
      // The larger offset is the ring number: side cells of a three-wide lane and cells on a
      // diagonal fall in the same step as the straight cell of that ring.
      const int d = std::max(std::abs(cell.first - centre), std::abs(cell.second - centre));
      // For the three-wide mix, ring 1 goes at 0.1 s and ring 11 at 0.1 + 0.05 * 10 = 0.6 s; the
      // star's ring 4 goes at 0.05 + 0.05 * 3 = 0.2 s.
      EXPECT_NEAR(t, c.firstStep + c.step * (d - 1), kFine * (d + 2)) << "cell " << cell.first << "," << cell.second;
    }
    EXPECT_FALSE(o);
    EXPECT_EQ(session->matching, 0);
  }
}

TEST_F(Bombs, TheCrossSimpleMixCountsAnEventPerStepAndTrimsItsLanes) {
  Fill(25, 25, {{12, 12}});
  Ref<CrossBomb> bomb = Bomb<CrossBomb>("CrossBombOrange", 12, 12);
  bomb->sides = {Side::Top};
  const int events = session->eventCount;
  // Called directly and without a partner chip, which the mix has to accept.
  bomb->CrossSimpleMix(nullptr);
  SceneObject* effect = Slot::folder()->FindChild("SimpleCrossMixEffect");
  ASSERT_NE(effect, nullptr) << "the effect plays under the field";
  // The lanes of the missing sides are gone only once a frame has ended.
  Frames(1);
  EXPECT_NE(effect->FindChild("WaveTop"), nullptr);
  for (const char* gone : {"WaveLeft", "WaveRight", "WaveBottom"}) EXPECT_EQ(effect->FindChild(gone), nullptr) << gone;
  RunUntil([&] { return !bomb && Calm(); }, kFine, 10);
  EXPECT_FALSE(bomb);
  // One event for the mix itself and one for each of its 11 steps, 12 in total, even with a single
  // lane.
  EXPECT_EQ(session->eventCount, events + 1 + 11);
}

// A branch and a jelly that write their hits, in the order they come, into one shared list.
struct LoggingBranch : Branch {
  // Points at a list owned by the test. It must be set before the first hit, since BlockCrush
  // doesn't check it.
  std::vector<std::string>* hits = nullptr;
  void BlockCrush(bool force) override { hits->push_back(force ? "forced branch" : "branch"); }
};
struct LoggingJelly : Jelly {
  std::vector<std::string>* hits = nullptr;
  void JellyCrush() override { hits->push_back("jelly"); }
};

TEST_F(Bombs, EachMixHitsTheObstaclesOfItsOwnCellInItsOwnOrder) {
  struct Case {
    const char* message;
    const char* key;
    std::vector<std::string> hits;
  };
  const std::vector<Case> cases = {
      // The diamond's crush of the centre, then the closing hit.
      {"SimpleMix", "SimpleBombRed", {"forced branch", "jelly", "branch"}},
      {"CrossMix", "CrossBombRed", {"branch", "jelly"}},
      // The jelly first, then the cover.
      {"CrossSimpleMix", "CrossBombRed", {"jelly", "branch"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Clear();
    Fill(5, 5, {{2, 2}});
    std::vector<std::string> hits;
    Slot* centre = Slot::GetSlot(2, 2);
    auto* cover = SceneObject::Create("Cover", Slot::folder().get())->AddBehaviour<LoggingBranch>();
    cover->hits = &hits;
    auto* jelly = SceneObject::Create("Jelly_2x2", centre->sceneObject())->AddBehaviour<LoggingJelly>();
    jelly->hits = &hits;
    centre->SetJelly(jelly);
    // Asking for the common base lets one table drive both simple and cross bombs.
    Ref<SceneObject> o = Bomb<IBomb>(c.key, 2, 2)->sceneObject();
    // A bomb laid under a branch, as a level may place one.
    centre->SetBlock(cover);
    ASSERT_TRUE(o->SendMessage(c.message, o->GetBehaviour<IBomb>()->chip.get(), true));
    RunUntil([&] { return !o && Calm(); }, kFrame, 10);
    // Comparing whole lists checks the order, the force and the number of hits at once; an extra
    // hit fails as well.
    EXPECT_EQ(hits, c.hits);
  }
}

TEST_F(Bombs, LineMixMakesAOneWayBombAFullCross) {
  Fill(7, 7, {{3, 3}});
  CrossBomb* bomb = Bomb<CrossBomb>("CrossBombRed", 3, 3);
  Ref<SceneObject> o = bomb->sceneObject();
  // Starts with a single side, so the crushed column and the left half of the row can only come
  // from LineMix.
  bomb->sides = {Side::Right};
  ASSERT_TRUE(o->SendMessage("LineMix", bomb->chip.get(), true));
  RunUntil([&] { return !o && Calm(); });
  // Six cells in the row and six in the column, 12 in all, without the bomb's own.
  EXPECT_EQ(Destroyed(), Where(7, 7, 3, 3, [](int dx, int dy) { return dx == 0 || dy == 0; }));
  EXPECT_EQ(session->matching, 0);
}

}  // namespace
}  // namespace piece_test
