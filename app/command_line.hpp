// The options of the match3 executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  bool help = false;
  bool headless = false;
  std::optional<long> frames;       // stop after this many frames
  std::optional<uint64_t> seed;     // random seed; a fixed one by default when headless
  std::string dataDir;              // settings store folder; the per-user folder when empty
  std::string error;                // set when the arguments could not be understood
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
const char* UsageText();
