// Jelly: lies under the chip of its slot and loses a layer with every hit on its cell.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/behaviour.hpp"

class Animation;
class Slot;
class SpriteRenderer;

class Jelly : public Behaviour {
 public:
  // The jelly that runs the potentials routine; another takes over when it goes.
  static Ref<Jelly>& main();
  // Each slot's pull toward the jelly, for laying out levels: 1000 on a jelly, less further away.
  static std::unordered_map<Ref<Slot>, int>& jelly_potentials();
  // The potentials must be recomputed (a jelly went, or a jelly level began).
  static bool& need_to_update_potentials();

  int level = 1;
  std::vector<std::string> sprites;  // one picture per layer count, index level - 1
  Ref<SpriteRenderer> sr;
  bool destroying = false;
  Ref<Animation> anim;
  std::string crush_effect;

  // Takes one layer off; the last one removes the jelly.
  virtual void JellyCrush();

  // What jelly adds to a chip's potential in `slot`: 100 with a jelly there, 0 without.
  static int GetPotention(const Slot* slot);

 protected:
  void Start() override;
  void Update() override;

 private:
  void ShowLayers();
  Routine PotentialsRoutine();
  static void UpdatePotentials();
  Routine RemovalRoutine();
};
