// The play button of the level-start popup.
#pragma once

#include <functional>

#include "platform/behaviour.hpp"

class StarLevelButton : public Behaviour {
 public:
  // Builds and starts the chosen level; the scene assembly fills it in.
  std::function<void()> startLevel;

  // Starts the level unless a panel is animating: a second tap while the popup pops in or out would
  // build a second field over the first.
  void OnClick();

 protected:
  void Awake() override;
};
