// The game's screens: the canvas, every page's panels and the page table of the page controller.
#pragma once

#include <functional>
#include <string>
#include <vector>

class SceneObject;

// The game operations that page buttons call. The scene assembly fills them in from the controllers
// that own them (the session, the field builder, the advertising service); a button whose operation
// is left empty does nothing.
struct PageCalls {
  std::function<void()> Continue;         // end the "NoMoreMoves" wait (no moves added: the level ends)
  std::function<void()> AddExtraMoves;    // spend an extra-moves item
  std::function<void()> AddExtraTime;     // spend an extra-time item
  std::function<void()> Quit;             // leave the level for the level list
  std::function<void()> RestartLevel;     // play the current level again
  std::function<void()> PlayNextLevel;    // play the level after the current one
  std::function<void()> StartLevel;       // build and start the chosen level (the start popup's play)
  std::function<void()> ShowInterstitial;  // between levels; when given, the pause page offers to switch it off
  // A life, 3 moves or 15 seconds for watching a video: each offer's "VideoButton" shows when its
  // operation is given, and is greyed out while the video of that reward type is not ready.
  std::function<void()> WatchOutOfLivesRewardedAd;
  std::function<void()> WatchOutOfMovesRewardedAd;
  std::function<void()> WatchOutOfTimeRewardedAd;
  std::function<bool(const std::string& rewardType)> RewardedAdLoaded;
};

// Builds, at the scene root, the "Canvas" object with a canvas, an event system and the page controller,
// and under it every panel, all hidden; the controller shows its default page ("LevelList") when it
// starts. Returns the canvas object.
SceneObject* BuildUI(const PageCalls& calls);

// The names of the pages in the page table, in table order.
const std::vector<std::string>& PageNames();
