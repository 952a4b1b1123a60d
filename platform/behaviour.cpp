// The behaviour lifecycle: awake on first activation, enable/disable with the object, routines.
#include "platform/behaviour.hpp"

#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"

// Turns changes in a behaviour's flags and its object's activity into lifecycle callbacks. A
// changed enabled flag goes to Refresh, which compares the wanted state with what was last
// delivered, so OnEnable and OnDisable alternate. Routines and destruction are passed on to the
// owner's world, while named messages run the handlers listed here.
void Behaviour::set_enabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Refresh();
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && !destroying_ && owner_ != nullptr && owner_->activeInHierarchy();
}

void Behaviour::Refresh() {
  if (owner_ == nullptr || destroying_ || awaitingBatch_) return;
  bool active = owner_->activeInHierarchy();
  if (active && !awoken_) {
    // Set before the call, so that a Refresh set off from inside Awake does not run it again.
    awoken_ = true;
    Awake();
    active = owner_->activeInHierarchy();  // Awake may have changed it
  }
  // Read after Awake, so a behaviour that disables itself there gets no OnEnable.
  bool live = active && enabled_ && !destroying_;
  if (live && !onEnableDelivered_) {
    onEnableDelivered_ = true;
    OnEnable();
  } else if (!live && onEnableDelivered_) {
    onEnableDelivered_ = false;
    OnDisable();
  }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  if (owner_ == nullptr || !owner_->activeInHierarchy()) {
    Log::Error("A routine could not start: \"" + (owner_ ? owner_->name() : std::string("?")) + "\" is inactive");
    return {};
  }
  return owner_->world_.StartRoutine(this, std::move(routine));
}

void Behaviour::StopRoutine(const RoutineHandle& handle) {
  auto state = handle.state().lock();
  if (state && state->owner == this) owner_->world_.StopRoutine(state);
}

void Behaviour::StopAllRoutines() {
  if (owner_ != nullptr) owner_->world_.StopRoutinesOf(this);
}

void Behaviour::Destroy() {
  if (destroying_ || owner_ == nullptr) return;
  // Takes effect at once: from here isActiveAndEnabled is false and Refresh delivers nothing more.
  destroying_ = true;
  owner_->world_.MarkForDestruction(this);
}

bool Behaviour::Answers(const std::string& message) const {
  for (const auto& h : handlers_)
    if (h.first == message) return true;
  return false;
}

void Behaviour::Deliver(const std::string& message, const std::any& arg) {
  // Handlers sharing a name all run, in the order they were registered.
  for (size_t i = 0; i < handlers_.size(); ++i)
    if (handlers_[i].first == message) handlers_[i].second(arg);
}

void Behaviour::ReportBadArgument(const std::string& message) {
  Log::Error("SendMessage \"" + message + "\": the argument has the wrong type");
}
