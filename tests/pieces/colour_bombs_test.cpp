// Colour bombs and ultra colour bombs: the strike of a colour, the random colour, the mixes with every kind
// of partner, the birth guard and the danger list, on a field of simple chips with virtual time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pieces/color_bomb.hpp"
#include "pieces/cross_bomb.hpp"
#include "pieces/ultra_color_bomb.hpp"
#include "tests/pieces/colour_bomb_field.hpp"

namespace piece_test {
namespace {

// RunUntil and the loops below stamp an event with the end of the step it happened in, so a
// reading can be late by up to one step. At 1 ms that stays inside the 0.003 and 0.004 tolerances
// used here, while a 1/60 s frame would not.
constexpr double kFine = 0.001;

// Repeats the colour formula of Fill, so the two must change together. In a 6 x 5 field colour 0
// falls on (0,0), (4,1), (2,2), (0,3) and (4,4); with (0,0) excepted, four cells remain.
class ColourBombs : public ColourBombField {
 protected:
  // Cells of the w x h fill whose colour is `id`, apart from `except`.
  static Cells OfColour(int w, int h, int id, At except) {
    Cells cells;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if ((x + 2 * y) % 6 == id && At{x, y} != except) cells.insert({x, y});
    return cells;
  }
  // Pieces in flight: ladybirds that have left their slot.
  static int Flying() {
    int n = 0;
    // Searches the whole world because a ladybird in flight has no slot, so a walk over the slots
    // would miss it.
    for (Chip* c : World::current().FindObjectsOfType<Chip>())
      if (c->chipType == "Ladybird" && !c->parentSlot) ++n;
    return n;
  }
  // The colour of every piece of `type` seen on the field while stepping until `done`.
  template <class F>
  std::map<Chip*, int> Watch(const std::string& type, F done) {
    // The pointers serve as identities: a piece may be gone by the time the map is returned, so
    // callers must not dereference them.
    std::map<Chip*, int> seen;
    // The scan sits inside the stop condition, which RunUntil evaluates before the first step and
    // again after each later one, so a piece that lives for a single frame is still recorded. If a
    // piece changes colour, the last one seen wins.
    RunUntil([&] {
      for (Slot* s : Slot::all().Slots())
        if (Chip* c = s->GetChip(); c && c->chipType == type) seen[c] = c->id;
      return done();
    });
    return seen;
  }
};

TEST_F(ColourBombs, AColourBombStrikesEveryChipOfItsColourOneAfterAnother) {
  Fill(6, 5, {{0, 0}});
  Chip* bomb = Bomb("ColorBombRed", 0, 0);
  Ref<SceneObject> o = bomb->sceneObject();
  const Cells reds = OfColour(6, 5, 0, {0, 0});
  ASSERT_EQ(reds.size(), 4u);
  const int score = session->score;
  bomb->DestroyChip();
  RunUntil([&] { return !o; }, 5, kFine);
  EXPECT_FALSE(o) << "the bomb goes once its clip has played";
  EXPECT_EQ(Destroyed(), reds) << "its own colour and nothing else";
  // Three points for each of the four reds, 12 in all; the bomb itself adds nothing.
  EXPECT_EQ(session->score - score, 3 * int(reds.size()));
  // Lightnings 0.03 s apart, a 0.1 s pause, then the chips 0.02 s apart, in scan order.
  std::vector<double> times;
  for (const auto& [cell, at] : destroyedAt) times.push_back(at);
  // With four reds: 4 * 0.03 + 0.1 = 0.22 s, so the chips are due at 0.22, 0.24, 0.26 and 0.28 s.
  // destroyedAt is ordered by x, then y, which is why index i can stand for the place in the
  // strike.
  const double first = 0.03 * double(reds.size()) + 0.1;
  for (size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i], first + 0.02 * double(i), 0.004) << i;
  EXPECT_TRUE(Played("ColorBombCrush"));
  RunUntil([&] { return Calm() && Lightnings() == 0; });
  EXPECT_EQ(Lightnings(), 0) << "each lightning fades once its chip is gone";
  EXPECT_EQ(session->matching, 0);
}

TEST_F(ColourBombs, LightningsComeOneEvery30Milliseconds) {
  Fill(6, 5, {{0, 0}});
  Chip* bomb = Bomb("ColorBombRed", 0, 0);
  bomb->DestroyChip();
  std::vector<double> appeared;
  double t = 0;
  // The window closes before the first chip goes at about 0.22 s. Lightnings fade after their
  // chips, so the count can only grow here and each increase marks a new one.
  while (t < 0.2) {
    world.Step(kFine);
    t += kFine;
    while (int(appeared.size()) < Lightnings()) appeared.push_back(t);
  }
  ASSERT_EQ(appeared.size(), 4u);
  for (size_t i = 1; i < appeared.size(); ++i) EXPECT_NEAR(appeared[i] - appeared[i - 1], 0.03, 0.003);
}

TEST_F(ColourBombs, NewBombsStayInTheEventOfTheirBirth) {
  for (const char* key : {"ColorBombBlue", "UltraColorBomb", "LadybirdBlue", "RainbowHeart"}) {
    SCOPED_TRACE(key);
    Fill(5, 5, {{2, 2}});
    // Placed directly, not through Bomb(), which would advance the event count and lift the guard
    // under test.
    Chip* bomb = Place(key, 2, 2);
    bomb->DestroyChip();
    // The condition never holds, so this runs the full half second and gives a delayed blast time
    // to show up.
    RunUntil([] { return false; }, 0.5);
    EXPECT_TRUE(Destroyed().empty());
    EXPECT_FALSE(bomb->destroying);
    EXPECT_EQ(Slot::GetSlot(2, 2)->GetChip(), bomb);
    EXPECT_EQ(session->matching, 0);
    EXPECT_EQ(session->gravity, 0);

    session->EventCounter();
    bomb->DestroyChip();
    RunUntil([&] { return !Destroyed().empty(); }, 5);
    EXPECT_FALSE(Destroyed().empty()) << "once the count has moved on, it goes off";
    RunUntil([&] { return Calm() && Lightnings() == 0; });
    Slot::folder()->Destroy();
    Frames(1);
    // Both maps are keyed by cell and the next round reuses the same cells. A leftover time in
    // destroyedAt would make Destroyed() non-empty before the new bomb had done anything.
    watched.clear();
    destroyedAt.clear();
  }
}

TEST_F(ColourBombs, AColourMixTurnsOneChipOfEachColourIntoThePartnersKind) {
  // The partner is a content key with its colour, while kind is the bare chipType that pieces on
  // the field are compared with.
  struct Case {
    const char* partner;
    const char* kind;
    bool stays;     // the new bombs are left on the field
    bool coloured;  // the kind takes the colour of the chip it replaces
  };
  for (const Case& c :
       {Case{"SimpleBombGreen", "SimpleBomb", false, true}, Case{"CrossBombRed", "CrossBomb", false, true},
        Case{"UltraColorBomb", "UltraColorBomb", true, false}}) {
    SCOPED_TRACE(c.partner);
    Fill(9, 9, {{4, 4}, {5, 4}});
    Chip* bomb = Bomb("ColorBombBlue", 4, 4);
    Chip* partner = Bomb(c.partner, 5, 4);
    Ref<SceneObject> o = bomb->sceneObject();
    // Hiding empties the partner's slot at once, so the slot scan below cannot mistake it for a
    // new bomb when partner and kind are both UltraColorBomb.
    partner->HideChip(false);  // as the swap hands the mix over
    ASSERT_TRUE(o->SendMessage("ColorMix", partner, true));
    EXPECT_FALSE(bomb->destroyable);
    std::set<Chip*> made;
    std::set<int> colours;
    std::vector<double> born;
    double t = 0;
    // Six births 0.1 s apart span 0.5 s, which fits in this window. The insert succeeds on the
    // first sighting alone, so each bomb gets one birth time.
    while (t < 0.8) {
      world.Step(kFine);
      t += kFine;
      for (Slot* s : Slot::all().Slots())
        if (Chip* p = s->GetChip(); p && p->chipType == c.kind && made.insert(p).second) {
          born.push_back(t);
          colours.insert(p->id);
        }
    }
    ASSERT_EQ(made.size(), 6u) << "one per colour on a field holding all six";
    if (c.coloured) {
      EXPECT_EQ(colours.size(), 6u);
    }
    for (size_t i = 1; i < born.size(); ++i) EXPECT_NEAR(born[i] - born[i - 1], 0.1, 0.003);
    RunUntil([&] { return !o && Calm(); }, 15);
    EXPECT_FALSE(o) << "the colour bomb shrinks away at the end";
    EXPECT_EQ(OnField(c.kind), c.stays ? 6 : 0);
    EXPECT_EQ(session->matching, 0);
    Slot::folder()->Destroy();
    Frames(1);
    watched.clear();
    destroyedAt.clear();
  }
}

TEST_F(ColourBombs, AnUltraBombAloneStrikesTheColourOfARandomChip) {
  Fill(6, 6, {{2, 2}});
  Chip* bomb = Bomb("UltraColorBomb", 2, 2);
  Ref<SceneObject> o = bomb->sceneObject();
  bomb->DestroyChip();
  // The colour is chosen within DestroyChip itself, and it has to be read before any frame runs
  // because the bomb is later removed.
  const int id = bomb->id;
  ASSERT_GE(id, 0);
  ASSERT_LT(id, 6);
  RunUntil([&] { return !o && Calm(); });
  EXPECT_FALSE(o);
  // The exception matters when colour 0 is drawn: the bomb's own cell gives (2 + 2 * 2) % 6 = 0,
  // yet no watched chip stands there.
  EXPECT_EQ(Destroyed(), OfColour(6, 6, id, {2, 2}));
  EXPECT_EQ(session->matching, 0);
}

TEST_F(ColourBombs, AnUltraBombWithNoOrdinaryChipStaysWhereItIs) {
  Build({"ooo"});
  // A stone does not count as an ordinary chip, so the bomb finds no colour to take.
  Place("Stone", 0, 0);
  Chip* bomb = Bomb("UltraColorBomb", 1, 0);
  bomb->DestroyChip();
  RunUntil([] { return false; }, 1);
  EXPECT_EQ(Slot::GetSlot(1, 0)->GetChip(), bomb);
  EXPECT_FALSE(bomb->destroying) << "it may be set off later";
  EXPECT_EQ(session->matching, 0);
}

TEST_F(ColourBombs, TwoUltraBombsStrikeEveryOrdinaryChipAndStone) {
  // Cell (0,5) is kept free for the stone, which is therefore not in watched and needs its own
  // Ref. The other 33 cells hold the chips that must all go.
  Fill(6, 6, {{2, 2}, {3, 2}, {0, 5}});
  Ref<Chip> stone = Place("Stone", 0, 5);
  Chip* bomb = Bomb("UltraColorBomb", 2, 2);
  Chip* partner = Bomb("UltraColorBomb", 3, 2);
  Ref<SceneObject> o = bomb->sceneObject();
  partner->HideChip(false);
  ASSERT_TRUE(o->SendMessage("UltraColorMix", partner, true));
  RunUntil([&] { return !o && Calm(); });
  EXPECT_EQ(Destroyed().size(), watched.size());
  EXPECT_FALSE(stone);
  EXPECT_FALSE(o);
  EXPECT_EQ(session->matching, 0);
}

TEST_F(ColourBombs, AnUltraBombWithAGreenCrossBombTurnsEveryGreenChipIntoOneAndSetsThemOff) {
  Fill(7, 7, {{3, 3}, {4, 3}});
  Chip* bomb = Bomb("UltraColorBomb", 3, 3);
  Chip* partner = Bomb("CrossBombGreen", 4, 3);
  Ref<SceneObject> o = bomb->sceneObject();
  partner->HideChip(false);
  const Cells greens = OfColour(7, 7, 1, {4, 3});
  ASSERT_TRUE(o->SendMessage("UltraColorMix", partner, true));
  const std::map<Chip*, int> crosses = Watch("CrossBomb", [&] { return !o && Calm(); });
  EXPECT_EQ(crosses.size(), greens.size());
  for (auto [c, id] : crosses) EXPECT_EQ(id, 1);
  EXPECT_EQ(OnField("CrossBomb"), 0) << "all of them went off";
  // Inclusion rather than equality, since the crosses also take chips of other colours along their
  // way.
  for (At g : greens) EXPECT_TRUE(Destroyed().count(g));
  EXPECT_EQ(session->matching, 0);
}

TEST_F(ColourBombs, AColourBombsDangerListIsItselfAndItsColour) {
  Fill(6, 4, {{0, 0}});
  Chip* bomb = Bomb("ColorBombRed", 0, 0);
  std::vector<Chip*> stack;
  bomb->GetDangeredChips(stack);
  Cells cells;
  for (Chip* c : stack) cells.insert({c->parentSlot->slot->x, c->parentSlot->slot->y});
  Cells expected = OfColour(6, 4, 0, {0, 0});
  expected.insert({0, 0});
  EXPECT_EQ(cells, expected);
  // The set merges repeated cells, so equal sizes mean that no piece was listed twice.
  EXPECT_EQ(stack.size(), cells.size()) << "every piece once";
}

// Every row of the mixes table, the target performing its operation with the partner handed over as the
// swap does: the field ends calm, nothing is left busy, and something scored.
TEST_F(ColourBombs, EveryMixPlaysOutAndLeavesTheFieldCalm) {
  const std::vector<SessionAssistant::Mix> mixes = SessionTablesFor(content->cItems).mixes;
  ASSERT_EQ(mixes.size(), 21u) << "every authored row is live";
  // Ultra bombs and rainbow hearts have no colour in their content key; the other kinds need one
  // appended, as in CrossBomb + Red.
  auto key = [](const std::string& kind, const char* colour) {
    return kind == "UltraColorBomb" || kind == "RainbowHeart" ? kind : kind + colour;
  };
  for (const SessionAssistant::Mix& mix : mixes) {
    SCOPED_TRACE(mix.pair.a + " + " + mix.pair.b);
    Fill(9, 9, {{4, 4}, {5, 4}});
    Chip* target = Bomb(key(mix.pair.a, "Red"), 4, 4);
    Chip* partner = Bomb(key(mix.pair.b, "Blue"), 5, 4);
    Ref<SceneObject> o = target->sceneObject();
    const int score = session->score;
    partner->HideChip(false);
    ASSERT_TRUE(o->SendMessage(mix.function, partner, true));
    // Lightnings and flying ladybirds are awaited too, so that none is left over for the next mix.
    // RunUntil also returns when the 30 s run out, hence the separate checks afterwards.
    RunUntil([&] { return !o && Calm() && Lightnings() == 0 && Flying() == 0; }, 30);
    EXPECT_FALSE(o) << "the target is gone at the end";
    EXPECT_TRUE(Calm());
    EXPECT_EQ(Flying(), 0);
    EXPECT_GT(session->score, score);
    Slot::folder()->Destroy();
    Frames(1);
    watched.clear();
    destroyedAt.clear();
  }
}

}  // namespace
}  // namespace piece_test
