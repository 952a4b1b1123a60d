// The magic finger: turns one ordinary chip or stone into a random bomb.
#pragma once

#include <string>

#include "boosters/booster_page.hpp"

class BoosterFinger : public BoosterPage {
 public:
  BoosterFinger() : BoosterPage(true) {}

  Ref<Animation> finger;
  // When the finger's clip has touched the chip.
  float touchDelay = 2;

  // The bomb kind for a draw r in [0, 1], among the kinds the game has: simple bomb 35 %, cross bomb 35 %,
  // colour bomb 20 %, rainbow heart 10 %, the shares of missing kinds spread over the others. Empty
  // when the game has none of them.
  static std::string ChooseBomb(float r);

 protected:
  Animation* Figure() const override { return finger.get(); }
  Routine Play() override;
};
