// The gravity companion of a slot: passes a resting chip on along the slot's gravity direction, slides
// it diagonally into shadowed slots, and computes which slots no generator's straight fall reaches.
#pragma once

#include "board/side.hpp"
#include "platform/behaviour.hpp"

class Slot;
class SlotForChip;
class Chip;

class SlotGravity : public Behaviour {
 public:
  SlotGravity();

  Ref<Slot> slot;
  Ref<SlotForChip> slotForChip;
  Ref<Chip> chip;
  Side gravityDirection = Side::Bottom;
  Side fallingDirection = Side::Null;
  bool shadow = false;

  // Runs every frame, and at once when a falling chip arrives (the message "GravityReaction").
  void GravityReaction();
  void SlideLeft();
  void SlideRight();

  // Recomputes every slot's shadow from the generators (and teleports).
  static void Reshading();

 protected:
  void Awake() override;
  void Update() override;

 private:
  // The slide past the corner turned `a` from the gravity direction toward `b`.
  void Slide(Side a, Side b);
};
