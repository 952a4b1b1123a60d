// A scripted advertising service for tests: loads succeed or fail as the test says, and a shown
// advertisement waits until the test finishes it, watched to the end or closed early.
#pragma once

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/advertising.hpp"

namespace test_support {

class ScriptedAdService : public AdService {
 public:
  // Units whose loads fail, with this message; "*" fails every unit.
  std::set<std::string> failingUnits;
  std::string failMessage = "No fill";
  int initializations = 0;
  // The unit of every advertisement made, in order.
  std::vector<std::string> madeUnits;
  std::vector<std::string> shownUnits;

  void Initialize(std::function<void()> onComplete) override {
    ++initializations;
    if (onComplete) onComplete();
  }
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override {
    return Make<InterstitialAd>(adUnitId);
  }
  std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override {
    return Make<RewardedAd>(adUnitId);
  }

  // The advertisement on screen, or none.
  Advertisement* showing() const {
    for (const auto& weak : made_)
      if (auto ad = weak.lock(); ad && Script(*ad).state == State::Showing) return ad.get();
    return nullptr;
  }
  // Ends the advertisement on screen: a rewarded one watched to the end earns its reward first.
  // The notifications arrive in the next frame, as a real service's would.
  void Finish(bool watchedToTheEnd) {
    Advertisement* ad = showing();
    if (ad == nullptr) return;
    Script(*ad).state = State::Used;
    if (watchedToTheEnd)
      if (auto* rewarded = dynamic_cast<Scripted<RewardedAd>*>(ad))
        rewarded->Send([](Advertisement& a) { static_cast<RewardedAd&>(a).OnUserEarnedReward.Fire(&a, {"coins", 1}); });
    Script(*ad).Send([](Advertisement& a) { a.OnAdClosed.Fire(&a, {}); });
  }
  void LeaveApplication() {
    if (auto* ad = dynamic_cast<Scripted<InterstitialAd>*>(showing()))
      ad->Send([](Advertisement& a) { static_cast<InterstitialAd&>(a).OnAdLeavingApplication.Fire(&a, {}); });
  }
  // How many advertisements of the unit were made.
  long MadeFor(const std::string& unit) const { return std::count(madeUnits.begin(), madeUnits.end(), unit); }

 private:
  enum class State { Idle, Loading, Loaded, Failed, Showing, Used, Destroyed };
  struct Base {
    virtual ~Base() = default;
    virtual void Send(std::function<void(Advertisement&)> notification) = 0;
    State state = State::Idle;
  };
  template <class Kind>
  class Scripted : public Kind, public Base {
   public:
    Scripted(std::string unit, std::shared_ptr<AdNotificationQueue> queue, ScriptedAdService* service)
        : Kind(std::move(unit), std::move(queue)), service_(service) {}
    void LoadAd(const AdRequest&) override {
      if (state != State::Idle) return;
      state = State::Loading;
      const bool fail = service_->failingUnits.count("*") || service_->failingUnits.count(this->adUnitId());
      const std::string message = service_->failMessage;
      Send([fail, message](Advertisement& a) {
        auto& self = dynamic_cast<Scripted&>(a);
        if (self.state != State::Loading) return;
        self.state = fail ? State::Failed : State::Loaded;
        if (fail)
          a.OnAdFailedToLoad.Fire(&a, {message});
        else
          a.OnAdLoaded.Fire(&a, {});
      });
    }
    bool IsLoaded() const override { return state == State::Loaded; }
    void Show() override {
      if (state != State::Loaded) return;
      state = State::Showing;
      service_->shownUnits.push_back(this->adUnitId());
      this->Raise(&Advertisement::OnAdOpening);
    }
    void Destroy() override { state = State::Destroyed; }
    void Send(std::function<void(Advertisement&)> notification) override { this->Deliver(std::move(notification)); }

   private:
    ScriptedAdService* service_;
  };

  template <class Kind>
  std::shared_ptr<Kind> Make(const std::string& unit) {
    auto ad = std::make_shared<Scripted<Kind>>(unit, sharedQueue(), this);
    madeUnits.push_back(unit);
    made_.push_back(ad);
    return ad;
  }
  static Base& Script(Advertisement& ad) { return dynamic_cast<Base&>(ad); }

  // Weak, so that what the game lets go of is gone, as with a real service.
  std::vector<std::weak_ptr<Advertisement>> made_;
};

}  // namespace test_support
