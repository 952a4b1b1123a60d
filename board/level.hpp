// The registry of level profiles by number and the choice of the level to play.
#pragma once

#include <map>
#include <memory>

#include "board/level_profile.hpp"
#include "platform/behaviour.hpp"

// A level carrier: registers its profile under its place among its sibling carriers, counted from 1.
class Level : public Behaviour {
 public:
  std::shared_ptr<LevelProfile> profile = std::make_shared<LevelProfile>();

  static std::map<int, std::shared_ptr<LevelProfile>>& all();
  // Makes level `key` current and opens the start popup (or "NotEnoughLives"). Refused while a
  // panel animates or when no such level is registered.
  static void LoadLevel(int key);

 protected:
  void Awake() override;
};
