// The house advertisements drawn in the game: a rewarded one earns its reward only when its
// countdown has run out, closing early earns nothing, the game stands still behind them, and loads
// fail when the setting says so; the back key is the advertisement's while it shows.
#include "services/house_ad_service.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/input.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/system.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "presentation/android_back_button.hpp"
#include "services/house_ad_view.hpp"
#include "tests/support/temp_settings.hpp"

namespace {

// Fixture for tests that drive an advertisement from loading to closing by stepping the world.
// Listeners put the name of each event into one list, and the tests compare the whole list, so a
// missing, repeated or misplaced event fails them.
class HouseAds : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_shared<HouseAdService>();
    Advertising::set_service(service);
    SceneObject::Create("Ads")->AddBehaviour<AdvertisingPump>();
  }
  void Frames(int n) {
    // A step is a sixtieth of a second, so 60 frames make one second of the countdown. The
    // countdown runs on these steps even while the time scale is 0.
    for (int i = 0; i < n; ++i) world.Step(1.0 / 60);
  }
  template <class Ad>
  void Track(Ad& ad) {
    // The listeners capture the fixture and write into its list, so an advertisement must not
    // raise events after the fixture is gone.
    ad.OnAdLoaded.AddListener(nullptr, [this](Advertisement*, AdArgs) { events.push_back("loaded"); });
    ad.OnAdFailedToLoad.AddListener(nullptr,
                                    [this](Advertisement*, AdArgs a) { events.push_back("failed: " + a.message); });
    ad.OnAdOpening.AddListener(nullptr, [this](Advertisement*, AdArgs) { events.push_back("opened"); });
    ad.OnAdClosed.AddListener(nullptr, [this](Advertisement*, AdArgs) { events.push_back("closed"); });
  }
  // Attaches the listeners before the load, so the outcome can't be missed, and steps one frame,
  // after which the load has been reported. The list therefore already starts with "loaded" when a
  // test gets the advertisement.
  std::shared_ptr<RewardedAd> LoadedRewarded() {
    auto ad = service->CreateRewarded("house-rewarded-moves");
    Track(*ad);
    ad->OnUserEarnedReward.AddListener(nullptr, [this](Advertisement*, Reward) { events.push_back("earned"); });
    ad->LoadAd(AdRequest{});
    Frames(1);
    return ad;
  }
  // Gives null both when no advertisement was opened and when its object is on its way out, so a
  // closed one counts as gone even if the object still exists for a moment.
  HouseAdView* View() {
    SceneObject* o = SceneObject::Find("HouseAd");
    return o && !o->destroying() ? o->GetBehaviour<HouseAdView>() : nullptr;
  }
  // Needs an advertisement on the screen, because the found object is used without a check. An
  // unknown name gives null.
  Button* ButtonNamed(const std::string& name) {
    for (Button* b : SceneObject::Find("HouseAd")->GetBehavioursInChildren<Button>())
      if (b->sceneObject()->name() == name) return b;
    return nullptr;
  }
  // Also needs an advertisement on the screen. The answer "none" means that the view has no text
  // object called "Seconds", which is how an interstitial is told from a rewarded one.
  std::string Countdown() {
    for (UIText* t : SceneObject::Find("HouseAd")->GetBehavioursInChildren<UIText>())
      if (t->sceneObject()->name() == "Seconds") return t->text;
    return "none";
  }

  // Declared first, so it is built before the members below and destroyed after them.
  World world;
  test_support::TempSettings settings;
  std::shared_ptr<HouseAdService> service;
  std::vector<std::string> events;
};

TEST_F(HouseAds, ARewardedOneClosedBeforeItsCountdownEndsEarnsNothing) {
  auto ad = LoadedRewarded();
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  Frames(1);
  ASSERT_NE(View(), nullptr);
  EXPECT_EQ(Countdown(), "5");
  EXPECT_EQ(Time::timeScale(), 0.0f) << "the game waits behind the advertisement";
  // With the frame before, about four of the five seconds have passed. The display shows the
  // second that has begun, so it reads 1 and not 0, and the reward is still out of reach.
  Frames(60 * 4);
  EXPECT_EQ(Countdown(), "1");
  ButtonNamed("CloseButton")->Click();
  Frames(2);
  EXPECT_EQ(View(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "closed"}));
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(ad->IsLoaded()) << "an advertisement shows once";
  // The one load was used up by the first showing, so this call opens nothing until the
  // advertisement is loaded again.
  ad->Show();
  EXPECT_EQ(View(), nullptr);
}

