// The inputs given to a headless game, each with the frame it came in, kept so that the play can be
// saved as a driver script and played again exactly.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

class HeadlessDriver;

class PlayRecording {
 public:
  PlayRecording() = default;
  PlayRecording(int level, std::string levelFile, uint64_t seed)
      : level_(level), levelFile_(std::move(levelFile)), seed_(seed) {}

  // Gives the driver one input written as a script step (swap, click, press, drag, release or touch)
  // and runs the frames the script runner runs for it, so that the play and its replay stay frame for
  // frame alike. An input that cannot be given (nothing to click by that name) is not recorded.
  bool Give(HeadlessDriver& driver, const nlohmann::json& step);
  // The frames the script runner spends on a step after giving it.
  static long FramesOf(const nlohmann::json& step);
  // Records an input that was given elsewhere (by a soak's child process).
  void Record(long frame, nlohmann::json step) { inputs_.emplace_back(frame, std::move(step)); }
  // Gives a fresh driver, made from the same level and seed, every recorded input up to `frame`, each
  // in its own frame.
  void PlayBack(HeadlessDriver& driver, long frame) const;

  // The play as a script that runs to `endFrame` (docs/headless.md); `note` says why it was kept.
  nlohmann::json Script(long endFrame, const std::string& note) const;

  // A script as text with one step a line, for people to read and edit.
  static std::string ScriptText(const nlohmann::json& script);

  int level() const { return level_; }
  const std::string& levelFile() const { return levelFile_; }
  uint64_t seed() const { return seed_; }
  size_t size() const { return inputs_.size(); }

 private:
  int level_ = 1;
  std::string levelFile_;
  uint64_t seed_ = 1;
  std::vector<std::pair<long, nlohmann::json>> inputs_;
};
