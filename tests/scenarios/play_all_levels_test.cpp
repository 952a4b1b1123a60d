// Every shipped level is played to its end through the real game loop, with the mouse, by a player
// who always takes the move search's best move: no level may freeze on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/headless_driver.hpp"
#include "session/animation_assistant.hpp"
#include "session/session_assistant.hpp"
#include "tests/scenarios/scenario_board.hpp"

namespace {

using scenario::ShippedLevels;

// Twelve minutes of game time: a level lasts a few minutes at most, even with its win bonus.
constexpr long kFrameCap = 60L * 60 * 12;
constexpr long kPopupOpens = 60;

using Cells = std::tuple<int, int, int, int>;

// The best move that has not already been tried since the field last changed, or none.
const SessionAssistant::Move* Best(const std::vector<SessionAssistant::Move>& moves, const std::set<Cells>& tried) {
  const SessionAssistant::Move* best = nullptr;
  for (const SessionAssistant::Move& m : moves) {
    if (tried.count({m.fromX, m.fromY, m.toX, m.toY}) != 0) continue;
    if (best == nullptr || m.potencial > best->potencial) best = &m;
  }
  return best;
}

// The game takes a swap now: the goal is still open and the limit not spent.
bool TakesSwaps() {
  const SessionAssistant* session = SessionAssistant::main();
  const AnimationAssistant* animation = AnimationAssistant::main();
  if (animation == nullptr || !animation->iteraction) return false;
  if (LevelProfile::main()->limitation == Limitation::Time) return session->timeLeft > 0;
  return session->movesCount > 0;
}

struct Outcome {
  std::string page;
  nlohmann::json busy;
  std::string failure;
};

Outcome Play(int level, uint64_t seed) {
  DriverOptions o;
  o.level = level;
  o.seed = seed;
  HeadlessDriver driver(o);
  if (!driver.ok()) return {"", {}, driver.error()};
  std::set<Cells> tried;
  nlohmann::json lastField;
  while (!driver.LevelEnded()) {
    if (driver.frame() > kFrameCap) return {driver.page(), {}, "still playing at the frame cap"};
    if (driver.page() == "NoMoreMoves") {
      driver.Step(kPopupOpens);
      if (!driver.Click("GiveUpButton")) return {driver.page(), {}, "the out-of-moves page has no give-up button"};
      driver.Step(2);
      continue;
    }
    if (!driver.Calm() || !TakesSwaps()) {
      driver.Step(1);
      continue;
    }
    // A swap that left the field as it was was played back; the next try takes the next best move.
    nlohmann::json field = driver.State()["field"];
    if (field != lastField) tried.clear();
    lastField = std::move(field);
    const std::vector<SessionAssistant::Move> moves = SessionAssistant::main()->FindMoves();
    const SessionAssistant::Move* move = Best(moves, tried);
    if (move == nullptr) {
      if (!moves.empty()) return {driver.page(), {}, "every move the search offers is played back"};
      driver.Step(1);  // the shuffle comes once the field has been calm for a second
      continue;
    }
    tried.insert({move->fromX, move->fromY, move->toX, move->toY});
    driver.Swap(move->fromX, move->fromY, move->toX > move->fromX ? Side::Right : Side::Top);
    driver.Step(4);
  }
  return {driver.page(), driver.State()["busy"], ""};
}

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, IsPlayedToAResultPageWithoutFreezing) {
  for (uint64_t seed : {uint64_t(7), uint64_t(31)}) {
    const Outcome end = Play(GetParam(), seed);
    const std::string where = "level " + std::to_string(GetParam()) + ", seed " + std::to_string(seed);
    ASSERT_EQ(end.failure, "") << where << ", on the page \"" << end.page << "\"";
    EXPECT_TRUE(end.page == "YouWin" || end.page == "YouLose") << where << " ended on \"" << end.page << "\"";
    EXPECT_EQ(end.busy, (nlohmann::json{{"animate", 0}, {"matching", 0}, {"gravity", 0}})) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EveryLevel, ::testing::Range(1, ShippedLevels() + 1));

TEST(EveryLevel, ThePackIsThere) { EXPECT_GE(ShippedLevels(), 15); }

}  // namespace
