// What the field knows of the obstacle standing in a slot (blocks, weed and branches derive from it).
#pragma once

#include "platform/behaviour.hpp"

class Slot;

class BlockInterface : public Behaviour {
 public:
  Ref<Slot> slot;

  // Takes one hit; `force` also counts a hit in an event that already hit this obstacle.
  virtual void BlockCrush(bool /*force*/) {}
  // Whether a hit on a neighbouring cell reaches this obstacle.
  virtual bool CanBeCrushedByNearSlot() { return true; }
};
