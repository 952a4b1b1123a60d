// The options of the match3 executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct CommandLine {
  bool help = false;
  bool headless = false;
  std::optional<long> frames;    // stop after this many frames
  std::optional<uint64_t> seed;  // random seed; a fixed one by default when headless
  std::string dataDir;           // settings store folder; the per-user folder when empty
  bool demo = false;
  std::optional<int> level;                // start on this level instead of the level list
  std::string script;                      // play this headless script (JSON) and report the state
  std::string state;                       // where the script's final state goes; standard output when empty
  bool watch = false;                      // play the script in a window, to watch it
  std::optional<std::string> checkLevels;  // check a level file or folder, print the problems, exit
  bool strict = false;                     // --check-levels also refuses levels that only have warnings
  std::string soundTest;                   // render every sound and track as WAV files into this folder, exit
  std::string screenshot;                  // PNG of the last frame, then exit; empty for none
  std::optional<PixelSize> size;           // window size in points, or the offscreen size when headless
  bool bot = false;                        // play the level many times with the autoplay bot, report, exit
  bool all = false;                        // with --bot, every shipped level
  std::optional<int> plays;                // the bot's plays per level
  std::string policy;                      // the bot's policy: random, greedy or lookahead
  std::string botReport;                   // the bot's report as JSON
  std::string levelFile;                   // with --bot, play this level file
  std::string replays;                     // the bot's or the soak's replay scripts go here
  std::optional<double> soakMinutes;       // play random levels with random input for this long, exit
  std::string error;                       // set when the arguments could not be understood
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
const char* UsageText();
