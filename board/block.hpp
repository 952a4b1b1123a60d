// Blocks: wooden crates of one to three layers that fill a slot and break under the matches beside them.
#pragma once

#include <string>
#include <vector>

#include "board/block_interface.hpp"

class Animation;
class SpriteRenderer;

class Block : public BlockInterface {
 public:
  int level = 1;
  std::vector<std::string> sprites;  // one picture per layer count, index level - 1
  Ref<SpriteRenderer> sr;
  int eventCountBorn = 0;
  Ref<Animation> anim;
  bool destroying = false;
  std::string crush_effect;

  // Called once the block stands in its slot: the slot stops taking chips.
  void Initialize();
  void BlockCrush(bool force) override;
  bool CanBeCrushedByNearSlot() override { return true; }

 private:
  void ShowLayers();
  Routine RemovalRoutine();
};
