// Interstitial requests, their log lines and where they show.
#include "services/ad_mediation_script.hpp"

#include "platform/log.hpp"
#include "platform/published.hpp"
#include "services/service_settings.hpp"

namespace {
// Two interstitial slots live in the current world's statics, where the static request and show
// calls reach them. Start fills both, showing uses one up, and a close event requests both again,
// which closes the circle. A request destroys what its slot held before putting a new
// advertisement there.
struct Slots {
  std::shared_ptr<InterstitialAd> interstitial;
  std::shared_ptr<InterstitialAd> interstitial2;
};
Slots& TheSlots() { return World::current().statics<Slots>(); }

void DestroyAd(std::shared_ptr<InterstitialAd>& ad) {
  if (ad) ad->Destroy();
  ad.reset();
}

void Request(std::shared_ptr<InterstitialAd>& slot, ServiceSettings::AdUnit unit) {
  AdMediationScript* owner = AdMediationScript::main();
  AdService* service = Advertising::service();
  // This check precedes the destruction below, so without an owner or a service the slot keeps the
  // advertisement it has.
  if (owner == nullptr || service == nullptr) return;
  DestroyAd(slot);
  slot = service->CreateInterstitial(ServiceSettings::UnitId(unit));
  // A service that creates nothing leaves the slot null, which Show treats as not ready.
  if (!slot) return;
  using Self = AdMediationScript;
  // Binds a member function to the owner, so the five events can share one adapter.
  auto handler = [owner](void (Self::*h)(Advertisement*, AdArgs)) {
    return [owner, h](Advertisement* sender, AdArgs args) { (owner->*h)(sender, std::move(args)); };
  };
  slot->OnAdLoaded.AddListener(owner, handler(&Self::HandleOnAdLoaded));
  slot->OnAdFailedToLoad.AddListener(owner, handler(&Self::HandleOnAdFailedToLoad));
  slot->OnAdOpening.AddListener(owner, handler(&Self::HandleOnAdOpened));
  slot->OnAdClosed.AddListener(owner, handler(&Self::HandleOnAdClosed));
  slot->OnAdLeavingApplication.AddListener(owner, handler(&Self::HandleOnAdLeavingApplication));
  // Loading starts after all listeners are attached, so even a result that arrives at once is
  // heard.
  slot->LoadAd(AdRequest{});
}

bool Show(const std::shared_ptr<InterstitialAd>& ad) {
  // The player's setting is read at each show, not at the request. An advertisement refused for
  // that reason stays in its slot, ready if the setting changes.
  if (!ad || !ad->IsLoaded() || !ServiceSettings::InterstitialsOn()) return false;
  ad->Show();
  return true;
}
}  // namespace

AdMediationScript* AdMediationScript::main() { return MainOf<AdMediationScript>(); }
std::shared_ptr<InterstitialAd>& AdMediationScript::interstitial() { return TheSlots().interstitial; }
std::shared_ptr<InterstitialAd>& AdMediationScript::interstitial2() { return TheSlots().interstitial2; }

void AdMediationScript::RequestInterstitial1() { Request(interstitial(), ServiceSettings::AdUnit::Interstitial1); }
void AdMediationScript::RequestInterstitial2() { Request(interstitial2(), ServiceSettings::AdUnit::Interstitial2); }

bool AdMediationScript::ShowInterstitial() { return Show(interstitial()); }
bool AdMediationScript::ShowInterstitial2() { return Show(interstitial2()); }

// Publishing happens before Start, whose requests give up when main() is null.
void AdMediationScript::Awake() { Publish(this); }

void AdMediationScript::Start() {
  if (AdService* service = Advertising::service()) service->Initialize([] {});
  RequestInterstitial1();
  RequestInterstitial2();
}

void AdMediationScript::OnDestroy() {
  // The slots are not members of this object, so they must be emptied by hand when it goes.
  DestroyAd(interstitial());
  DestroyAd(interstitial2());
  Log::Info("Ads Are DESTROYED!!!!");
}

void AdMediationScript::HandleOnAdLoaded(Advertisement*, AdArgs) { Log::Info("HandleAdLoaded event received"); }

void AdMediationScript::HandleOnAdFailedToLoad(Advertisement*, AdArgs args) {
  // A failure requests nothing new; the slot waits for the next request.
  Log::Info("HandleFailedToReceiveAd event received with message: " + args.message);
}

void AdMediationScript::HandleOnAdOpened(Advertisement*, AdArgs) { Log::Info("HandleAdOpened event received"); }

void AdMediationScript::HandleOnAdClosed(Advertisement*, AdArgs) {
  Log::Info("HandleAdClosed event received");
  // Closing either advertisement renews both slots, so one still loaded in the other slot is
  // replaced too.
  RequestInterstitial1();
  RequestInterstitial2();
}

void AdMediationScript::HandleOnAdLeavingApplication(Advertisement*, AdArgs) {
  Log::Info("HandleAdLeavingApplication event received");
}
