// `match3 --soak MINUTES`: random levels, seeds and inputs, valid and not, until the time is up; each
// play runs in a child process so that a crash ends only that play, and every failure is saved as a
// replay script.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

struct SoakOptions {
  double minutes = 1;
  long maxPlays = 0;                   // stop after this many plays as well, when above 0
  long maxPlayFrames = 60L * 60 * 12;  // each play lasts a random number of frames up to this
  uint64_t seed = 1;
  std::string failureDir;  // a temporary folder when empty
  bool progressBar = false;
};

// Prints a summary to `out`; the exit status is 1 when any play failed.
int RunSoak(const SoakOptions& options, std::ostream& out);
