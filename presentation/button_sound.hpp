// Plays the button sound on every click of the button it sits on.
#pragma once

#include "platform/behaviour.hpp"

class ButtonSound : public Behaviour {
 protected:
  void Start() override;
};
