// House advertisements: loaded at once (or failing, by a setting), shown as a HouseAdView.
#include "services/house_ad_service.hpp"

#include <type_traits>

#include "platform/scene_object.hpp"
#include "services/house_ad_view.hpp"
#include "services/service_settings.hpp"

namespace {

// An advertisement goes from Idle through Loading, Loaded and Showing to Used, and loading or
// showing in the wrong state does nothing. Load results and rewards are handed on through Deliver,
// while Show opens a view whose callbacks lead back to the reward and close events. Advertisements
// from one service share a queue and a turn counter.
enum class AdState { Idle, Loading, Loaded, Showing, Used };

// What both kinds share; `Base` is the kind's interface.
template <class Base>
class HouseAd : public Base {
 public:
  HouseAd(std::string adUnitId, std::shared_ptr<AdNotificationQueue> queue, std::shared_ptr<int> turn,
          float rewardedSeconds)
      : Base(std::move(adUnitId), std::move(queue)), turn_(std::move(turn)), rewardedSeconds_(rewardedSeconds) {}

  void LoadAd(const AdRequest&) override {
    if (state_ != AdState::Idle) return;
    state_ = AdState::Loading;
    // The setting is read when loading is asked for, so changing it before delivery has no effect
    // on this load.
    const bool fail = ServiceSettings::HouseAdsFail();
    this->Deliver([fail](Advertisement& ad) {
      auto& self = static_cast<HouseAd&>(ad);
      // Destroy may have come between the request and this delivery; the state is then Used and no
      // event fires.
      if (self.state_ != AdState::Loading) return;
      // A failure returns to Idle, so LoadAd can be tried again on the same object.
      self.state_ = fail ? AdState::Idle : AdState::Loaded;
      if (fail)
        ad.OnAdFailedToLoad.Fire(&ad, {"No house advertisement to show"});
      else
        ad.OnAdLoaded.Fire(&ad, {});
    });
  }

  bool IsLoaded() const override { return state_ == AdState::Loaded; }

  void Show() override {
    if (state_ != AdState::Loaded) return;
    state_ = AdState::Showing;
    // The view's callbacks hold the advertisement weakly, so an open view does not keep it alive;
    // once it is gone they do nothing.
    std::weak_ptr<Advertisement> weak = this->weak_from_this();
    // The counter gives 0, 1, 2, 0 and so on, which are Levels, Booster, Shop and Levels again,
    // counted across both kinds.
    const auto offer = HouseAdView::Offer((*turn_)++ % 3);
    view_ = HouseAdView::Open(
        offer, rewardedSeconds_,
        [weak] {
          if (auto ad = weak.lock()) static_cast<HouseAd&>(*ad).Earned();
        },
        [weak] {
          if (auto ad = weak.lock()) static_cast<HouseAd&>(*ad).Closed();
        });
    this->Raise(&Advertisement::OnAdOpening);
  }

  void Destroy() override {
    state_ = AdState::Used;
    // Taking the view down this way skips its close callback, so OnAdClosed is not raised.
    if (view_) view_->sceneObject()->Destroy();
  }

 private:
  void Earned() {
    // Only the rewarded kind has a reward event, so the interstitial version compiles to nothing.
    if constexpr (std::is_same_v<Base, RewardedAd>)
      this->Deliver([](Advertisement& ad) {
        static_cast<RewardedAd&>(ad).OnUserEarnedReward.Fire(&ad, {"Reward", 1});
      });
  }
  void Closed() {
    state_ = AdState::Used;
    this->Raise(&Advertisement::OnAdClosed);
  }

  AdState state_ = AdState::Idle;
  std::shared_ptr<int> turn_;
  float rewardedSeconds_;
  Ref<HouseAdView> view_;
};

}  // namespace

void HouseAdService::Initialize(std::function<void()> onComplete) {
  if (onComplete) onComplete();
}

std::shared_ptr<InterstitialAd> HouseAdService::CreateInterstitial(const std::string& adUnitId) {
  // Zero seconds makes the view an interstitial, with no countdown.
  return std::make_shared<HouseAd<InterstitialAd>>(adUnitId, sharedQueue(), shown_, 0.0f);
}

std::shared_ptr<RewardedAd> HouseAdService::CreateRewarded(const std::string& adUnitId) {
  // The duration is copied here, so a later change affects only advertisements created afterwards.
  return std::make_shared<HouseAd<RewardedAd>>(adUnitId, sharedQueue(), shown_, rewardedSeconds);
}
