// Whole levels played headless through the real game loop with scripted mouse and touch input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/headless_driver.hpp"
#include "board/level_profile.hpp"
#include "pieces/chip.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"
#include "presentation/score_star.hpp"
#include "presentation/ui_assistant.hpp"
#include "session/session_assistant.hpp"
#include "tests/support/line_of_three.hpp"

namespace {

using test_support::LineOfThree;

constexpr long kLong = 60 * 120;  // two minutes of game time

DriverOptions Options(std::shared_ptr<LevelProfile> profile, uint64_t seed = 3) {
  DriverOptions o;
  o.profile = std::move(profile);
  o.seed = seed;
  return o;
}

// Null marks a cell without a slot and -1 an empty slot, so neither counts. The number check has
// to come first, because get<int>() throws on null.
int CountChips(const nlohmann::json& state) {
  int n = 0;
  for (const auto& row : state["field"]["chips"])
    for (const auto& c : row)
      if (c.is_number() && c.get<int>() >= 0) ++n;
  return n;
}

// The profile allows 5 moves and sets the stars at 100, 200 and 300, out of reach of a 9-point
// line, so the level stays open and the field can be examined after the match.
TEST(Play, ALineOfThreeScoresNinePointsAndCostsAMove) {
  HeadlessDriver driver(Options(LineOfThree(5, 100, 200, 300)));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong)) << driver.State().dump();
  EXPECT_EQ(driver.page(), "Field");
  EXPECT_EQ(CountChips(driver.State()), 12);
  driver.Swap(2, 2, Side::Right);
  // These frames let the swap get under way; without them the wait for calm could end at once on
  // the field that has not yet reacted.
  driver.Step(4);
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  nlohmann::json state = driver.State();
  // Three matched chips at 3 points each.
  EXPECT_EQ(state["score"], 9);
  EXPECT_EQ(state["movesLeft"], 4);
  // 12 chips less the 3 matched: nothing refills this board, which is what makes the count exact.
  EXPECT_EQ(CountChips(state), 9);
  EXPECT_EQ(state["field"]["chips"][0][0], -1) << "the top row's line is gone";
  EXPECT_EQ(state["busy"], (nlohmann::json{{"animate", 0}, {"matching", 0}, {"gravity", 0}}));
}

TEST(Play, ASwapWithoutAMatchPlaysBackAndCostsNoMove) {
  HeadlessDriver driver(Options(LineOfThree(5, 100, 200, 300)));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  // Taken only after the field has settled, so the comparison at the end sees nothing but the
  // effect of the swap.
  nlohmann::json before = driver.State()["field"]["chips"];
  driver.Swap(0, 0, Side::Right);
  driver.Step(4);
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  nlohmann::json state = driver.State();
  EXPECT_EQ(state["movesLeft"], 5);
  EXPECT_EQ(state["score"], 0);
  EXPECT_EQ(state["field"]["chips"], before) << "the chips are back where they were";
}

TEST(Play, TouchSwapsWorkLikeTheMouse) {
  HeadlessDriver driver(Options(LineOfThree(5, 100, 200, 300)));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  // Cell y counts from the bottom, so (2, 2) is in the top row of this three-row board. It is the
  // same swap as the mouse test's, hence the same 9 points.
  Vec2 from = driver.CellOnScreen(2, 2);
  Vec2 to = driver.CellOnScreen(3, 2);
  driver.TouchDown(0, from);
  driver.Step(1);
  // The finger passes the halfway point and gets a frame at each stage, so the game sees a drag
  // and not a jump. The touch id stays 0 from press to release.
  driver.TouchMove(0, Vec2::Lerp(from, to, 0.5f));
  driver.Step(1);
  driver.TouchMove(0, to);
  driver.Step(1);
  driver.TouchUp(0, to);
  driver.Step(1);
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  EXPECT_EQ(driver.State()["score"], 9);
}

