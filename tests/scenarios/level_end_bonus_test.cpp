// The level-end bonus and the weed's growth in real play, headless through the game loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/weed.hpp"
#include "session/session_assistant.hpp"
#include "tests/scenarios/scenario_board.hpp"

namespace scenario {
namespace {

TEST(LevelEndBonusInPlay, AWinWithFiveMovesLeftSetsOffItsBonusBombsAndScoresMore) {
  // Dragging the 2 of the top row down lines up four 1s: the third star's score, and a cross bomb.
  Board board{{"11213", "34154", "45345", "53453"}, {}, {}, 6, 5, true};
  HeadlessDriver driver(Options(board));
  ASSERT_TRUE(Ready(driver));
  driver.Swap(2, 3, Side::Bottom);
  ASSERT_TRUE(driver.RunUntil([&] { return driver.page() == "TargetIsReached"; }, kLong));
  const nlohmann::json atWin = driver.State();
  EXPECT_EQ(atWin["movesLeft"], 5);

  size_t mostBombs = 0;
  size_t bombsAtLastSight = 0;
  ASSERT_TRUE(driver.RunUntil(
      [&] {
        if (Slot::all().size() > 0) {
          bombsAtLastSight = SessionAssistant::main()->FindPowerups().size();
          mostBombs = std::max(mostBombs, bombsAtLastSight);
        }
        return driver.LevelEnded();
      },
      kLong));
  const nlohmann::json end = driver.State();
  EXPECT_EQ(end["page"], "YouWin");
  EXPECT_GE(mostBombs, 5u) << "a bomb for each move left";
  EXPECT_EQ(bombsAtLastSight, 0u) << "every bomb went off before the field was removed";
  EXPECT_EQ(end["movesLeft"], 0);
  EXPECT_GT(end["score"].get<int>(), atWin["score"].get<int>());
  EXPECT_EQ(end["profile"]["scores"]["1"], end["score"]);
  EXPECT_EQ(end["busy"], kIdle);
}

TEST(WeedInPlay, WeedGrowsByOneCellAfterASwapThatCrushedNone) {
  // The swap lines up three 1s on the top row, far from the weed in the bottom-left corner; a second
  // weed beside that line is crushed by it.
  const std::vector<std::string> chips = {"112345", "341523", "453412", "534251", "245134", "352413"};
  struct Case {
    const char* what;
    std::vector<std::string> blocks;
    size_t weedBefore;
    size_t weedAfter;
  };
  const std::vector<Case> cases = {
      {"no weed crushed: one more cell", {"......", "......", "......", "......", "......", "W....."}, 1, 2},
      {"a weed crushed: no growth", {"...W..", "......", "......", "......", "......", "W....."}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessDriver driver(Options({chips, c.blocks, {}, 10, 100000, true}));
    ASSERT_TRUE(Ready(driver));
    ASSERT_EQ(Weed::all().size(), c.weedBefore);
    const int swaps = SessionAssistant::main()->swapEvent;
    driver.Swap(2, 5, Side::Bottom);
    driver.Step(4);
    ASSERT_TRUE(driver.RunUntilCalm(kLong));
    EXPECT_EQ(SessionAssistant::main()->swapEvent, swaps + 1) << "the swap was kept";
    driver.Step(60);
    ASSERT_TRUE(driver.RunUntilCalm(kLong));
    EXPECT_EQ(Weed::all().size(), c.weedAfter);
    EXPECT_NE(dynamic_cast<Weed*>(Slot::GetSlot(0, 0)->GetBlock()), nullptr) << "the corner's weed stands";
    EXPECT_EQ(driver.State()["busy"], kIdle);
  }
}

}  // namespace
}  // namespace scenario
