// The jelly lying under a slot.
#pragma once

#include "platform/behaviour.hpp"

class Jelly : public Behaviour {
 public:
  // Takes one layer off.
  virtual void JellyCrush() {}

  // What jelly adds to a chip's potential in `slot`: 100 with a jelly there, 0 without. A template
  // only so that this header need not see the slot's definition.
  template <class SlotT>
  static int GetPotention(const SlotT* slot) {
    return slot != nullptr && slot->jelly ? 100 : 0;
  }
};
