// The sugar chip: never matched, it travels down to an exit, counts toward the goal and flies out of the field.
#pragma once

#include "pieces/chip_type_behaviour.hpp"

class SugarChip : public ChipTypeBehaviour {
 public:
  SugarChip();

  // The number of sugar chips alive; the generators pace new ones by it.
  static int& live_count();

  bool live() const { return _live; }
  void set_live(bool value);

  // Answers "DestroyChipFunction".
  void DestroyChipFunction();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Routine DestroyChipRoutine();

  bool _live = false;
};
