// The type behaviour beside a piece's Chip: the matching flag every kind keeps, and the danger hook bombs fill.
#pragma once

#include <vector>

#include "platform/behaviour.hpp"

class Chip;

// Simple chips, stones, sugar chips and the bombs derive from this. The session's `matching` counter
// follows the flag, so it always equals the number of pieces in the middle of being matched or destroyed.
class ChipTypeBehaviour : public Behaviour {
 public:
  ChipTypeBehaviour();

  Ref<Chip> chip;

  bool matching() const { return mMatching; }
  // Raises or lowers the session's `matching` counter when the flag changes; the same value does nothing.
  void set_matching(bool value);

  // Adds every piece that destroying this one would destroy (itself included) to `stack` and returns it.
  // Ordinary pieces leave it to Chip; each bomb kind lists its own pattern.
  virtual std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) { return stack; }

 protected:
  void Awake() override;
  // A piece that goes away (or is switched off) mid-match must not keep the field busy.
  void OnDisable() override;

 private:
  bool mMatching = false;
};
