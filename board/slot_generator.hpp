// The generator companion of a slot: creates a new chip in its empty slot, at most every `delay` seconds.
#pragma once

#include "platform/behaviour.hpp"

class Slot;
class SlotForChip;

class SlotGenerator : public Behaviour {
 public:
  Ref<Slot> slot;
  Ref<SlotForChip> slotForChip;
  float lastTime = -10;
  float delay = 0.15f;

  // Whether the next chip must be a sugar chip: some are still to come and either none is on the
  // field or the share of the limit left has fallen to the pace of those still to come.
  static bool SugarIsDue(int creatingSugarDropsCount, int targetSugarDropsCount, int sugarAlive, float resource);

 protected:
  void Awake() override;
  void Update() override;
};
