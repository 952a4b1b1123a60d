// The advertising service the game ships with: full-screen advertisements for the game's own
// levels, boosters and shop, drawn in the game, with no network at all.
#pragma once

#include <memory>
#include <string>

#include "platform/advertising.hpp"

class HouseAdService : public AdService {
 public:
  // How long a rewarded advertisement runs before its reward is earned, in real seconds.
  float rewardedSeconds = 5;

  void Initialize(std::function<void()> onComplete) override;
  std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override;
  std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) override;

 private:
  // The advertisements take turns with what they show.
  std::shared_ptr<int> shown_ = std::make_shared<int>(0);
};
