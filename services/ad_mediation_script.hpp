// The two interstitial advertisement slots: requested at start, shown at level transitions, and
// requested again after every close.
#pragma once

#include <memory>

#include "platform/advertising.hpp"
#include "platform/behaviour.hpp"

class AdMediationScript : public Behaviour {
 public:
  static AdMediationScript* main();
  static std::shared_ptr<InterstitialAd>& interstitial();
  static std::shared_ptr<InterstitialAd>& interstitial2();

  static void RequestInterstitial1();
  static void RequestInterstitial2();
  // Show a slot's advertisement when it has loaded and the player has not switched them off;
  // returns whether one was shown.
  static bool ShowInterstitial();
  static bool ShowInterstitial2();

  void HandleOnAdLoaded(Advertisement* sender, AdArgs args);
  void HandleOnAdFailedToLoad(Advertisement* sender, AdArgs args);
  void HandleOnAdOpened(Advertisement* sender, AdArgs args);
  void HandleOnAdClosed(Advertisement* sender, AdArgs args);
  void HandleOnAdLeavingApplication(Advertisement* sender, AdArgs args);

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};
