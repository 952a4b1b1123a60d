// The advertising service the game talks to: interstitial and rewarded advertisements by ad unit,
// whose notifications reach the game on the main thread at the start of a frame.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/notification.hpp"

// What a load asks for; the game never targets its advertisements.
struct AdRequest {};

// The details of a notification: the service's reason when a load failed, empty otherwise.
struct AdArgs {
  std::string message;
};

struct Reward {
  std::string type;
  double amount = 0;
};

// Notifications posted from any thread, run later on the main thread in the order they came.
class AdNotificationQueue {
 public:
  void Post(std::function<void()> notification);
  // Runs what was posted before the call; what those post in turn waits for the next call.
  void RunPending();
  size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

// One advertisement of an ad unit: loaded in advance, shown once, then replaced by a new one.
class Advertisement : public std::enable_shared_from_this<Advertisement> {
 public:
  Advertisement(std::string adUnitId, std::shared_ptr<AdNotificationQueue> queue);
  virtual ~Advertisement() = default;
  Advertisement(const Advertisement&) = delete;
  Advertisement& operator=(const Advertisement&) = delete;

  const std::string& adUnitId() const { return adUnitId_; }
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  // Frees what the service holds for it; it neither loads nor shows afterwards.
  virtual void Destroy() = 0;

  Notification<Advertisement*, AdArgs> OnAdLoaded;
  Notification<Advertisement*, AdArgs> OnAdFailedToLoad;
  Notification<Advertisement*, AdArgs> OnAdOpening;
  Notification<Advertisement*, AdArgs> OnAdClosed;

 protected:
  // Hands `notification` to the main thread, to run at the start of the next frame. It is dropped
  // when the advertisement is gone by then, so a handler never sees a freed sender.
  void Deliver(std::function<void(Advertisement&)> notification);
  void Raise(Notification<Advertisement*, AdArgs> Advertisement::*which, AdArgs args = {});

 private:
  std::string adUnitId_;
  std::shared_ptr<AdNotificationQueue> queue_;
};

class InterstitialAd : public Advertisement {
 public:
  using Advertisement::Advertisement;
  Notification<Advertisement*, AdArgs> OnAdLeavingApplication;
};

class RewardedAd : public Advertisement {
 public:
  using Advertisement::Advertisement;
  Notification<Advertisement*, Reward> OnUserEarnedReward;
};

class AdService {
 public:
  AdService() : queue_(std::make_shared<AdNotificationQueue>()) {}
  virtual ~AdService() = default;
  AdService(const AdService&) = delete;
  AdService& operator=(const AdService&) = delete;

  virtual void Initialize(std::function<void()> onComplete) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewarded(const std::string& adUnitId) = 0;

  AdNotificationQueue& queue() { return *queue_; }

 protected:
  const std::shared_ptr<AdNotificationQueue>& sharedQueue() const { return queue_; }

 private:
  std::shared_ptr<AdNotificationQueue> queue_;
};

namespace Advertising {
// The service in use in this world; none until one is given (then nothing ever loads).
AdService* service();
void set_service(std::shared_ptr<AdService> service);
}  // namespace Advertising

// Runs the service's notifications on the main thread. The scene creates it before anything else,
// so they run first in every frame's updates, before any game logic of that frame.
class AdvertisingPump : public Behaviour {
 protected:
  void Update() override;
};
