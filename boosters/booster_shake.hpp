// The shaker: reshuffles the whole field, even when it offers moves.
#pragma once

#include "platform/behaviour.hpp"

class BoosterShake : public Behaviour {
 public:
  // A shake is running; a second one waits for nothing and is not started.
  static bool& busy();

  BoosterShake();
  // The message a shaker button sends.
  void BoosterActivate();

 protected:
  void OnDisable() override;

 private:
  Routine Shake();
  bool shaking_ = false;
};
