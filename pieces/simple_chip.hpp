// The ordinary coloured chip the player matches; on a colour level it flies to its counter before it vanishes.
#pragma once

#include "pieces/chip_type_behaviour.hpp"

class Animation;
class SpriteRenderer;

class SimpleChip : public ChipTypeBehaviour {
 public:
  SimpleChip();

  Ref<Animation> anim;
  Ref<SpriteRenderer> sprite;

  // Answers "DestroyChipFunction".
  void DestroyChipFunction();
  // Answers "OnHit": the chip's own hit sound is enough.
  void OnHit() {}

 protected:
  void Awake() override;
  // Every coloured simple chip that goes counts toward its colour's goal, needed or not.
  void OnDisable() override;

 private:
  Routine DestroyChipRoutine();
};
