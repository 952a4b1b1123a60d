// What the field knows of the obstacle standing in a slot (blocks, weed and branches derive from it).
#pragma once

#include <string>

#include "platform/behaviour.hpp"

class Slot;

class BlockInterface : public Behaviour {
 public:
  Ref<Slot> slot;

  // Takes one hit; `force` also counts a hit in an event that already hit this obstacle.
  virtual void BlockCrush(bool /*force*/) {}
  // Whether a hit on a neighbouring cell reaches this obstacle.
  virtual bool CanBeCrushedByNearSlot() { return true; }

 protected:
  // The session's event counter (0 without a session).
  static int CurrentEvent();
  // A hit counts once per event: an unforced hit in the event of `eventCountBorn` is ignored.
  static bool IgnoresHit(int eventCountBorn, bool destroying, bool force) {
    return destroying || (eventCountBorn == CurrentEvent() && !force);
  }
  // Shows the content template `key` at this obstacle's place.
  void ShowEffect(const std::string& key) const;
};