// One move brings 9 points against a first star at 100, so the level cannot be won.
TEST(Play, AMovesLevelIsLostWhenTheMovesRunOutBelowTheFirstStar) {
  HeadlessDriver driver(Options(LineOfThree(1, 100, 200, 300)));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  // Read before the swap, as the later check is relative to it; value() yields 0 if the inventory
  // has no such entry.
  const int lives = driver.State()["profile"]["inventory"].value("live", 0);
  driver.Swap(2, 2, Side::Right);
  ASSERT_TRUE(driver.RunUntil([&] { return driver.page() == "NoMoreMoves"; }, kLong)) << driver.page();
  driver.Step(60);  // let the popup finish opening
  ASSERT_TRUE(driver.Click("GiveUpButton"));
  ASSERT_TRUE(driver.RunUntilLevelEnds(kLong)) << driver.page();
  nlohmann::json state = driver.State();
  EXPECT_EQ(state["page"], "YouLose");
  EXPECT_EQ(state["score"], 9);
  EXPECT_EQ(state["profile"]["inventory"].value("live", 0), lives - 1) << "a lost level costs a life";
  // Scores are keyed by the level number as text; a loss leaves no entry and does not raise the
  // unlocked level.
  EXPECT_FALSE(state["profile"]["scores"].contains("1"));
  EXPECT_EQ(state["profile"]["current_level"], 1);
}

// With the stars at 3, 6 and 9, the single 9-point line reaches the third one exactly.
TEST(Play, ALevelIsWonWithThreeStarsAtTheThirdStarsScoreAndTheResultIsSaved) {
  HeadlessDriver driver(Options(LineOfThree(5, 3, 6, 9)));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  driver.Swap(2, 2, Side::Right);
  ASSERT_TRUE(driver.RunUntilLevelEnds(kLong)) << driver.page();
  nlohmann::json state = driver.State();
  EXPECT_EQ(state["page"], "YouWin");
  driver.Step(60);
  int shown = 0;
  // Only stars beneath the win page are counted, since other pages may hold stars of their own.
  for (ScoreStar* star : World::current().FindObjectsOfType<ScoreStar>())
    if (star->sceneObject()->IsChildOf(SceneObject::Find("YouWin"))) shown += star->filled ? 1 : 0;
  EXPECT_EQ(shown, 3) << "the win page shows three stars";
  // The line scores 9; the moves left, burnt into bombs at the win, score on top of it.
  const int score = state["score"];
  EXPECT_GT(score, 9);
  EXPECT_EQ(state["profile"]["scores"]["1"], score);
  EXPECT_EQ(state["profile"]["current_level"], 2) << "the next level is unlocked";
  // And it is really in the store, not only in memory.
  EXPECT_NE(World::current().settings()->GetString("Profile_score").find("1:" + std::to_string(score)),
            std::string::npos);
}

TEST(Play, ATimeLevelCountsDownOnlyWhileTheGameRunsAtFullSpeed) {
  auto profile = LineOfThree(5, 100, 200, 300);
  profile->limitation = Limitation::Time;
  profile->duration = 60;
  HeadlessDriver driver(Options(profile));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  driver.Step(1);
  const float start = driver.State()["timeLeft"];
  driver.Step(5 * 60);
  const float afterPlay = driver.State()["timeLeft"];
  // 300 frames are five seconds at 60 frames a second; the tolerance accepts a drop from 3.99 to
  // 6.01.
  EXPECT_NEAR(start - afterPlay, 5, 1.01);
  UIAssistant::main()->ShowPage("Pause");  // the pause page stops the game's clock
  driver.Step(5 * 60);
  EXPECT_EQ(driver.State()["page"], "Pause");
  // Another 300 frames pass under the pause page, and the time left must still equal the value
  // read before it opened.
  EXPECT_FLOAT_EQ(driver.State()["timeLeft"].get<float>(), afterPlay);
}

