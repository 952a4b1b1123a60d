// Weed: fills a slot, goes with one hit and grows over neighbouring slots when the player leaves it alone.
#pragma once

#include <string>
#include <vector>

#include "board/block_interface.hpp"

class Animation;

class Weed : public BlockInterface {
 public:
  // Every weed alive, in the order it was planted.
  static std::vector<Ref<Weed>>& all();
  // Cells the weed still has to grow into.
  static int& seed();
  // The session's swap count when a weed was last hit.
  static int& lastWeedCrush();

  int eventCountBorn = 0;
  bool destroying = false;
  Ref<Animation> anim;
  std::string crush_effect;

  // Called once the weed stands in its slot, by the build and by growth.
  void Initialize();
  void BlockCrush(bool force) override;
  bool CanBeCrushedByNearSlot() override { return true; }

  // Grows weed into up to `seed` free neighbouring slots, chosen at random.
  static void Grow();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  Routine RemovalRoutine();
};
