// Lays the active children of a rectangle out in rows of equal cells, centred, so that hidden ones
// leave no gaps.
#pragma once

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class GridLayout : public Behaviour {
 public:
  Vec2 cellSize{60, 30};
  Vec2 spacing{4, 4};
  int columns = 3;

  // Places the children now; it also runs every frame, after the behaviours added before it.
  void Arrange();

 protected:
  void OnEnable() override { Arrange(); }
  void Update() override { Arrange(); }
};
