// Player input on the field: a press on a slot and a short drag toward a neighbour become a swap request.
#pragma once

#include "board/side.hpp"
#include "pieces/chip.hpp"
#include "platform/behaviour.hpp"
#include "platform/camera.hpp"
#include "platform/math.hpp"
#include "platform/physics2d.hpp"

class Slot;

class ControlAssistant : public Behaviour {
 public:
  static ControlAssistant* main();

  RaycastHit2D hit;
  Ref<Camera> controlCamera;
  Ref<Slot> pressedSlot;
  Vec2 pressPoint;
  bool isMobilePlatform = false;

  // The swap request (chip, side) that input makes; Chip::Swap is added to it when the control wakes.
  static Chip::SwapAction& swap() { return Chip::swapAction(); }

  // The slot under the first touch (mobile) or under the mouse; stores the cast in `hit`.
  Slot* GetSlotFromTouch();

  // The angle in degrees between two directions, 0 when either is (nearly) zero.
  static float Angle(Vec2 from, Vec2 to);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void MobileUpdate();
  void DecktopUpdate();
  // Casts through the camera at a screen point; stores the result in `hit` and returns the hit slot.
  Slot* SlotAt(Vec2 screenPoint);
  // Whether a press at this moment lands on the user interface (or there is no interface to ask).
  static bool PressBlockedByUI();
  // Casts at a pressed point; false when it hit nothing.
  bool Press(Vec2 screenPoint);
  void Drag(Vec2 screenPoint);
};
