// Debug guard: the session's busy counters must always equal the number of pieces whose flags are set.
#pragma once

#include <string>

#include "platform/behaviour.hpp"

class Chip;
class ChipTypeBehaviour;

// Lives beside the session controller while pieces exist. Every frame it counts the live chips whose
// `gravity` flag is set and the pieces whose `matching` flag is set, and logs an error when either
// differs from the session's counter: an unpaired raise or lower that would keep the field busy
// forever (or calm too early). Only active in builds with M3_DEBUG_CHECKS; elsewhere these do nothing.
class PieceCounterCheck : public Behaviour {
 public:
  static void Register(Chip* chip);
  static void Register(ChipTypeBehaviour* piece);
  // Puts a check beside the session controller when there is one and none is running yet.
  static void Ensure();

  // Counts now and logs an error on a mismatch not reported yet; returns whether the counters agree.
  static bool Check();

 protected:
  void Update() override;
};
