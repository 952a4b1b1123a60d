// Calls from the board into controllers that plug in after it: each is empty until its owner sets it.
#pragma once

#include <functional>

class Chip;
class Slot;
class SceneObject;

struct FieldHooks {
  // Moves a chip resting on a teleport slot to the teleport's target (the animation controller's job).
  std::function<void(Chip* chip, Slot* target)> teleportChip;
  // Turns the start-of-level boosters switched on before the level into their controllers, under `parent`.
  std::function<void(SceneObject* parent)> generateStartBoosters;

  // The hooks of the current world.
  static FieldHooks& current();
};
