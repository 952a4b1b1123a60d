// Branches: lie across the chip of their slot and hold it there until a hit on their own cell.
#pragma once

#include "board/block_interface.hpp"

class SlotGravity;

class Branch : public BlockInterface {
 public:
  int eventCountBorn = 0;
  bool destroying = false;
  // The gravity behaviour of the slot, switched off while the branch stands.
  Ref<SlotGravity> gravity;

  // Called once the branch lies in its slot: the chip under it stays, nothing falls in.
  void Initialize();
  void BlockCrush(bool force) override;
  // Only a hit on its own cell breaks a branch.
  bool CanBeCrushedByNearSlot() override { return false; }

 protected:
  void Start() override;
  void OnDestroy() override;
};
