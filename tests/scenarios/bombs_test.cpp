// Bombs in real play, headless through the game loop with scripted swaps: the bomb each group leaves,
// where and in which direction, waves in play, the birth guard, and the starting bombs of level files.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/headless_driver.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "pieces/cross_bomb.hpp"
#include "session/session_assistant.hpp"
#include "tests/support/fixed_board.hpp"

namespace {

constexpr long kLong = 60 * 120;

std::shared_ptr<LevelProfile> Board(const std::vector<std::string>& rows,
                                    const std::vector<std::string>& powerups = {}) {
  return test_support::FixedBoard(rows, powerups);
}

DriverOptions Options(std::shared_ptr<LevelProfile> profile) {
  DriverOptions o;
  o.profile = std::move(profile);
  o.seed = 4;
  return o;
}

Chip* ChipAt(int x, int y) {
  Slot* slot = Slot::GetSlot(x, y);
  return slot ? slot->GetChip() : nullptr;
}

int BombsOnField() {
  int n = 0;
  for (Slot* s : Slot::all().Slots())
    if (Chip* c = s->GetChip(); c && c->powerId != 0) ++n;
  return n;
}

// Steps until a bomb stands on the field that was not there before; none if no bomb comes.
Chip* RunUntilNewBomb(HeadlessDriver& driver, long maxFrames) {
  std::set<Chip*> before;
  for (Slot* s : Slot::all().Slots())
    if (Chip* c = s->GetChip(); c && c->powerId != 0) before.insert(c);
  Chip* born = nullptr;
  driver.RunUntil(
      [&] {
        for (Slot* s : Slot::all().Slots())
          if (Chip* c = s->GetChip(); c && c->powerId != 0 && !before.count(c)) born = c;
        return born != nullptr;
      },
      maxFrames);
  return born;
}

// The cell of a piece's holder.
std::pair<int, int> CellOf(const Chip* c) {
  const Slot* s = c->parentSlot->slot.get();
  return {s->x, s->y};
}

// The bomb the session's table gives a group: the first row, by priority, that the group satisfies.
std::string TableBomb(bool h, bool v, bool q, int count) {
  for (const SessionAssistant::Combinations& row : SessionAssistant::main()->combinations) {
    const bool fits = row.square ? q : (!row.horizontal || h) && (!row.vertical || v) && count >= row.minCount;
    if (fits) return row.powerup;
  }
  return "";
}

struct Group {
  struct Move {
    int x, y;  // in field cells, y up
    Side side;
  };
  struct Shape {
    bool h, v, q;
    int count;
  };
  struct Bomb {
    const char* kind;  // what the authored table leaves; "" for nothing
    int x, y;          // where it is born
  };
  const char* name;
  std::vector<std::string> rows;
  Move swap;
  Shape shape;
  Bomb bomb;
};

class GroupBombs : public ::testing::TestWithParam<Group> {};

TEST_P(GroupBombs, LeaveTheTablesBombAtTheSwappedChip) {
  const Group& g = GetParam();
  HeadlessDriver driver(Options(Board(g.rows)));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  ASSERT_EQ(BombsOnField(), 0);
  EXPECT_EQ(TableBomb(g.shape.h, g.shape.v, g.shape.q, g.shape.count), g.bomb.kind) << "the authored table";
  driver.Swap(g.swap.x, g.swap.y, g.swap.side);
  Ref<Chip> bomb = RunUntilNewBomb(driver, 120);
  if (std::string(g.bomb.kind).empty()) {
    EXPECT_FALSE(bomb);
    ASSERT_TRUE(driver.RunUntilCalm(kLong));
    EXPECT_EQ(BombsOnField(), 0);
    return;
  }
  ASSERT_TRUE(bomb) << driver.State()["field"].dump();
  EXPECT_EQ(CellOf(bomb.get()), std::make_pair(g.bomb.x, g.bomb.y)) << "born where the swapped chip stood";
  EXPECT_EQ(bomb->chipType, g.bomb.kind);
  ASSERT_TRUE(driver.RunUntilCalm(kLong)) << driver.State().dump();
  EXPECT_EQ(driver.State()["busy"], (nlohmann::json{{"animate", 0}, {"matching", 0}, {"gravity", 0}}));
  ASSERT_TRUE(bomb) << "it is not set off by the group that made it";
  EXPECT_FALSE(bomb->destroying);
  EXPECT_EQ(BombsOnField(), 1);
  const auto [bx, by] = CellOf(bomb.get());
  EXPECT_EQ(driver.State()["field"]["powerUps"][g.rows.size() - 1 - size_t(by)][size_t(bx)], bomb->powerId);
  if (CrossBomb* cross = bomb->sceneObject()->GetBehaviour<CrossBomb>()) {
    EXPECT_EQ(cross->sides, (std::vector<Side>{Side::Left, Side::Right, Side::Top, Side::Bottom}))
        << "a line's cross bomb sends its wave both along and across the line";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Play, GroupBombs,
    ::testing::Values(
        // Dragging the 2 down completes 1 1 1 1 across the top row; the 1 that moved up has the newest id.
        Group{"RowOfFour",
              {"11213", "34154", "45345", "53453"},
              {2, 3, Side::Bottom},
              {true, false, false, 4},
              {"CrossBomb", 2, 3}},
        // The same board turned on its side: 1 1 1 1 down the first column.
        Group{"ColumnOfFour",
              {"1345", "1453", "2134", "1545", "3453"},
              {0, 2, Side::Right},
              {false, true, false, 4},
              {"CrossBomb", 0, 2}},
        Group{"LOfFive",
              {"21345", "32114", "41523", "51432", "23254"},
              {1, 4, Side::Bottom},
              {true, true, false, 5},
              {"SimpleBomb", 1, 3}},
        Group{"TOfFive",
              {"21345", "12154", "41523", "51432", "23254"},
              {1, 4, Side::Bottom},
              {true, true, false, 5},
              {"SimpleBomb", 1, 3}},
        Group{"Square",
              {"11345", "21453", "13524", "45231"},
              {0, 2, Side::Bottom},
              {false, false, true, 4},
              {"Ladybird", 0, 2}}),
    [](const ::testing::TestParamInfo<Group>& info) { return std::string(info.param.name); });

TEST(BombPlay, ABombBornInAMatchSurvivesTheBlastOfABombInThatMatch) {
  // The top row's first chip starts as a cross bomb; the line of four that takes it in leaves a new cross
  // bomb two cells along, right in the old bomb's wave.
  HeadlessDriver driver(Options(Board({"11213", "34154", "45345", "53453"}, {"2....", ".....", ".....", "....."})));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  ASSERT_EQ(BombsOnField(), 1);
  // The old bomb's row beyond the line, and its column.
  std::vector<Ref<Chip>> path{ChipAt(4, 3), ChipAt(0, 2), ChipAt(0, 1), ChipAt(0, 0)};
  driver.Swap(2, 3, Side::Bottom);
  Ref<Chip> fresh = RunUntilNewBomb(driver, 120);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(CellOf(fresh.get()), std::make_pair(2, 3));
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  ASSERT_TRUE(fresh) << "the wave crossed its cell in the event of its birth";
  EXPECT_FALSE(fresh->destroying);
  EXPECT_EQ(fresh->chipType, "CrossBomb");
  EXPECT_EQ(BombsOnField(), 1);
  for (const Ref<Chip>& c : path) EXPECT_FALSE(c) << "the old bomb's wave took its row and column";
  EXPECT_EQ(driver.State()["busy"], (nlohmann::json{{"animate", 0}, {"matching", 0}, {"gravity", 0}}));
}

TEST(BombPlay, AShippedLevelsStartingBombsArePlacedOnTheirChips) {
  DriverOptions o;
  o.level = 11;
  o.seed = 6;
  HeadlessDriver driver(o);
  ASSERT_TRUE(driver.ok()) << driver.error();
  // Checked as play starts, before anything falls.
  ASSERT_TRUE(driver.RunUntil([] { return SessionAssistant::main() && SessionAssistant::main()->isPlaying; }, kLong));
  // Drawn at rows 3 and 5 from the top of the 9 x 9 board, in its middle column.
  Chip* simple = ChipAt(4, 5);
  Chip* cross = ChipAt(4, 3);
  ASSERT_NE(simple, nullptr);
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(simple->chipType, "SimpleBomb");
  EXPECT_EQ(cross->chipType, "CrossBomb");
  EXPECT_EQ(simple->sceneObject()->name(), std::string("SimpleBomb") + Chip::chipTypes()[size_t(simple->id)]);
  EXPECT_EQ(BombsOnField(), 2) << "no other cell of the level asks for one";
  const nlohmann::json powers = driver.State()["field"]["powerUps"];
  EXPECT_EQ(powers[3][4], 1);
  EXPECT_EQ(powers[5][4], 2);
}

TEST(BombPlay, StartingBombsKeepTheColourOfTheirChip) {
  // Codes 1 and 2 fill alternate columns; the bombs sit on a 1 and on a 2.
  HeadlessDriver driver(Options(Board({"12121", "34343", "12121"}, {".1...", ".....", "...2."})));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  Chip* simple = ChipAt(1, 2);
  Chip* cross = ChipAt(3, 0);
  ASSERT_TRUE(simple && cross);
  EXPECT_EQ(simple->chipType, "SimpleBomb");
  EXPECT_EQ(cross->chipType, "CrossBomb");
  EXPECT_EQ(simple->id, ChipAt(3, 2)->id) << "the same code, the same colour";
  EXPECT_EQ(cross->id, ChipAt(1, 0)->id);
}

}  // namespace
