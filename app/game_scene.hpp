// The game scene: every controller with its authored tables, the level carriers and the screens.
#pragma once

#include <string>

struct GameSceneOptions {
  std::string levelFolder;   // the level pack to play
  bool sound = true;         // render the sound bank and music (headless runs go without)
  int startLevel = 0;        // start this level at once instead of showing the level list; 0 for none
};

// Builds the scene in the current world and registers its draw passes. Returns false, with the
// reason in `error`, when the level pack is broken; nothing is built then.
bool BuildGameScene(const GameSceneOptions& options, std::string& error);
