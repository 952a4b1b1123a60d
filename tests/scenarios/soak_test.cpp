// Soak: every shipped level, and a board of bombs for every mix of the table, played by a scripted
// player who swaps at random. Nothing may crash or freeze: after every swap the field comes to rest
// within a frame limit, and the busy counters always agree with the pieces that hold them up.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pieces/chip.hpp"
#include "pieces/chip_type_behaviour.hpp"
#include "platform/world.hpp"
#include "session/animation_assistant.hpp"
#include "session/session_assistant.hpp"
#include "tests/scenarios/scenario_board.hpp"

namespace scenario {
namespace {

// A swap and all it sets off settle within a minute of game time, or the field froze.
constexpr long kSettle = 60 * 60;
constexpr long kPopupOpens = 60;

// The counters are raised and lowered only through flags on the pieces, so they must match them.
::testing::AssertionResult CountersMatchThePieces() {
  const SessionAssistant* session = SessionAssistant::main();
  int gravity = 0;
  int matching = 0;
  for (Chip* c : World::current().FindObjectsOfType<Chip>()) gravity += c->gravity() ? 1 : 0;
  for (ChipTypeBehaviour* t : World::current().FindObjectsOfType<ChipTypeBehaviour>())
    matching += t->matching() ? 1 : 0;
  if (session->gravity == gravity && session->matching == matching && session->animate >= 0)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "gravity " << session->gravity << " for " << gravity << " falling pieces, "
                                       << "matching " << session->matching << " for " << matching << ", animate "
                                       << session->animate;
}

bool TakesSwaps() {
  const SessionAssistant* session = SessionAssistant::main();
  const AnimationAssistant* animation = AnimationAssistant::main();
  if (session == nullptr || animation == nullptr || !animation->iteraction) return false;
  if (LevelProfile::main()->limitation == Limitation::Time) return session->timeLeft > 0;
  return session->movesCount > 0;
}

// The scripted player: half the time any move the search offers, a quarter of the time its best one
// (a bomb mix when there is one), and otherwise any two neighbours, so that swaps that are played back
// are part of the soak too.
void RandomSwap(HeadlessDriver& driver, std::mt19937& random) {
  const std::vector<SessionAssistant::Move> moves = SessionAssistant::main()->FindMoves();
  const int width = LevelProfile::main()->width;
  const int height = LevelProfile::main()->height;
  const unsigned pick = random() % 4;
  if (!moves.empty() && pick != 0) {
    const SessionAssistant::Move* m = &moves[random() % moves.size()];
    if (pick == 1)
      for (const SessionAssistant::Move& other : moves)
        if (other.potencial > m->potencial) m = &other;
    driver.Swap(m->fromX, m->fromY, m->toX > m->fromX ? Side::Right : Side::Top);
  } else {
    const int x = int(random() % unsigned(width));
    const int y = int(random() % unsigned(height));
    driver.Swap(x, y, x + 1 < width && random() % 2 == 0 ? Side::Right : y + 1 < height ? Side::Top : Side::Left);
  }
  driver.Step(4);
}

// Plays up to `swaps` random swaps, or to the level's end; a failure names what went wrong.
std::string Soak(HeadlessDriver& driver, int swaps, uint64_t seed) {
  if (!driver.ok()) return driver.error();
  if (!driver.RunUntilCalm(kSettle)) return "the level never settled at the start";
  std::mt19937 random{uint32_t(seed)};
  for (int played = 0; played < swaps && !driver.LevelEnded();) {
    if (driver.page() == "NoMoreMoves") {
      driver.Step(kPopupOpens);
      if (!driver.Click("GiveUpButton")) return "the out-of-moves page has no give-up button";
      driver.Step(2);
      continue;
    }
    if (!driver.RunUntil([&] { return driver.Calm() || driver.LevelEnded() || driver.page() == "NoMoreMoves"; },
                         kSettle))
      return "froze after " + std::to_string(played) + " swaps, busy " + driver.State()["busy"].dump();
    if (driver.LevelEnded() || driver.page() == "NoMoreMoves") continue;
    if (const auto counters = CountersMatchThePieces(); !counters) return counters.message();
    if (!TakesSwaps()) {
      driver.Step(1);
      continue;
    }
    RandomSwap(driver, random);
    ++played;
  }
  // A level that ended went through its ending (on a win, the bonus) with nothing left busy.
  if (driver.LevelEnded() && driver.State()["busy"] != kIdle)
    return "busy at the end: " + driver.State()["busy"].dump();
  return "";
}

class SoakLevel : public ::testing::TestWithParam<int> {};

TEST_P(SoakLevel, RandomSwapsNeitherCrashNorFreeze) {
  DriverOptions o;
  o.level = GetParam();
  o.seed = uint64_t(100 + GetParam());
  HeadlessDriver driver(o);
  EXPECT_EQ(Soak(driver, 30, o.seed), "") << "level " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Shipped, SoakLevel, ::testing::Range(1, ShippedLevels() + 1));

// The mix table and bomb kinds of the game as it boots.
std::vector<SessionAssistant::Mix> LiveMixes() {
  HeadlessDriver driver(Options({{"123", "231", "312"}, {}, {}}));
  if (!driver.ok() || !driver.RunUntil([] { return SessionAssistant::main() != nullptr; }, 60)) return {};
  return SessionAssistant::main()->mixes;
}

TEST(SoakMixes, BoardsOfEveryMixPairNeitherCrashNorFreeze) {
  const std::vector<SessionAssistant::Mix> mixes = LiveMixes();
  ASSERT_FALSE(mixes.empty());
  // Random colours, refilled from the top; the two kinds of the pair stand side by side in four places.
  const std::vector<std::string> chips(7, "0000000");
  const std::vector<std::string> layout = {".......", ".ab.ba.", ".......", "...ab..", ".......", ".ba.ab.", "......."};
  uint64_t seed = 1;
  for (const SessionAssistant::Mix& row : mixes) {
    SCOPED_TRACE(row.pair.a + " + " + row.pair.b);
    Board board{chips, {}, layout, 12, 1000000, true};
    for (std::string& line : board.powerups)
      for (char& cell : line)
        if (cell != '.') cell = char('0' + LevelCode(cell == 'a' ? row.pair.a : row.pair.b));
    HeadlessDriver driver(Options(board, ++seed));
    // The middle pair is mixed first, so every board shows its mix at least once; random swaps follow.
    ASSERT_TRUE(driver.ok()) << driver.error();
    ASSERT_TRUE(driver.RunUntilCalm(kSettle));
    const int moves = SessionAssistant::main()->movesCount;
    driver.Swap(3, 3, Side::Right);
    ASSERT_TRUE(driver.RunUntil([&] { return SessionAssistant::main()->movesCount < moves; }, 60))
        << "the middle pair was not taken";
    EXPECT_EQ(Soak(driver, 8, seed), "");
    // A mix costs a move without counting as a swap; the board is far from won, so no bonus spends moves.
    const SessionAssistant* session = SessionAssistant::main();
    EXPECT_GT(board.moves - session->movesCount - session->swapEvent, 0) << "no pair of the board was mixed";
  }
}

}  // namespace
}  // namespace scenario
