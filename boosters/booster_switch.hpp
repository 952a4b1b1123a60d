// The hand: swaps two neighbouring chips of the player's choice, kept without a match and free of a move.
#pragma once

#include "board/side.hpp"
#include "boosters/booster_page.hpp"

class Chip;

class BoosterSwitch : public BoosterPage {
 public:
  // The player's own swipe picks the pair, so swaps stay on.
  BoosterSwitch() : BoosterPage(false) {}

  Ref<Animation> hand;
  // How long the hand reaches in before the chips move.
  float reachDelay = 0.5f;

  // The hand's turn about the view axis for a swap toward `side`.
  static float Rotation(Side side);

 protected:
  Animation* Figure() const override { return hand.get(); }
  Routine Play() override;
  void OnDisable() override;

 private:
  // The swap request while the hand is out: it records the pair instead of swapping.
  void Record(Chip* chip, Side side);

  Ref<Chip> a;
  Ref<Chip> b;
  Side side = Side::Null;
};
