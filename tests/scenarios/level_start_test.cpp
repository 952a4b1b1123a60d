// Starting a level from the level list through the start popup, tapped as a player taps it.
#include <gtest/gtest.h>

#include "app/headless_driver.hpp"
#include "board/game_camera.hpp"
#include "platform/scene_object.hpp"
#include "presentation/c_panel.hpp"
#include "services/service_settings.hpp"

namespace {

constexpr long kLong = 60 * 120;

// Plays level 1 until calm, then leaves it for the level list and opens level 1's start popup.
void OpenTheStartPopup(HeadlessDriver& driver) {
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  auto settledOn = [&driver](const char* page) {
    return driver.RunUntil([&] { return driver.page() == page && CPanel::uiAnimation() == 0; }, kLong);
  };
  ASSERT_TRUE(driver.Click("PauseButton"));
  ASSERT_TRUE(settledOn("Pause"));
  ASSERT_TRUE(driver.Click("HomeButton"));
  ASSERT_TRUE(settledOn("LevelList"));
  driver.Step(5);  // the map lays out its locations
  ASSERT_TRUE(driver.Click("Level1"));
  ASSERT_TRUE(settledOn("LevelSelectedPopup"));
}

TEST(LevelStart, ASecondTapOnPlayWhileThePopupAnimatesIsIgnored) {
  DriverOptions options;
  options.level = 1;
  HeadlessDriver driver(options);
  // The advertisements between levels would take the taps this test makes on the popup.
  ServiceSettings::SetInterstitialsOn(false);
  OpenTheStartPopup(driver);
  ASSERT_TRUE(driver.Click("PlayButton"));
  driver.Step(6);
  ASSERT_GT(CPanel::uiAnimation(), 0) << "the popup is still on its way out";
  ASSERT_TRUE(driver.Click("PlayButton"));
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  driver.Step(90);  // the camera's slide lasts about 0.8 s

  GameCamera* camera = GameCamera::main();
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->playing);
  CameraPoint goal = camera->PlayPosition(camera->GetTargetSize());
  Vec2 at = camera->sceneObject()->position();
  EXPECT_NEAR(at.x, goal.x, 1e-3);
  EXPECT_NEAR(at.y, goal.y, 1e-3) << "the field is in view, not above it";
  EXPECT_EQ(driver.page(), "Field");
}

}  // namespace
