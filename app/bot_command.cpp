// The bot's command: levels, progress bar, table, report and replay files.
#include "app/bot_command.hpp"

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <vector>

#include "board/level_file.hpp"
#include "platform/system.hpp"
#include "platform/write_file.hpp"

namespace {
// One line redrawn in place on the terminal.
class ProgressBar {
 public:
  ProgressBar(bool shown, int total) : shown_(shown), total_(total) {}
  // Wipes the bar's line, so that what is printed next starts on an empty one.
  ~ProgressBar() {
    if (shown_) std::fputs("\r\033[K", stderr);
  }
  // A copy would wipe the terminal line a second time when it is destroyed.
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Played(int level, const BotPlay& play) {
    ++done_;
    wins_ += play.won ? 1 : 0;
    if (!shown_) return;
    constexpr int kWidth = 30;
    // Whole-number division rounds down: 7 of 20 plays fill 10 of the 30 places. With no plays due
    // the bar is full, which avoids dividing by zero. done_ must not pass total_, or the count of
    // dots would drop below zero.
    const int filled = total_ == 0 ? kWidth : done_ * kWidth / total_;
    std::fprintf(stderr, "\r[%s%s] %d/%d plays, level %d, %d won", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(kWidth - filled), '.').c_str(), done_, total_, level, wins_);
    std::fflush(stderr);
  }

 private:
  bool shown_;
  int total_;
  int done_ = 0;
  int wins_ = 0;
};

// Failed plays are always kept; without --replays they go where they leave no trace in a source tree.
std::filesystem::path DefaultFailureDir() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "match3-failures";
  std::error_code ec;
  // An error here is not reported at once; it shows up when a replay cannot be written into the
  // folder.
  std::filesystem::create_directories(dir, ec);
  return dir;
}

// Within one run a level's plays have different seeds, so level and seed together keep the file
// names apart.
std::string ReplayName(int level, const BotPlay& play) {
  return "level-" + std::to_string(level) + "-seed-" + std::to_string(play.seed) + ".json";
}
}  // namespace

int RunBotCommand(const BotCommand& command, std::ostream& out) {
  std::vector<int> levels;
  const LevelPack pack = LoadLevelPack((AssetDir() / "levels").string());
  if (command.all) {
    // Entry 0 of the pack is level 1, and numbers without a level are skipped.
    for (size_t i = 0; i < pack.levels.size(); ++i)
      if (pack.levels[i]) levels.push_back(int(i) + 1);
  } else if (!command.levelFile.empty()) {
    const LevelFileResult file = LoadLevelFile(command.levelFile, command.level);
    // Problems are printed even when the file still gives a playable profile; a missing profile is
    // what stops the run.
    for (const std::string& problem : file.problems) std::fprintf(stderr, "match3: %s\n", problem.c_str());
    if (!file.profile) return 1;
    levels.push_back(command.level);
  } else {
    // command.level must be at least 1. The upper bound is tested first, so the index on the right
    // stays within the pack.
    if (command.level > int(pack.levels.size()) || !pack.levels[size_t(command.level) - 1]) {
      std::fprintf(stderr, "match3: there is no level %d to play\n", command.level);
      return 1;
    }
    levels.push_back(command.level);
  }
  if (!command.replayDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(command.replayDir, ec);
    // Found out before the first play, so that a long run is not lost for want of a folder.
    if (ec) {
      std::fprintf(stderr, "match3: cannot make the replay folder %s: %s\n", command.replayDir.c_str(),
                   ec.message().c_str());
      return 1;
    }
  }

  const std::filesystem::path failureDir =
      command.replayDir.empty() ? DefaultFailureDir() : std::filesystem::path(command.replayDir);
  SaveCrashedPlaysIn(failureDir.string());
  std::vector<BotLevelReport> reports;
  double frames = 0, seconds = 0;
  size_t plays = 0;
  bool failed = false;
  {
    // The bar lives in its own block so that it is gone from the terminal before the table is
    // printed.
    ProgressBar bar(command.progressBar, int(levels.size()) * command.options.plays);
    for (int level : levels) {
      reports.push_back(RunLevel(level, command.all ? "" : command.levelFile, command.options,
                                 [&](const BotPlay& p) { bar.Played(level, p); }));
      // Replays are written once all the plays of a level are over, not after each play.
      for (const BotPlay& p : reports.back().plays) {
        frames += double(p.frames + p.trialFrames);
        seconds += p.seconds;
        ++plays;
        const bool bad = p.failure != BotFailure::None;
        failed = failed || bad;
        // Plays without a failure are kept just when a replay folder was asked for; failed ones
        // are written in either case, with "failed-" before the name.
        if (!bad && command.replayDir.empty()) continue;
        const std::filesystem::path path = failureDir / ((bad ? "failed-" : "") + ReplayName(level, p));
        if (std::string why; !WriteWholeFile(path, PlayRecording::ScriptText(p.script), why))
          std::fprintf(stderr, "match3: cannot write the replay %s: %s\n", path.string().c_str(), why.c_str());
        else if (bad)
          std::fprintf(stderr, "match3: level %d, seed %llu: %s; replay: %s\n", level,
                       static_cast<unsigned long long>(p.seed), p.why.c_str(), path.string().c_str());
      }
    }
  }
  out << BotTable(reports);
  char speed[160];
  // The frames here include the lookahead's trials, so the speed is that of the simulation as a
  // whole.
  std::snprintf(speed, sizeof speed,
                "%zu plays, %.0f simulated frames in %.1f s: %.0f frames per second, %.1f ms per play\n", plays, frames,
                seconds, seconds > 0 ? frames / seconds : 0, plays ? 1000 * seconds / double(plays) : 0);
  out << speed;
  if (!command.reportPath.empty()) {
    if (std::string why; !WriteWholeFile(command.reportPath, BotReportJson(reports).dump(1) + "\n", why)) {
      std::fprintf(stderr, "match3: cannot write the report %s: %s\n", command.reportPath.c_str(), why.c_str());
      return 1;
    }
  }
  // A lost level is an ordinary result; a play with a BotFailure is what makes the status 1.
  return failed ? 1 : 0;
}
