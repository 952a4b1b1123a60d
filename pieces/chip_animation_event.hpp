// What a piece's animation clips may call on their object.
#pragma once

#include <string>

#include "platform/behaviour.hpp"

class ChipAnimationEvent : public Behaviour {
 public:
  ChipAnimationEvent();

  // Cross-fades the object's animation player to clip `name` over 0.2 seconds.
  void PlayAnimation(std::string name);
  void DestroySelf();
};
