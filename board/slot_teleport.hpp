// The teleport companion of a slot: sends a chip resting in its slot to a linked slot elsewhere.
#pragma once

#include "board/side.hpp"
#include "platform/behaviour.hpp"

class Slot;

class SlotTeleport : public Behaviour {
 public:
  Ref<Slot> target;
  Ref<Slot> slot;
  int targetID = 0;
  float lastTime = -10;
  float delay = 0.15f;

  // Resolves `targetID`; a teleport without a target slot removes itself.
  void Initialize();
  // The field cell of a teleport value: 1 + column + 12 x profile row.
  static int2 ConvertIDtoPosition(int teleportID);

 protected:
  void Start() override;
  void Update() override;
};
