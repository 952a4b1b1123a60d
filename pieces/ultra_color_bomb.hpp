// The ultra colour bomb: alone it takes the colour of a random chip and strikes it; as a mix partner it
// spreads its partner's kind over every chip of the partner's colour, or, with another ultra bomb, strikes
// every ordinary chip.
#pragma once

#include "pieces/i_bomb.hpp"

class UltraColorBomb : public IBomb {
 public:
  UltraColorBomb();

  // Answers "DestroyChipFunction": a random colour, then the ultra strike with itself as partner.
  void DestroyChipFunction();
  // Answers "UltraColorMix" with the partner piece.
  void UltraColorMix(Chip* secondary);

 protected:
  void Awake() override;

 private:
  // The colour of a random ordinary chip on the field; -1 when there is none.
  static int RandomChipColour();
  Routine RandomColour();
  Routine UltraMixRoutine(Ref<Chip> secondary);
};
