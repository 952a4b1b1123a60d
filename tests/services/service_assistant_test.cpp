// The rating prompt over the real pages: when it comes, what each answer stores and opens, and
// that it waits for panel animations.
#include "services/service_assistant.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "content/pages.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/url.hpp"
#include "platform/world.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/profile_assistant.hpp"
#include "tests/support/temp_settings.hpp"

namespace {

// One run of the game's pages with the prompt's controller; the settings outlive it.
struct GameRun {
  // The order matters. The random numbers are seeded before the pages are built, and the first-run
  // level start is turned off before the first frame, so the run begins on the map. The profile's
  // routines are stopped before the level is set, so none is left to run over it.
  explicit GameRun(test_support::TempSettings& settings, int currentLevel, uint64_t seed = 5) {
    settings.Open();
    Random::InitState(seed);
    // Records the address in place of opening it and reports success. The opener captures this
    // run, so a GameRun must stay where it was built.
    Url::SetOpener([this](const std::string& a) {
      opened.push_back(a);
      return true;
    });
    services = SceneObject::Create("ServiceAssistant")->AddBehaviour<ServiceAssistant>();
    auto* profile = SceneObject::Create("ProfileAssistant")->AddBehaviour<ProfileAssistant>();
    profile->firstRunStartsLevel = false;
    canvas = BuildUI(PageCalls{});
    Frames(1);
    profile->StopAllRoutines();
    profile->local_profile->current_level = currentLevel;
    ui = UIAssistant::main();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(1.0 / 60);
  }
  // Leaves the map for a popup over it and comes back, waiting out the animations.
  void ReturnToMap() {
    ui->ShowPage("YouWin", true);
    Frames(2);
    ui->ShowPage("LevelList");
    // Half a second, enough for the popup's hide animation to end and for the prompt to come if it
    // is due.
    Frames(30);
  }
  bool Prompted() const { return ui->GetCurrentPage() == "RateIt"; }
  // Clicks the first button of that name anywhere under the canvas. A missing button fails the
  // test but does not stop it.
  void Press(const std::string& name) {
    for (Button* b : canvas->GetBehavioursInChildren<Button>())
      if (b->sceneObject()->name() == name) return b->Click();
    ADD_FAILURE() << "no button " << name;
  }
  // A panel that can't be found counts as not shown, so a misspelt name would satisfy a check that
  // it is hidden.
  bool PanelShown(const std::string& name) const {
    SceneObject* o = canvas->FindChild(name);
    return o != nullptr && o->activeSelf();
  }

