// The advertising notification queue, the service slot of the world and the pump.
#include "platform/advertising.hpp"

#include "platform/world.hpp"

namespace {
// Carries advertising notifications from whichever thread raises them to the thread that runs the
// world's updates. Deliver wraps a handler around a weak reference, Post stores it under the
// queue's lock, and the pump drains the queue of the service kept in the current world's statics.
struct ServiceSlot {
  std::shared_ptr<AdService> service;
};
}  // namespace

void AdNotificationQueue::Post(std::function<void()> notification) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(notification));
}

void AdNotificationQueue::RunPending() {
  // Handlers run from the swapped-out batch with the lock released, so one that calls Post does
  // not deadlock on the mutex.
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    batch.swap(queue_);
  }
  for (auto& notification : batch) notification();
}

size_t AdNotificationQueue::pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

Advertisement::Advertisement(std::string adUnitId, std::shared_ptr<AdNotificationQueue> queue)
    : adUnitId_(std::move(adUnitId)), queue_(std::move(queue)) {}

void Advertisement::Deliver(std::function<void(Advertisement&)> notification) {
  // weak_from_this is empty for an advertisement not owned by a shared_ptr, and its notifications
  // would be dropped.
  std::weak_ptr<Advertisement> weak = weak_from_this();
  queue_->Post([weak, notification = std::move(notification)] {
    if (auto self = weak.lock()) notification(*self);
  });
}

void Advertisement::Raise(Notification<Advertisement*, AdArgs> Advertisement::*which, AdArgs args) {
  Deliver([which, args = std::move(args)](Advertisement& ad) { (ad.*which).Fire(&ad, args); });
}

AdService* Advertising::service() { return World::current().statics<ServiceSlot>().service.get(); }

void Advertising::set_service(std::shared_ptr<AdService> service) {
  World::current().statics<ServiceSlot>().service = std::move(service);
}

void AdvertisingPump::Update() {
  if (AdService* ads = Advertising::service()) ads->queue().RunPending();
}
