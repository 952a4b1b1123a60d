// Lives through the real game loop: a lost level costs one, the map counts down to the next, and
// the clock brings it back, also across a restart of the game.
#include <gtest/gtest.h>

#include <chrono>

#include "board/level_profile.hpp"
#include "platform/camera.hpp"
#include "progress/level_button.hpp"
#include "progress/level_map.hpp"
#include "progress/profile_assistant.hpp"
#include "tests/scenarios/progress_scenario.hpp"
#include "tests/support/line_of_three.hpp"

namespace {

using progress_scenario::SavedGame;
using namespace std::chrono_literals;

// A limit in frames, not a wait: 7200 frames are two minutes of play at 60 a second, and a run
// that reaches it fails.
constexpr long kLong = 60 * 120;

class LivesScenario : public SavedGame {
 protected:
  // The fallback of -1 sets a missing entry apart from a player who really has 0 lives.
  int Lives() { return driver->State()["profile"]["inventory"].value("live", -1); }
  std::string Timer() { return TextOf("LevelList", "Timer"); }

  // Boots straight into a level with a single move, spends it and gives up, ending on the lose
  // page. It returns void because the ASSERT macros leave the function they stand in with a plain
  // return.
  void LoseALevel() {
    DriverOptions o = Options();
    o.startOnMap = false;
    o.profile = test_support::LineOfThree(1, 100, 200, 300);  // 9 points of the 100 needed
    Boot(o);
    ASSERT_TRUE(driver->RunUntilCalm(kLong));
    driver->Swap(2, 2, Side::Right);
    ASSERT_TRUE(driver->RunUntil([&] { return driver->page() == "NoMoreMoves"; }, kLong)) << driver->page();
    driver->Step(60);
    ASSERT_TRUE(driver->Click("GiveUpButton"));
    ASSERT_TRUE(driver->RunUntilLevelEnds(kLong));
    ASSERT_EQ(driver->page(), "YouLose");
    driver->Step(30);
  }
};

TEST_F(LivesScenario, ALostLevelAtFiveShowsFourAndTheTimerRunsToTheNextLife) {
  Save("live:5;seed:10", 1);
  LoseALevel();
  EXPECT_EQ(Lives(), 4);
  EXPECT_EQ(TextOf("Lives", "Count"), "4");
  EXPECT_EQ(Timer(), "20:00");
  // Only AdvanceClock moves the time that lives go by: 20:00 less 61 seconds is 18:59. The frames
  // stepped afterwards let the game notice the change.
  driver->AdvanceClock(61s);
  driver->Step(30);
  EXPECT_EQ(Timer(), "18:59") << "the label counts down";
  // Together with the 61 seconds above this makes 19:59, one second short of the life. The 90
  // frames that follow must not use up that second.
  driver->AdvanceClock(20min - 61s - 1s);
  driver->Step(90);
  EXPECT_EQ(Lives(), 4);
  EXPECT_EQ(Timer(), "00:01");
  driver->AdvanceClock(1s);
  driver->Step(90);
  EXPECT_EQ(Lives(), 5);
  EXPECT_EQ(TextOf("Lives", "Count"), "5");
  EXPECT_EQ(Timer(), "(no Timer)") << "full lives show no timer";
}

TEST_F(LivesScenario, TimeAwayCountsAcrossARestart) {
  Save("live:5;seed:10", 1);
  LoseALevel();
  ASSERT_EQ(Lives(), 4);
  // The old game has to be gone before the next one boots from the same save.
  driver.reset();  // the game closes; the lost life was saved with the lose page

  Boot(Options());
  driver->Step(70);
  EXPECT_EQ(Lives(), 4) << "the life is not due yet";
  EXPECT_EQ(Timer(), "20:00") << "the due time was kept";
  driver->AdvanceClock(20min);
  driver->Step(70);
  EXPECT_EQ(Lives(), 5);
  EXPECT_EQ(TextOf("Lives", "Text"), "Full");
}

TEST_F(LivesScenario, WithoutLivesALevelWaitsForTheNextOne) {
  // Level 2 is the current one, so level 1 is open and only the lack of lives can hold it back.
  Save("live:0;seed:10", 2);
  SaveNextLifeDue(20min);
  Boot(Options());
  driver->Step(70);
  ASSERT_EQ(Lives(), 0);
  // Looks the button up on every call, since the map may have moved or been rebuilt in between.
  // Without a matching button nothing is tapped, and the page check after the call fails.
  const auto tapLevelOne = [this] {
    LevelMap& map = *LevelMap::main();
    for (LevelButton* b : World::current().FindObjectsOfType<LevelButton>())
      if (b->level == 1) {
        const Vec2 at = map.mapCamera->WorldToScreenPoint(b->sceneObject()->position());
        driver->Press(at);
        driver->Step(1);
        driver->Release(at);
        driver->Step(40);
      }
  };
  tapLevelOne();
  EXPECT_EQ(driver->page(), "NotEnoughLives");
  EXPECT_EQ(TextOf("NotEnoughLives", "Timer"), "20:00");
  ASSERT_TRUE(driver->Click("CloseButton"));
  driver->Step(40);
  driver->AdvanceClock(20min);
  driver->Step(70);
  // One wait of 20 minutes brings one life, not a full set.
  EXPECT_EQ(Lives(), 1);
  tapLevelOne();
  EXPECT_EQ(driver->page(), "LevelSelectedPopup");
}

}  // namespace
