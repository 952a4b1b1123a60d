// Every row of the bomb mix table, swapped in real play on a small board: the mix is kept, costs one
// move, runs its operation to the end and scores, and leaves the field calm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session_assistant.hpp"
#include "tests/scenarios/scenario_board.hpp"

namespace scenario {
namespace {

// No line of three or square anywhere; the bombs go on (0, 2) and (1, 2), the middle row. Two columns
// only, so that two bombs that match any colour (ultra colour bombs) find no third chip in their row.
const std::vector<std::string> kChips = {"12", "34", "51", "23", "45"};

// The mix table and bomb kinds of the game as it boots.
std::vector<SessionAssistant::Mix> LiveMixes() {
  HeadlessDriver driver(Options({kChips, {}, {}}));
  if (!driver.ok() || !driver.RunUntil([] { return SessionAssistant::main() != nullptr; }, 60)) return {};
  return SessionAssistant::main()->mixes;
}

int PiecesOf(const nlohmann::json& state, const std::string& kind) {
  int n = 0;
  for (const nlohmann::json& row : state["field"]["pieces"])
    for (const nlohmann::json& cell : row) n += cell == kind ? 1 : 0;
  return n;
}

TEST(MixesInPlay, EveryRowRunsItsOperationAndScoresWhicheverBombIsDragged) {
  const std::vector<SessionAssistant::Mix> mixes = LiveMixes();
  ASSERT_FALSE(mixes.empty());
  for (const SessionAssistant::Mix& row : mixes) {
    for (bool dragTarget : {true, false}) {
      SCOPED_TRACE(row.pair.a + " + " + row.pair.b + (dragTarget ? ", the target dragged" : ", the partner dragged"));
      const std::string& left = dragTarget ? row.pair.a : row.pair.b;
      const std::string& right = dragTarget ? row.pair.b : row.pair.a;
      ASSERT_NE(LevelCode(left), 0);
      ASSERT_NE(LevelCode(right), 0);
      Board board{kChips, {}, {"..", "..", "..", "..", ".."}};
      board.powerups[2][0] = char('0' + LevelCode(left));
      board.powerups[2][1] = char('0' + LevelCode(right));
      HeadlessDriver driver(Options(board));
      ASSERT_TRUE(Ready(driver));
      ASSERT_EQ(ChipAt(0, 2)->chipType, left);
      ASSERT_EQ(ChipAt(1, 2)->chipType, right);
      const Ref<Chip> target = ChipAt(0, 2);
      const Ref<Chip> partner = ChipAt(1, 2);
      const nlohmann::json before = driver.State();
      const int swaps = SessionAssistant::main()->swapEvent;

      driver.Swap(0, 2, Side::Right);
      driver.Step(4);
      ASSERT_TRUE(driver.RunUntilCalm(kLong)) << "the mix froze the field: " << driver.State()["busy"];
      const nlohmann::json after = driver.State();
      EXPECT_EQ(after["busy"], kIdle);
      EXPECT_EQ(after["movesLeft"], before["movesLeft"].get<int>() - 1) << "a mix costs one move";
      EXPECT_EQ(SessionAssistant::main()->swapEvent, swaps) << "a mix is not a swap that weed counts";
      EXPECT_GT(after["score"].get<int>(), before["score"].get<int>());
      EXPECT_LT(PiecesOf(after, "SimpleChip"), PiecesOf(before, "SimpleChip")) << "the mix destroyed chips";
      EXPECT_GT(after["eventCount"].get<int>(), before["eventCount"].get<int>()) << "the mix counted its events";
      // Both pieces are used up (some mixes leave new pieces of the partner's kind behind).
      EXPECT_FALSE(target) << left << " is still on the field";
      EXPECT_FALSE(partner) << right << " is still on the field";
    }
  }
}

}  // namespace
}  // namespace scenario
