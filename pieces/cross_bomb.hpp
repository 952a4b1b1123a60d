// The cross bomb: a wave along its directions (by default its whole row and column) that crushes cell
// after cell until it leaves the field, and its mixes with another cross bomb or a simple bomb.
#pragma once

#include <string>
#include <vector>

#include "board/side.hpp"
#include "pieces/i_bomb.hpp"

class CrossBomb : public IBomb {
 public:
  CrossBomb();

  // The type name the mixes table knows the bomb by; copied into the chip's type when it wakes.
  std::string type = "CrossBomb";
  // The directions of the wave.
  std::vector<Side> sides{Side::Left, Side::Right, Side::Top, Side::Bottom};

  // Answers "DestroyChipFunction": the wave.
  void DestroyChipFunction();
  // Crushes one cell; false when (x, y) is outside the field.
  static bool Crush(int x, int y);
  // Holds the chip of one cell in place for the wave; false when (x, y) is outside the field.
  static bool Freez(int x, int y);
  std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
  // Answer "CrossMix", "CrossSimpleMix" and "LineMix"; the partner is not used.
  void CrossMix(Chip* secondary);
  void CrossSimpleMix(Chip* secondary);
  // Turns the bomb into a full cross and sets it off.
  void LineMix(Chip* secondary);

 protected:
  void Awake() override;

 private:
  Routine Wave();
  Routine CrossMixRoutine();
  Routine CrossSimpleMixRoutine();
  // Freezes outward from (sx, sy) along `directions` until every direction has left the field, then
  // crushes outward step by step, `step` seconds apart, until a step finds no cell inside the field.
  Routine FreezeAndCrush(int sx, int sy, std::vector<Side> directions, float step);
  // Freez, remembering the chip it held.
  bool FreezeCell(int x, int y);
  // Chips the wave held but could not take (a bomb born in this event) fall again once it has passed.
  void ReleaseFrozen();

  std::vector<Ref<Chip>> frozen;
};