TEST(Play, TheSameSeedAndInputPlayTheSameGame) {
  auto play = [](uint64_t seed) {
    DriverOptions o;
    o.level = 1;
    o.seed = seed;
    HeadlessDriver driver(o);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a lambda
    // returning json cannot do.
    EXPECT_TRUE(driver.ok()) << driver.error();
    driver.RunUntilCalm(kLong);
    for (int i = 0; i < 3; ++i) {
      driver.Swap(3, 3 + i, Side::Right);
      driver.Step(4);
      driver.RunUntilCalm(kLong);
    }
    nlohmann::json s = driver.State();
    // This entry is left out of the comparison; everything else in the state must match between
    // equal runs.
    s.erase("pagesShown");
    return s;
  };
  nlohmann::json a = play(11);
  EXPECT_EQ(a, play(11));
  // Guards against a seed that is ignored, which would let the equality above pass for nothing.
  EXPECT_NE(a["field"], play(12)["field"]);
}

TEST(Play, BusyCountersFollowTheChipsAndSettleAtZeroOnAShippedLevel) {
  DriverOptions o;
  o.level = 1;
  o.seed = 5;
  HeadlessDriver driver(o);
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  for (int i = 0; i < 6; ++i) {
    driver.Swap(i, 2, Side::Top);
    // Stepping one frame at a time checks the counters during the swap and the falls, 240 frames
    // or four seconds per swap, not just at rest.
    for (int f = 0; f < 240; ++f) {
      driver.Step(1);
      SessionAssistant* s = SessionAssistant::main();
      int flagged = 0;
      for (Chip* c : World::current().FindObjectsOfType<Chip>(true)) flagged += c->gravity() ? 1 : 0;
      // The session's gravity counter must equal the number of chips whose own flag is set; a chip
      // that changed its flag without the counter would show up on that very frame.
      ASSERT_EQ(s->gravity, flagged) << "frame " << driver.frame();
      ASSERT_GE(s->matching, 0);
      ASSERT_GE(s->animate, 0);
    }
    ASSERT_TRUE(driver.RunUntilCalm(kLong));
    EXPECT_EQ(driver.State()["busy"], (nlohmann::json{{"animate", 0}, {"matching", 0}, {"gravity", 0}}));
  }
}

}  // namespace

namespace {

// Carries the level number as its parameter and adds nothing else.
class ShippedLevel : public ::testing::TestWithParam<int> {};

// Every shipped level builds, fills, settles and takes a few player swaps without upsetting the
// busy counters.
TEST_P(ShippedLevel, BuildsSettlesAndTakesSwaps) {
  DriverOptions o;
  o.level = GetParam();
  // Seeds run from 101 for level 1 to 115 for level 15: different for each level, yet the same on
  // every run.
  o.seed = 100 + uint64_t(GetParam());
  HeadlessDriver driver(o);
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong)) << driver.State().dump();
  EXPECT_GT(CountChips(driver.State()), 0);
  const int w = driver.State()["field"]["width"];
  const int h = driver.State()["field"]["height"];
  for (int i = 0; i < 4; ++i) {
    // The remainders keep the starting cell on the board whatever its size. On 8 by 8 the four
    // swaps start at (0, 1), (3, 6), (6, 3) and (1, 0), going up, right, up, right.
    driver.Swap((i * 3) % w, (i * 5 + 1) % h, i % 2 ? Side::Right : Side::Top);
    driver.Step(4);
    // A swap may finish the level or use up its moves, so those states end the wait as well as
    // calm does.
    driver.RunUntil([&] { return driver.Calm() || driver.LevelEnded() || driver.page() == "NoMoreMoves"; }, kLong);
  }
  nlohmann::json state = driver.State();
  // The counters are required to be zero only while the level is still in play; on another page
  // the wait may have stopped before the field was calm.
  if (state["page"] == "Field") {
    EXPECT_EQ(state["busy"], (nlohmann::json{{"animate", 0}, {"matching", 0}, {"gravity", 0}}));
  }
}

// Range excludes its end, so this covers levels 1 to 15.
INSTANTIATE_TEST_SUITE_P(Pack, ShippedLevel, ::testing::Range(1, 16));

}  // namespace
