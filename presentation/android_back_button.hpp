// Lets the device's back key (Escape on a desktop) press an on-screen button.
#pragma once

#include "platform/behaviour.hpp"
#include "platform/ui/button.hpp"

class AndroidBackButton : public Behaviour {
 public:
  Ref<Button> button;

 protected:
  void Awake() override;
  void Update() override;
};
