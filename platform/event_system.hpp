// The event system: the behaviour that runs the user interface's pointer handling every frame and
// answers whether a pointer is over the user interface.
#pragma once

#include <cstdint>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class EventSystem : public Behaviour {
 public:
  // The first active and enabled event system, or none.
  static EventSystem* current();

  // Whether pointer `pointerId` is over an element that blocks rays: -1 is the mouse, 0 and up the
  // touch with that finger id (false when no such finger is down).
  static bool IsPointerOverUI(int64_t pointerId = -1);
  // Whether a screen point (pixels, y up) is over such an element.
  static bool IsPointOverUI(Vec2 screen);

 protected:
  void Update() override;
};
