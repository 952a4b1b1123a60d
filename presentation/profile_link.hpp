// What the pages and labels read from the player's profile, plugged in by the profile's owner.
#pragma once

#include <functional>
#include <string>

// The display never reaches into the profile's storage: the owner of the profile fills these in once
// it has read the profile, and clears them (or leaves them) when it goes. Unset entries read as
// "nothing known": labels show an empty text, stars stay empty and every level counts as playable.
struct ProfileLink {
  std::function<int(int level)> GetScore;              // best score of a level
  std::function<int(const std::string& key)> GetItem;  // inventory count of an item
  std::function<double()> secondsToNextLive;           // next life's due time minus the local time now
  std::function<int()> current_level;                  // highest level that may be played

  // The current world's link.
  static ProfileLink& main();
};
