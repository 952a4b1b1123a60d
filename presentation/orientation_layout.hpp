// A rectangle laid out one way on a portrait screen and another way on a landscape one.
#pragma once

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class OrientationLayout : public Behaviour {
 public:
  struct Placement {
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};
  };
  Placement portrait;
  Placement landscape;

  // Puts the rectangle where the screen's current shape wants it.
  void Apply();

 protected:
  void Awake() override;
  void OnEnable() override { Apply(); }
};
