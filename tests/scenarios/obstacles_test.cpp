// Obstacles in whole games played headless: matches wearing blocks and jelly away, branches holding
// their chips, nothing falling through an obstacle, and the obstacle goals.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/headless_driver.hpp"
#include "board/block.hpp"
#include "board/branch.hpp"
#include "board/field_assistant.hpp"
#include "board/jelly.hpp"
#include "board/slot.hpp"
#include "board/weed.hpp"
#include "pieces/chip.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

namespace {

constexpr long kLong = 60 * 120;  // two minutes of game time

// A board drawn as a designer draws it, rows top first. `chips`: digits are fixed colour codes, '0'
// a random chip. `blocks`: '.' none, '1'-'3' block layers, 'W' weed, 'R' a branch. `jelly`: digits.
struct Board {
  Board(std::vector<std::string> chips_, std::vector<std::string> blocks_, std::vector<std::string> jelly_ = {},
        FieldTarget target_ = FieldTarget::None)
      : chips(std::move(chips_)), blocks(std::move(blocks_)), jelly(std::move(jelly_)), target(target_) {}
  std::vector<std::string> chips;
  std::vector<std::string> blocks;
  std::vector<std::string> jelly;
  FieldTarget target = FieldTarget::None;
  bool generatorsOnTop = false;
};

std::shared_ptr<LevelProfile> Profile(const Board& b) {
  auto p = std::make_shared<LevelProfile>();
  p->height = int(b.chips.size());
  p->width = int(b.chips[0].size());
  p->chipCount = 5;
  p->target = b.target;
  p->moveCount = 10;
  p->firstStarScore = 5;
  p->secondStarScore = 500;
  p->thirdStarScore = 1000;
  for (int r = 0; r < p->height; ++r)
    for (int x = 0; x < p->width; ++x) {
      p->SetChip(x, r, b.chips[size_t(r)][size_t(x)] - '0');
      p->SetGenerator(x, r, b.generatorsOnTop && r == 0);
      const char o = b.blocks.empty() ? '.' : b.blocks[size_t(r)][size_t(x)];
      p->SetBlock(x, r, o == 'W' ? 4 : o == 'R' ? 5 : o == '.' ? 0 : o - '0');
      if (!b.jelly.empty() && b.jelly[size_t(r)][size_t(x)] != '.')
        p->SetJelly(x, r, b.jelly[size_t(r)][size_t(x)] - '0');
    }
  return p;
}

DriverOptions Options(const Board& board, uint64_t seed = 3) {
  DriverOptions o;
  o.profile = Profile(board);
  o.seed = seed;
  return o;
}

template <class T>
int Count() {
  return int(World::current().FindObjectsOfType<T>().size());
}

// The state's grids are rows top first; these read them by field cell, y from the bottom.
int GridAt(const nlohmann::json& state, const char* grid, int x, int y) {
  const nlohmann::json& rows = state["field"][grid];
  return rows[rows.size() - 1 - size_t(y)][size_t(x)];
}

// The driver has built the level and the field has settled.
::testing::AssertionResult Ready(HeadlessDriver& driver) {
  if (!driver.ok()) return ::testing::AssertionFailure() << driver.error();
  if (!driver.RunUntilCalm(kLong)) return ::testing::AssertionFailure() << "the field never settled";
  return ::testing::AssertionSuccess();
}

// A player's swap, played out until the field is calm again.
::testing::AssertionResult Play(HeadlessDriver& driver, int x, int y, Side side) {
  driver.Swap(x, y, side);
  driver.Step(4);
  if (!driver.RunUntilCalm(kLong)) return ::testing::AssertionFailure() << "the field never calmed down";
  return ::testing::AssertionSuccess();
}

TEST(ObstaclesInPlay, AMatchBesideABlockTakesOneLayerAndTheLastOneScores) {
  struct Case {
    char layers;
    int layersLeft;
    int score;  // 3 chips of a line of three, and 10 for a block that breaks
  };
  for (const Case& c : {Case{'2', 1, 9}, Case{'1', 0, 19}}) {
    SCOPED_TRACE(c.layers);
    // Swapping the 2 of the second row to the right lines up three 1s under the block.
    Board board{{"0343", "1121", "3434", "4343"}, {std::string(1, c.layers) + "...", "....", "....", "...."}};
    HeadlessDriver driver(Options(board));
    ASSERT_TRUE(Ready(driver));
    EXPECT_EQ(driver.State()["score"], 0) << "a block cell takes no chip and scores nothing at the start";
    ASSERT_TRUE(Play(driver, 2, 2, Side::Right));
    const nlohmann::json state = driver.State();
    EXPECT_EQ(GridAt(state, "blocks", 0, 3), c.layersLeft);
    EXPECT_EQ(state["score"], c.score);
    EXPECT_EQ(Count<Block>(), c.layersLeft > 0 ? 1 : 0);
    EXPECT_EQ(GridAt(state, "chips", 0, 3), -1);
  }
}

TEST(ObstaclesInPlay, NoChipFallsThroughABlockWeedOrBranch) {
  for (char obstacle : {'3', 'W', 'R'}) {
    SCOPED_TRACE(obstacle);
    // Generators on top; the obstacle stands in the second row over a line the player clears below it.
    Board board{{"0000", "0000", "0000", "1121"}, {"....", std::string(".") + obstacle + "..", "....", "...."}};
    board.generatorsOnTop = true;
    HeadlessDriver driver(Options(board));
    ASSERT_TRUE(Ready(driver));
    Slot* cell = Slot::GetSlot(1, 2);
    ASSERT_NE(cell, nullptr);
    Ref<BlockInterface> standing = cell->GetBlock();
    ASSERT_TRUE(standing);
    Ref<Chip> held = cell->GetChip();
    EXPECT_EQ(bool(held), obstacle == 'R') << "only a branch covers a chip";

    driver.Swap(2, 0, Side::Right);
    long frames = 0;
    bool cleared = false;
    ASSERT_TRUE(driver.RunUntil(
        [&] {
          if (standing && cell->GetBlock() == standing.get()) {
            EXPECT_EQ(cell->GetChip(), held.get()) << "frame " << driver.frame();
            if (Chip* c = held.get()) {
              EXPECT_EQ(c->sceneObject()->position(), cell->sceneObject()->position());
            }
          }
          cleared = cleared || Slot::GetSlot(1, 0)->GetChip() == nullptr;
          return ++frames > 30 && driver.Calm();
        },
        kLong));
    EXPECT_TRUE(cleared) << "the line under the obstacle was cleared";
    EXPECT_TRUE(standing) << "the obstacle outlived the game";
  }
}

TEST(ObstaclesInPlay, ABranchHoldsItsChipUntilItsOwnCellIsHit) {
  // The branch lies over the 5 in the top row; the line of 1s below it is only its neighbour.
  Board board{{"3543", "1121", "3434"}, {".R..", "....", "...."}};
  HeadlessDriver driver(Options(board));
  ASSERT_TRUE(Ready(driver));
  ASSERT_TRUE(Play(driver, 2, 1, Side::Right));
  nlohmann::json state = driver.State();
  EXPECT_EQ(state["score"], 9) << "the branch took no hit";
  EXPECT_EQ(Count<Branch>(), 1);
  EXPECT_EQ(GridAt(state, "blocks", 1, 2), 5);
  EXPECT_GE(GridAt(state, "chips", 1, 2), 0) << "the chip stays under the branch";
  EXPECT_EQ(GridAt(state, "chips", 1, 1), -1) << "with the cell below it empty";

  // A hit on its own cell, as a bomb's: the branch breaks and its chip falls.
  SessionAssistant::main()->eventCount += 1;
  FieldAssistant::main()->BlockCrush(1, 2, false, false);
  driver.Step(2);
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  state = driver.State();
  EXPECT_EQ(Count<Branch>(), 0);
  EXPECT_EQ(state["score"], 19);
  EXPECT_EQ(GridAt(state, "chips", 1, 2), -1);
  EXPECT_GE(GridAt(state, "chips", 1, 1), 0) << "the freed chip fell";
}

TEST(ObstaclesInPlay, MatchingTheChipUnderABranchBreaksTheBranchAndKeepsTheChip) {
  Board board{{"1121", "3434", "4343"}, {".R..", "....", "...."}};
  HeadlessDriver driver(Options(board));
  ASSERT_TRUE(Ready(driver));
  ASSERT_TRUE(Play(driver, 2, 2, Side::Right));
  const nlohmann::json state = driver.State();
  EXPECT_EQ(Count<Branch>(), 0);
  EXPECT_EQ(state["score"], 19) << "three matched chips and the branch";
  EXPECT_GE(GridAt(state, "chips", 1, 2), 0) << "the hit went to the branch, not to its chip";
  EXPECT_EQ(GridAt(state, "chips", 0, 2), -1);
}

TEST(ObstaclesInPlay, JellyUnderAMatchLosesALayer) {
  Board board{{"1121", "3434", "4343"}, {}, {"21..", "....", "...."}};
  board.target = FieldTarget::Jelly;
  HeadlessDriver driver(Options(board));
  ASSERT_TRUE(Ready(driver));
  ASSERT_EQ(Count<Jelly>(), 2);
  ASSERT_TRUE(Play(driver, 2, 2, Side::Right));
  Jelly* thick = Slot::GetSlot(0, 2)->GetJelly();
  ASSERT_NE(thick, nullptr);
  EXPECT_EQ(thick->level, 1);
  EXPECT_EQ(Slot::GetSlot(1, 2)->GetJelly(), nullptr);
  EXPECT_EQ(Count<Jelly>(), 1);
  EXPECT_EQ(driver.State()["score"], 9) << "jelly scores nothing of its own";
}

TEST(ObstaclesInPlay, AnObstacleGoalIsMetExactlyWhenTheLastOneGoes) {
  // Two moves: the first clears the top row's line, the second the third row's. Each line has a
  // one-layer block on its left and a jelly in its middle; weed and a branch stand out of reach.
  struct Case {
    FieldTarget target;
    int (*left)();
  };
  for (const Case& c : {Case{FieldTarget::Jelly, Count<Jelly>}, Case{FieldTarget::Block, Count<Block>}}) {
    SCOPED_TRACE(int(c.target));
    Board board{{"01121", "03434", "02212", "14343"}, {"1....", "W....", "1....", "R...."}, {}, c.target};
    if (c.target == FieldTarget::Jelly) board.jelly = {"..1..", ".....", "..1..", "....."};
    HeadlessDriver driver(Options(board));
    ASSERT_TRUE(Ready(driver));
    ASSERT_EQ(c.left(), 2);

    ASSERT_TRUE(Play(driver, 3, 3, Side::Right));
    driver.Step(180);
    EXPECT_EQ(c.left(), 1);
    EXPECT_EQ(driver.page(), "Field") << "one is left, though the first star's score is reached";
    EXPECT_GE(driver.State()["score"].get<int>(), 5);

    driver.Swap(3, 1, Side::Right);
    ASSERT_TRUE(driver.RunUntil([&] { return c.left() == 0; }, kLong));
    EXPECT_NE(dynamic_cast<Weed*>(Slot::GetSlot(0, 2)->GetBlock()), nullptr) << "the weed still stands";
    EXPECT_EQ(Count<Branch>(), 1) << "the branch still stands";
    ASSERT_TRUE(driver.RunUntilLevelEnds(kLong)) << driver.page();
    EXPECT_EQ(driver.page(), "YouWin");
  }
}

TEST(ObstaclesInPlay, ShippedObstacleLevelsStartWithoutPointsAndWithEmptyBlockCells) {
  for (int level : {4, 10, 11, 13, 15}) {
    SCOPED_TRACE(level);
    DriverOptions o;
    o.level = level;
    o.seed = 9;
    HeadlessDriver driver(o);
    ASSERT_TRUE(Ready(driver));
    const nlohmann::json state = driver.State();
    EXPECT_EQ(state["score"], 0);
    const nlohmann::json& blocks = state["field"]["blocks"];
    for (size_t r = 0; r < blocks.size(); ++r)
      for (size_t x = 0; x < blocks[r].size(); ++x) {
        const nlohmann::json& chip = state["field"]["chips"][r][x];
        if (chip.is_null()) continue;  // no slot
        const int code = blocks[r][x];
        if (code >= 1 && code <= 4) {
          EXPECT_EQ(chip, -1) << "row " << r << " column " << x;
        } else if (code == 5) {
          EXPECT_GE(chip.get<int>(), 0) << "row " << r << " column " << x;
        }
      }
  }
}

}  // namespace
