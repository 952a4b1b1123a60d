// The row of booster buttons: shows only the buttons offered under the current level's limit.
#pragma once

#include <utility>
#include <vector>

#include "board/level_profile.hpp"
#include "platform/behaviour.hpp"

class SceneObject;

class BoosterList : public Behaviour {
 public:
  std::vector<std::pair<Limitation, Ref<SceneObject>>> limitationPairs;

 protected:
  void Awake() override;
  void OnEnable() override;
};
