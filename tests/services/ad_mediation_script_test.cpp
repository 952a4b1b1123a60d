// The interstitial slots with a scripted advertising service: their units, the handlers' log lines,
// the requests after a close, and when one may show.
#include "services/ad_mediation_script.hpp"

#include <gtest/gtest.h>

#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"
#include "services/service_settings.hpp"
#include "tests/support/scripted_ad_service.hpp"
#include "tests/support/temp_settings.hpp"

namespace {

using test_support::ScriptedAdService;

// Steps the two interstitial slots through loading, showing, closing and failing against a
// scripted advertising service. The fixture installs the service first, and Start then puts the
// pump and the slots on one scene object. Results are read from the units the service recorded,
// the slots' static accessors and the captured log. Tests step a frame between causing an event
// and looking for its log line.
class Interstitials : public ::testing::Test {
 protected:
  void SetUp() override { Advertising::set_service(service); }
  // Called by the tests rather than by SetUp, so that unit settings and failures can be arranged
  // before the first requests go out.
  void Start() {
    SceneObject* o = SceneObject::Create("AdMediationScript");
    o->AddBehaviour<AdvertisingPump>();
    mediation = o->AddBehaviour<AdMediationScript>();
    Frame();  // started: both requested
    Frame();  // loaded
  }
  void Frame() { world.Step(1.0 / 60); }
  // Compares whole lines captured since the last Clear; it shows that an event was logged, not how
  // often or in what order.
  bool Logged(const std::string& line) const {
    for (const auto& l : log.lines())
      if (l.text == line) return true;
    return false;
  }

  World world;
  test_support::TempSettings settings;
  std::shared_ptr<ScriptedAdService> service = std::make_shared<ScriptedAdService>();
  AdMediationScript* mediation = nullptr;
  Log::Capture log;
};

TEST_F(Interstitials, BothSlotsLoadForTheUnitsOfTheSettingsAndAreAskedForAgainAfterAClose) {
  // Only the second slot gets a unit here, so the list below shows one default and one configured
  // unit.
  world.settings()->SetString(ServiceSettings::UnitKey(ServiceSettings::AdUnit::Interstitial2), "deployed-2");
  Start();
  EXPECT_EQ(service->initializations, 1);
  EXPECT_EQ(service->madeUnits, (std::vector<std::string>{"house-interstitial-1", "deployed-2"}));
  ASSERT_TRUE(AdMediationScript::interstitial()->IsLoaded());
  ASSERT_TRUE(AdMediationScript::interstitial2()->IsLoaded());
  EXPECT_TRUE(Logged("HandleAdLoaded event received"));

  ASSERT_TRUE(AdMediationScript::ShowInterstitial2());
  EXPECT_EQ(service->shownUnits, (std::vector<std::string>{"deployed-2"}));
  Frame();
  EXPECT_TRUE(Logged("HandleAdOpened event received"));
  service->LeaveApplication();
  Frame();
  EXPECT_TRUE(Logged("HandleAdLeavingApplication event received"));
  // Kept to compare after the close: only the second slot was shown, yet the first is replaced
  // too, making 2 + 2 units.
  auto first = AdMediationScript::interstitial();
  service->Finish(true);
  Frame();
  EXPECT_TRUE(Logged("HandleAdClosed event received"));
  EXPECT_EQ(service->madeUnits.size(), 4u) << "both slots replaced";
  EXPECT_NE(AdMediationScript::interstitial(), first);
  Frame();
  EXPECT_TRUE(AdMediationScript::interstitial()->IsLoaded());
  EXPECT_TRUE(AdMediationScript::interstitial2()->IsLoaded());

  log.Clear();
  mediation->sceneObject()->Destroy();
  Frame();
  EXPECT_TRUE(Logged("Ads Are DESTROYED!!!!"));
  EXPECT_EQ(AdMediationScript::interstitial(), nullptr);
  EXPECT_EQ(AdMediationScript::interstitial2(), nullptr);
}

TEST_F(Interstitials, AFailedLoadIsLoggedWithTheServicesMessageAndNothingShows) {
  service->failingUnits = {"house-interstitial-1"};
  service->failMessage = "Network unreachable";
  Start();
  EXPECT_TRUE(Logged("HandleFailedToReceiveAd event received with message: Network unreachable"));
  EXPECT_FALSE(AdMediationScript::ShowInterstitial());
  // Extra frames give a repeated request time to appear; the count must stay at the one from
  // Start.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(service->MadeFor("house-interstitial-1"), 1) << "not asked for again until a close";
  EXPECT_TRUE(service->shownUnits.empty());
}

TEST_F(Interstitials, APlayerWhoSwitchedThemOffSeesNone) {
  Start();
  // Both slots have loaded, so the setting alone causes the refusals, and they use up nothing: the
  // first slot still shows afterwards.
  ServiceSettings::SetInterstitialsOn(false);
  EXPECT_FALSE(AdMediationScript::ShowInterstitial());
  EXPECT_FALSE(AdMediationScript::ShowInterstitial2());
  ServiceSettings::SetInterstitialsOn(true);
  EXPECT_TRUE(AdMediationScript::ShowInterstitial());
  EXPECT_FALSE(AdMediationScript::ShowInterstitial()) << "one showing is used up";
  EXPECT_EQ(service->shownUnits, (std::vector<std::string>{"house-interstitial-1"}));
}

}  // namespace
