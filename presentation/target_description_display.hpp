// The goal and limit of the current level in words.
#pragma once

#include <string>

#include "platform/behaviour.hpp"
#include "platform/ui/ui_text.hpp"

class LevelProfile;

class TargetDescriptionDisplay : public Behaviour {
 public:
  Ref<UIText> text;

  // The goal sentence, a blank and the limit sentence; empty without a level.
  static std::string Describe(const LevelProfile* level);

 protected:
  void Awake() override;
  void OnEnable() override;
};
