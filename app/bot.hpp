// The autoplay bot: plays a level many times, headless and in-process, choosing each move with a
// policy, and measures how hard the level is and whether it ever freezes.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/play_recording.hpp"
#include "board/level_profile.hpp"

class HeadlessDriver;

// Tells a frozen game: a level in play whose field has not come to rest for two minutes of game time
// (the longest cascade of a level-end bonus is over in well under a minute).
class FreezeWatch {
 public:
  // Looked at once a frame, or after each run of frames.
  bool Frozen(const HeadlessDriver& driver);
  // What the frozen game looks like, in a sentence.
  static std::string Describe(const HeadlessDriver& driver);

 private:
  long settled_ = 0;
};

enum class BotPolicy {
  Random,     // any swap the move search offers
  Greedy,     // the move search's best worth
  Lookahead,  // the best few tried to the end of their cascade on a replayed copy of the game
};

std::optional<BotPolicy> BotPolicyFromName(const std::string& name);
const char* BotPolicyName(BotPolicy policy);

// What a bot play can find wrong with the game.
enum class BotFailure {
  None,
  Freeze,    // the field did not come to rest again, or the level did not end, within the frame limits
  Stuck,     // every move the search offered was played back by the game
  Diverged,  // a replay of the same seed and inputs came to another field
  Crash,     // the game threw
};

// "freeze", "stuck", "diverged" or "crash"; empty for none.
const char* BotFailureName(BotFailure kind);

struct BotPlay {
  uint64_t seed = 0;
  FieldTarget target = FieldTarget::None;
  Limitation limitation = Limitation::Moves;
  bool won = false;
  int stars = 0;
  int score = 0;
  float leftAtWin = 0;  // moves or seconds still left when the goal was reached
  int swaps = 0;
  long frames = 0;
  long trialFrames = 0;  // frames the lookahead ran on its copies of the game
  double seconds = 0;    // wall time of the play, lookahead trials included
  BotFailure failure = BotFailure::None;
  std::string why;                     // what went wrong, in a sentence
  std::vector<std::string> logErrors;  // the errors the game logged during the play
  nlohmann::json script;               // the play as a driver script
};

struct BotLevelReport {
  int level = 0;
  std::string levelFile;
  BotPolicy policy = BotPolicy::Greedy;
  std::vector<BotPlay> plays;

  int wins() const;
  int failures(BotFailure kind) const;
};

struct BotOptions {
  BotPolicy policy = BotPolicy::Greedy;
  int plays = 20;
  uint64_t firstSeed = 1;  // play i has the seed firstSeed + i
  bool stopAtFirstWin = false;
};

// One play of a shipped level, or of `levelFile` played as level `level`.
BotPlay PlayLevel(int level, const std::string& levelFile, BotPolicy policy, uint64_t seed);

// `options.plays` plays, each reported to `progress` as it ends.
BotLevelReport RunLevel(int level, const std::string& levelFile, const BotOptions& options,
                        const std::function<void(const BotPlay&)>& progress = {});

// From now on, a play that takes the whole process down (a signal, a sanitizer report) leaves its
// replay script in `folder` as it dies.
void SaveCrashedPlaysIn(const std::string& folder);

// One line per level; the same seeds give the same table.
std::string BotTable(const std::vector<BotLevelReport>& reports);
nlohmann::json BotReportJson(const std::vector<BotLevelReport>& reports);
