// The full-screen house advertisement on a canvas above every page: one of the game's own offers,
// a close button, and for a rewarded one a countdown that earns the reward when it runs out.
#pragma once

#include <functional>
#include <vector>

#include "platform/behaviour.hpp"

class AndroidBackButton;
class UIText;

class HouseAdView : public Behaviour {
 public:
  enum class Offer { Levels, Booster, Shop };

  // Builds the advertisement at the scene root. `rewardedSeconds` above 0 makes it a rewarded one.
  // `onEarned` runs when its countdown has run out, `onClosed` when the player closes it.
  static HouseAdView* Open(Offer offer, float rewardedSeconds, std::function<void()> onEarned,
                           std::function<void()> onClosed);

  void Close();
  bool earned() const { return earned_; }
  float secondsLeft() const { return secondsLeft_; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  void HoldGameTime();
  void ShowCountdown();
  // The back key belongs to the advertisement while it shows, not to the buttons of the pages below.
  void TakeBackKey();
  void GiveBackKey();

  float secondsLeft_ = 0;
  bool rewarded_ = false;
  bool earned_ = false;
  bool closed_ = false;
  // The game stands still behind the advertisement; this is the time scale to give back.
  float gameTimeScale_ = 1;
  std::function<void()> onEarned_;
  std::function<void()> onClosed_;
  std::vector<Ref<AndroidBackButton>> pageBackKeys_;
  Ref<UIText> countdown_;
  Ref<UIText> caption_;
};
