// The end of a level under interruptions: whatever the player taps while the win plays out, the game
// comes to rest on an end page, the level list or the next level's start, never on a board that takes
// no input.
#include <gtest/gtest.h>

#include <string>

#include "app/headless_driver.hpp"
#include "services/service_settings.hpp"
#include "session/session_assistant.hpp"
#include "tests/support/line_of_three.hpp"

namespace {

TEST(LevelEnd, PauseAndItsButtonsWhileTheWinPlaysOutReachAnEndPage) {
  for (const char* button : {"RestartButton", "ResumeButton", "HomeButton"}) {
    for (const int wait : {0, 1, 2, 4, 8, 16, 32, 64, 128, 200}) {
      SCOPED_TRACE(std::string(button) + " " + std::to_string(wait) + " frames after the target was reached");
      DriverOptions options;
      options.profile = test_support::LineOfThree(5, 3, 6, 9);  // the swap wins with three stars
      options.seed = 3;
      HeadlessDriver driver(options);
      ASSERT_TRUE(driver.ok()) << driver.error();
      // A restart shows an advertisement that waits for its close; this is about the level's own end.
      ServiceSettings::SetInterstitialsOn(false);
      ASSERT_TRUE(driver.RunUntilCalm(60 * 60));
      driver.Swap(2, 2, Side::Right);
      ASSERT_TRUE(driver.RunUntil([] { return SessionAssistant::main()->reachedTheTarget; }, 600));
      driver.Step(wait);
      if (!driver.Click("PauseButton")) continue;  // the field's controls are gone already
      driver.Step(30);
      EXPECT_TRUE(driver.Click(button)) << driver.page();
      driver.Step(60 * 30);  // long enough for every page and routine of the level's end to have run
      const std::string page = driver.page();
      const bool ended =
          page == "YouWin" || page == "YouWinBestScore" || page == "LevelList" || page == "LevelSelectedPopup";
      EXPECT_TRUE(ended) << "stuck on " << driver.page() << ", playing " << SessionAssistant::main()->isPlaying;
    }
  }
}

}  // namespace
