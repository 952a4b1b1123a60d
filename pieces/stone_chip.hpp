// The stone: an inert piece that only hits beside or on it remove, scoring when it breaks.
#pragma once

#include "pieces/chip_type_behaviour.hpp"

class StoneChip : public ChipTypeBehaviour {
 public:
  StoneChip();

  // Answers "DestroyChipFunction".
  void DestroyChipFunction();

 protected:
  void Awake() override;

 private:
  Routine DestroyChipRoutine();
};
