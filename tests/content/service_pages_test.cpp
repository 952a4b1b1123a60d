// The interstitials switch on the pause popup: it flips the player's setting, keeps it on disk and
// says which way it stands.
#include <gtest/gtest.h>

#include "content/pages.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "presentation/ui_assistant.hpp"
#include "services/service_settings.hpp"
#include "tests/support/temp_settings.hpp"

namespace {

TEST(InterstitialsSwitch, FlipsThePlayersSettingAndKeepsIt) {
  World world;
  test_support::TempSettings settings;
  PageCalls calls;
  calls.ShowInterstitial = [] {};
  SceneObject* canvas = BuildUI(calls);
  world.Step(1.0 / 60);
  UIAssistant::main()->ShowPage("Pause", true);
  world.Step(1.0 / 60);
  Button* button = nullptr;
  for (Button* b : canvas->GetBehavioursInChildren<Button>())
    if (b->sceneObject()->name() == "InterstitialsButton") button = b;
  ASSERT_NE(button, nullptr);
  UIText* caption = button->sceneObject()->FindChild("Caption")->GetBehaviour<UIText>();
  EXPECT_EQ(caption->text, "Ads between levels: on");

  button->Click();
  EXPECT_FALSE(ServiceSettings::InterstitialsOn());
  EXPECT_EQ(caption->text, "Ads between levels: off");
  settings.Open();  // as after a restart
  EXPECT_FALSE(ServiceSettings::InterstitialsOn());
  button->Click();
  EXPECT_TRUE(ServiceSettings::InterstitialsOn());
}

}  // namespace
