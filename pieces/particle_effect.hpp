// The behaviour on every particle effect the game spawns: its drawing layer, its place with the field, its end.
#pragma once

#include <string>

#include "platform/behaviour.hpp"

class ParticleSystem;

class ParticleEffect : public Behaviour {
 public:
  Ref<ParticleSystem> ps;
  std::string sortingLayer = "Effects";
  int sortingOrder = 0;
  bool killAfterLifetime = true;

 protected:
  void Start() override;

 private:
  // Waits out the emission and the last particle's life, then removes the effect.
  Routine Kill();
};
