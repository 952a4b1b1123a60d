// The area bomb: it clears the eight cells around it, and mixed with another one a diamond of 25 cells.
#pragma once

#include <vector>

#include "pieces/i_bomb.hpp"

class SimpleBomb : public IBomb {
 public:
  SimpleBomb();

  // Answers "DestroyChipFunction": the blast.
  void DestroyChipFunction();
  // One cell of the blast ring.
  void NeighborMustDie(int x, int y);
  // One cell of the mix blast.
  static void Crush(int x, int y);
  std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
  // Answers "SimpleMix" (simple + simple); the partner is not used.
  void SimpleMix(Chip* secondary);

 protected:
  void Awake() override;

 private:
  Routine Blast();
  Routine SimpleMixRoutine();
};
