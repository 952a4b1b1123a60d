// Level files: reading and checking them into profiles, and writing a profile back as a file.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "board/level_profile.hpp"

// One level file read: the profile when the level is good, otherwise null and every reason why not.
// Warnings name design risks (slots that never refill, a start without any move); the game plays such
// a level anyway, and only a strict check refuses it.
struct LevelFileResult {
  std::shared_ptr<LevelProfile> profile;
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
};

// The levels of a folder. levels[i] is level i + 1, null when that level is missing or was refused, so
// that one bad file never renumbers the others.
struct LevelPack {
  std::vector<std::shared_ptr<LevelProfile>> levels;
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
};

// `fileName` and `level` name the level in problems; `level` also becomes the profile's number.
LevelFileResult ParseLevelText(const std::string& text, const std::string& fileName, int level);

// Level 0 takes the number from the file's name (003.json is level 3), or 1 when the name has none.
LevelFileResult LoadLevelFile(const std::string& path, int level = 0);

// Reads every NNN.json of the folder; other files (such as the README) are left alone.
LevelPack LoadLevelPack(const std::string& folder);

// Checks one level file or a folder of them and prints one line per problem and per warning.
// Returns 0 when every level is good, 1 otherwise; `strict` counts warnings as problems.
int CheckLevels(const std::string& path, std::ostream& out, bool strict = false);

// The profile in the level file format, leaving out what equals the defaults. Values the format has no
// code for are written as '?', so that reading the text back reports them instead of changing them.
std::string WriteLevelText(const LevelProfile& profile);