  World world;
  ServiceAssistant* services = nullptr;
  SceneObject* canvas = nullptr;
  UIAssistant* ui = nullptr;
  std::vector<std::string> opened;
};

// A seed whose first draw brings the prompt.
uint64_t LuckySeed() {
  World scratch;
  // About three seeds in ten qualify, so the search ends quickly. The result helps only while the
  // prompt's draw is the first one after seeding: another random draw while the pages are built or
  // first shown would shift the sequence and break the tests that use it.
  for (uint64_t seed = 1;; ++seed) {
    Random::InitState(seed);
    if (Random::value() <= 0.3f) return seed;
  }
}

TEST(RatingPrompt, ComesOnReturnsToTheMapWithAChanceOfThreeInTenFromLevelThreeOn) {
  test_support::TempSettings settings;
  // The two levels on either side of the limit.
  for (int level : {2, 3}) {
    SCOPED_TRACE(level);
    GameRun run(settings, level);
    int prompts = 0;
    // At three in ten, 200 returns give about 60 prompts, with a standard deviation of about 6.5.
    // The accepted range of 41 to 79 is roughly three deviations each way, and the fixed seed
    // makes the count the same on every run.
    for (int i = 0; i < 200; ++i) {
      run.ReturnToMap();
      if (run.Prompted()) ++prompts;
      // Without this reset the prompt would come at most once in the run, and there would be no
      // rate to count.
      run.services->rate_it_showed = false;
    }
    if (level == 2)
      EXPECT_EQ(prompts, 0);
    else
      EXPECT_TRUE(prompts > 40 && prompts < 80) << prompts;
  }
}

TEST(RatingPrompt, LaterPutsItOffForTheRunOnly) {
  test_support::TempSettings settings;
  // The same seed serves both runs, so chance can't explain why the prompt comes or stays away on
  // the first return.
  const uint64_t seed = LuckySeed();
  {
    GameRun run(settings, 3, seed);
    run.ReturnToMap();
    ASSERT_TRUE(run.Prompted());
    run.Press("LaterButton");
    run.Frames(30);
    EXPECT_FALSE(run.PanelShown("RateIt"));
    EXPECT_FALSE(run.PanelShown("Dim")) << "the map is usable again";
    EXPECT_TRUE(run.opened.empty());
    // If the prompt were still possible, 30 returns without one would have a chance of 0.7 to the
    // 30th power, about 1 in 44,000.
    for (int i = 0; i < 30; ++i) run.ReturnToMap();
    EXPECT_FALSE(run.Prompted());
    EXPECT_FALSE(run.world.settings()->HasKey("Rated"));
  }
  // Starts over on the same settings after the first run's world is gone. "Later" stored nothing
  // there, so the prompt may come again.
  GameRun restarted(settings, 3, seed);
  restarted.ReturnToMap();
  EXPECT_TRUE(restarted.Prompted());
}

// One way to answer the prompt: the button pressed, the store address in the settings, and the
// addresses that must have been opened as a result.
struct Answer {
  const char* button;
  const char* storeAddress;
  std::vector<std::string> opened;
};

class Answers : public ::testing::TestWithParam<Answer> {};

TEST_P(Answers, RateItAndNoThanksStopItForGood) {
  const Answer& a = GetParam();
  test_support::TempSettings settings;
  const uint64_t seed = LuckySeed();
  {
    GameRun run(settings, 5, seed);
    run.world.settings()->SetString("StoreAddress", a.storeAddress);
    run.ReturnToMap();
    ASSERT_TRUE(run.Prompted());
    run.Press(a.button);
    run.Frames(30);
    EXPECT_FALSE(run.PanelShown("RateIt"));
    EXPECT_EQ(run.opened, a.opened);
    // The mark is stored for either button and does not depend on whether an address was opened.
    EXPECT_EQ(run.world.settings()->GetInt("Rated"), 1);
  }
  // The restarted run has a fresh assistant, so only the stored mark can keep the prompt away.
  GameRun restarted(settings, 5, seed);
  for (int i = 0; i < 30; ++i) restarted.ReturnToMap();
  EXPECT_FALSE(restarted.Prompted());
}

INSTANTIATE_TEST_SUITE_P(Buttons, Answers,
                         ::testing::Values(Answer{"RateItButton",
                                                  "https://store.example/seed-garden",
                                                  {"https://store.example/seed-garden"}},
                                           Answer{"RateItButton", "", {}},
                                           Answer{"NoThanksButton", "https://store.example/seed-garden", {}}));

TEST(RatingPrompt, WaitsForPanelAnimationsAndGivesUpWhenAnotherPageCameMeanwhile) {
  test_support::TempSettings settings;
  const uint64_t seed = LuckySeed();
  // Both variants use the lucky seed, so in the second one it is the other page, and not the draw,
  // that prevents the prompt.
  for (bool leaveMeanwhile : {false, true}) {
    SCOPED_TRACE(leaveMeanwhile);
    GameRun run(settings, 3, seed);
    run.ui->ShowPage("YouWin", true);
    run.Frames(2);
    run.ui->ShowPage("LevelList");  // the win popup's hide animation starts
    if (leaveMeanwhile) run.ui->ShowPage("Store", true);
    run.Frames(1);
    if (!leaveMeanwhile) {
      // Proves that an animation is really running at this point, without which the case would say
      // nothing about waiting.
      ASSERT_GT(CPanel::uiAnimation(), 0);
    }
    // One second, long enough for the animations to end and for the waiting prompt to decide.
    run.Frames(60);
    EXPECT_EQ(run.Prompted(), !leaveMeanwhile);
  }
}

}  // namespace
