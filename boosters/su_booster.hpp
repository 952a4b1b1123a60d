// The controllers of the start-of-level boosters: each takes its item at once and hands out its pieces
// in portions, one as soon as the field is calm and the next ones as the level's limit runs down.
#pragma once

#include <string>

#include "platform/behaviour.hpp"

class SUBooster : public Behaviour {
 public:
  // How long the field must have been calm before a portion is handed out.
  static constexpr float calmDelay = 0.3f;

  const std::string itemId;
  const int total;

 protected:
  SUBooster(std::string itemId, int total) : itemId(std::move(itemId)), total(total) {}
  void Start() override { StartRoutine(Run()); }
  virtual Routine Portion() = 0;

 private:
  Routine Run();
};

// Four pairs of a simple and a cross bomb.
class SUBoosterBombs : public SUBooster {
 public:
  SUBoosterBombs() : SUBooster("bombs", 4) {}

 protected:
  Routine Portion() override;
};

// Four rainbow hearts.
class SUBoosterRainbow : public SUBooster {
 public:
  SUBoosterRainbow() : SUBooster("rainbow", 4) {}

 protected:
  Routine Portion() override;
};

// Ten ladybirds that fly in from a circle about the field and take off at once.
class SUBoosterLadybird : public SUBooster {
 public:
  SUBoosterLadybird() : SUBooster("ladybird", 10) {}
  static constexpr float radius = 6;

 protected:
  Routine Portion() override;
};
