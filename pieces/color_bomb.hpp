// The colour bomb: lightnings strike every chip of its colour, then the chips go one after another; mixed
// with another bomb it turns one chip of each colour into that bomb and sets them off.
#pragma once

#include <vector>

#include "pieces/i_bomb.hpp"
#include "platform/math.hpp"

class ColorBomb : public IBomb {
 public:
  ColorBomb();

  // The colour of its lightnings, set by each coloured template.
  Color color = Color::White();

  // Answers "DestroyChipFunction": the colour strike.
  void DestroyChipFunction();
  std::vector<Chip*>& GetDangeredChips(std::vector<Chip*>& stack) override;
  // Answers "ColorMix" with the partner piece.
  void ColorMix(Chip* secondary);

  // The field's size, 0 x 0 without a field.
  static int FieldWidth();
  static int FieldHeight();

 protected:
  void Awake() override;

 private:
  Routine Strike();
  Routine ColorMixRoutine(Ref<Chip> secondary);
  // The chips of the bomb's colour, in scan order (columns outer), the bomb's own cell left out.
  std::vector<Chip*> ChipsOfColour(int sx, int sy) const;
  // The chip of cell (x, y) when it has the bomb's colour and is not the bomb.
  Chip* OfColourAt(int x, int y) const;
};
