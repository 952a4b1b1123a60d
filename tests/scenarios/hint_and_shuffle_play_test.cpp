// Hints and shuffles in the real game loop, driven with the mouse: a calm field hints at a move, and a
// field without a move is shuffled into one that has a move and no ready group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless_driver.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/animation.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

namespace {

constexpr long kLong = 60 * 60;

int FlashingChips() {
  int n = 0;
  for (Chip* c : World::current().FindObjectsOfType<Chip>()) n += c->anim && c->anim->IsPlaying("Flashing") ? 1 : 0;
  return n;
}

// A 6 x 6 field in five colours where no swap makes anything (rows top first, level colours 1 to 5).
std::shared_ptr<LevelProfile> NoMoveLevel() {
  const std::vector<std::string> rows = {"433123", "254214", "315454", "442351", "235442", "243243"};
  auto p = std::make_shared<LevelProfile>();
  p->width = 6;
  p->height = 6;
  p->chipCount = 5;
  p->moveCount = 20;
  for (int r = 0; r < 6; ++r)
    for (int x = 0; x < 6; ++x) p->SetChip(x, r, rows[size_t(r)][size_t(x)] - '0');
  return p;
}

// The field builder counts the start of a level as its first event, so the first hint needs no move.
TEST(HintAndShufflePlay, ACalmFieldHintsAtAMoveFiveSecondsAfterTheLastEvent) {
  DriverOptions o;
  o.level = 1;
  o.seed = 7;
  HeadlessDriver driver(o);
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));  // calm for half a second now
  driver.Step(60 * 4);
  EXPECT_EQ(FlashingChips(), 0) << "four and a half calm seconds are not enough";
  driver.Step(60);
  EXPECT_GE(FlashingChips(), 3) << "the chips of a group the hinted move would make";

  const int events = SessionAssistant::main()->eventCount;
  driver.Swap(0, 0, Side::Right);
  ASSERT_TRUE(driver.RunUntil([&] { return SessionAssistant::main()->eventCount > events; }, kLong));
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  EXPECT_EQ(FlashingChips(), 0) << "the event ended the hint";
  driver.Step(60 * 4);
  EXPECT_EQ(FlashingChips(), 0);
  driver.Step(60);
  EXPECT_GE(FlashingChips(), 3) << "a new event, a new hint";
}

TEST(HintAndShufflePlay, AFieldWithoutAMoveIsShuffledIntoOneWithAMoveAndNoReadyGroup) {
  DriverOptions o;
  o.profile = NoMoveLevel();
  o.seed = 3;
  HeadlessDriver driver(o);
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  SessionAssistant* session = SessionAssistant::main();
  ASSERT_TRUE(session->FindMoves().empty());
  ASSERT_TRUE(session->isPlaying);
  const nlohmann::json before = driver.State()["field"]["chips"];

  ASSERT_TRUE(driver.RunUntil([&] { return !session->isPlaying; }, 90)) << "no shuffle a second after the start";
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  const nlohmann::json after = driver.State();
  EXPECT_NE(after["field"]["chips"], before);
  EXPECT_EQ(after["score"], 0) << "no group went off by itself";
  EXPECT_EQ(after["movesLeft"], 20);
  EXPECT_FALSE(session->FindMoves().empty());

  // The move the search offers is one the player can really make.
  const SessionAssistant::Move move = session->FindMoves().front();
  driver.Swap(move.fromX, move.fromY, move.toX > move.fromX ? Side::Right : Side::Top);
  ASSERT_TRUE(driver.RunUntil([&] { return session->movesCount == 19; }, kLong));
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  EXPECT_GT(driver.State()["score"], 0);
}

}  // namespace
