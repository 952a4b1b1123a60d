// The rainbow heart: six lightning branches jump from piece to piece destroying what they touch; mixed with
// another bomb it leaves that kind of bomb at the end of every branch.
#pragma once

#include <string>
#include <vector>

#include "pieces/i_bomb.hpp"

class RainbowHeart : public IBomb {
 public:
  RainbowHeart();

  // Every piece any branch of this heart has reached, the heart's own included.
  std::vector<Ref<Chip>> chips;
  // Branches still running; -1 once all have finished.
  int branchCount = 0;

  // Answers "DestroyChipFunction": the branches, leaving nothing behind.
  void DestroyChipFunction();
  static int GetBranchCount() { return 6; }
  std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
  // Answers "RainbowMix": the branches, each leaving the partner's kind at its end.
  void RainbowMix(Chip* secondary);

 protected:
  void Awake() override;

 private:
  Routine Heart(std::string powerup);
  Routine Branch(std::string powerup);
  bool Reached(const Chip* c) const;
};