TEST_F(HouseAds, ARewardedOneWatchedToTheEndEarnsItsRewardOnceThenCloses) {
  auto ad = LoadedRewarded();
  ad->Show();
  // 302 frames are about 5.03 seconds, a little past the countdown, so rounding in the summed
  // steps can't leave it unfinished. The view is still open afterwards: earning the reward does
  // not close it.
  Frames(60 * 5 + 2);
  EXPECT_TRUE(View()->earned());
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "earned"}));
  // Another second with the countdown at its end would show a reward given again in a later frame.
  Frames(60);
  ButtonNamed("CloseButton")->Click();
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "earned", "closed"}));
}

TEST_F(HouseAds, AnInterstitialHasNoCountdownAndGivesBackTheTimeScaleOfThePageShownMeanwhile) {
  // Half speed differs from both the 0 of the advertisement and the 1 set later, so giving back
  // the value from the time of opening would be noticed.
  Time::set_timeScale(0.5f);
  auto ad = service->CreateInterstitial("house-interstitial-1");
  Track(*ad);
  ad->LoadAd(AdRequest{});
  Frames(1);
  ad->Show();
  Frames(1);
  EXPECT_EQ(Countdown(), "none");
  Time::set_timeScale(1);  // a page switched behind the advertisement
  // In this frame the advertisement stops the game again, and it keeps the 1 it found as the value
  // to give back.
  Frames(1);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  ButtonNamed("OkButton")->Click();
  // Checked with no frame in between: the click itself must restore the time scale.
  EXPECT_EQ(Time::timeScale(), 1.0f);
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "closed"}));
}

TEST_F(HouseAds, TheBackKeyClosesTheAdvertisementAndNotThePageBelow) {
  SceneObject* giveUp = SceneObject::Create("GiveUpButton");
  int pressed = 0;
  giveUp->AddBehaviour<Button>()->onClick.AddListener([&] { ++pressed; });
  giveUp->AddBehaviour<AndroidBackButton>();
  // One full press of the key. Each change gets an input frame of its own followed by a world
  // step, so the press is seen as new and the release is over before the next press begins.
  auto backKey = [this] {
    Input::state().BeginFrame();
    Input::state().KeyDown(Key::Escape);
    Frames(1);
    Input::state().BeginFrame();
    Input::state().KeyUp(Key::Escape);
    Frames(1);
  };
  auto ad = LoadedRewarded();
  ad->Show();
  Frames(1);
  // Both the advertisement and the page's button could answer this press. The advertisement takes
  // it and closes without a reward, as its countdown has barely begun, and the button's count
  // stays at 0.
  backKey();
  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(View(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"loaded", "opened", "closed"}));
  backKey();
  EXPECT_EQ(pressed, 1) << "the page has its back key again";
}

TEST_F(HouseAds, LoadsFailWhenTheSettingSaysSo) {
  // Has to be set before the load, whose outcome it decides. The later Show then opens nothing and
  // adds no "opened" to the list.
  world.settings()->SetInt("HouseAdsFail", 1);
  auto ad = service->CreateInterstitial("house-interstitial-1");
  Track(*ad);
  ad->LoadAd(AdRequest{});
  Frames(1);
  EXPECT_FALSE(ad->IsLoaded());
  ad->Show();
  Frames(1);
  EXPECT_EQ(View(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"failed: No house advertisement to show"}));
}

TEST_F(HouseAds, EveryOfferDrawsPicturesThatShipWithTheGame) {
  using Offer = HouseAdView::Offer;
  for (Offer offer : {Offer::Levels, Offer::Booster, Offer::Shop}) {
    // The view is opened directly, without the service or a loaded advertisement, because only its
    // pictures matter here.
    HouseAdView* view = HouseAdView::Open(offer, 5, {}, {});
    for (UIImage* image : view->sceneObject()->GetBehavioursInChildren<UIImage>()) {
      if (image->sprite.empty()) continue;
      EXPECT_TRUE(std::filesystem::exists(AssetDir() / "sprites" / image->sprite))
          << image->sceneObject()->name() << ": " << image->sprite;
    }
    view->Close();
    // Lets the closed view's object go before the next offer opens its own.
    Frames(1);
  }
}

}  // namespace
