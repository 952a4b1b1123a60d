// Advertising notifications reach the game on the main thread at the start of a frame, never for a
// freed advertisement; addresses open only through the URL call and only when they are web addresses.
#include "platform/advertising.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "platform/scene_object.hpp"
#include "platform/url.hpp"
#include "platform/world.hpp"
#include "tests/support/scripted_ad_service.hpp"

namespace {

using test_support::ScriptedAdService;

// Records, in its update, whether the advertisement had loaded by then.
class LoadProbe : public Behaviour {
 public:
  // Must be set before the first frame, because Update dereferences it without a check.
  std::shared_ptr<RewardedAd> ad;
  std::vector<bool> loadedAtUpdate;

 protected:
  void Update() override { loadedAtUpdate.push_back(ad->IsLoaded()); }
};

TEST(Advertising, NotificationsFromAnotherThreadRunOnTheMainThreadAtTheStartOfTheNextFrame) {
  World world;
  auto service = std::make_shared<ScriptedAdService>();
  Advertising::set_service(service);
  // The closing expectation needs the pump to run ahead of the probe within a frame.
  SceneObject::Create("Ads")->AddBehaviour<AdvertisingPump>();
  LoadProbe* probe = SceneObject::Create("Probe")->AddBehaviour<LoadProbe>();
  probe->ad = service->CreateRewarded("unit");
  std::vector<std::thread::id> ranOn;
  // The list is written without a lock; joining the service thread before it is read orders the
  // two threads, so a listener run on the wrong thread would show as an entry.
  probe->ad->OnAdLoaded.AddListener(nullptr,
                                    [&](Advertisement*, AdArgs) { ranOn.push_back(std::this_thread::get_id()); });
  // A frame before any load gives the probe its first entry, false.
  world.Step(1.0 / 60);

  std::thread service_thread([&] { probe->ad->LoadAd(AdRequest{}); });
  service_thread.join();
  EXPECT_TRUE(ranOn.empty()) << "nothing runs on the service's thread";
  world.Step(1.0 / 60);
  ASSERT_EQ(ranOn.size(), 1u);
  EXPECT_EQ(ranOn[0], std::this_thread::get_id());
  // The probe updates after the pump within the same frame, so it already sees the load.
  EXPECT_EQ(probe->loadedAtUpdate, (std::vector<bool>{false, true}));
}

TEST(Advertising, NotificationsRunInOrderAndThoseOfAFreedAdvertisementAreDropped) {
  World world;
  auto service = std::make_shared<ScriptedAdService>();
  Advertising::set_service(service);
  std::vector<std::string> seen;
  auto kept = service->CreateInterstitial("kept");
  auto dropped = service->CreateInterstitial("dropped");
  // Raw pointers add no owner here, so the loop cannot keep the second advertisement alive past
  // its reset.
  for (auto* ad : {kept.get(), dropped.get()}) {
    ad->OnAdLoaded.AddListener(nullptr, [&](Advertisement* a, AdArgs) { seen.push_back(a->adUnitId() + " loaded"); });
    ad->OnAdOpening.AddListener(nullptr, [&](Advertisement* a, AdArgs) { seen.push_back(a->adUnitId() + " opened"); });
  }
  kept->LoadAd(AdRequest{});
  dropped->LoadAd(AdRequest{});
  // Released between its load request and the run of the queue, which is the moment a stale
  // notification could still reach its listener.
  dropped.reset();
  service->queue().RunPending();
  kept->Show();
  service->queue().RunPending();
  EXPECT_EQ(seen, (std::vector<std::string>{"kept loaded", "kept opened"}));
  // The notification of the freed advertisement must leave the queue too, not stay behind
  // undelivered.
  EXPECT_EQ(service->queue().pending(), 0u);
}

TEST(Url, OnlyWebAddressesAreHandedToTheSystem) {
  World world;
  std::vector<std::string> opened;
  // The opener reports success for whatever it gets, so a false from Open can come only from the
  // address check.
  Url::SetOpener([&](const std::string& a) {
    opened.push_back(a);
    return true;
  });
  // The refused rows cover a missing scheme, other schemes, a scheme with nothing after it, and a
  // space or line break inside an otherwise valid address.
  const std::pair<const char*, bool> cases[] = {
      {"https://store.example/app?id=1", true},
      {"http://store.example/", true},
      {"", false},
      {"https://", false},
      {"file:///etc/passwd", false},
      {"--help", false},
      {"https://store.example/a b", false},
      {"https://store.example/\n;rm -rf ~", false},
      {"javascript:alert(1)", false},
      {"store.example", false},
  };
  for (auto [address, openable] : cases) {
    SCOPED_TRACE(address);
    EXPECT_EQ(Url::IsOpenable(address), openable);
    EXPECT_EQ(Url::Open(address), openable);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://store.example/app?id=1", "http://store.example/"}));
}

}  // namespace
