// The spoon: crushes what stands in one slot of the player's choice, sugar chips excepted.
#pragma once

#include "boosters/booster_page.hpp"

class BoosterCut : public BoosterPage {
 public:
  BoosterCut() : BoosterPage(true) {}

  Ref<Animation> spoon;
  // When the spoon's clip reaches the slot.
  float crushDelay = 0.91f;

 protected:
  Animation* Figure() const override { return spoon.get(); }
  Routine Play() override;
};
