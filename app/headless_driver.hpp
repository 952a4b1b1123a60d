// Plays the real game headless from a script of timed inputs, for tests, bug reports and replays,
// and reports the state of the game as JSON.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/level_profile.hpp"
#include "board/side.hpp"
#include "platform/math.hpp"

class AdService;
class SdlApp;
class World;

struct DriverOptions {
  int level = 1;                    // the level to play...
  std::string levelFile;            // ...or this level file, played as level `level`
  std::string levelFolder;          // the pack; the shipped levels when empty
  std::shared_ptr<LevelProfile> profile;  // or this profile made in code, played as level `level`
  uint64_t seed = 1;
  int width = 540;
  int height = 960;
  std::filesystem::path dataDir;    // a fresh temporary folder when empty (removed afterwards)
  bool drawEveryFrame = false;      // draw into the offscreen surface every frame (benchmarks)
  std::shared_ptr<AdService> ads;   // the advertising service; the house advertisements when none
  bool startOnMap = false;          // stay on the level map instead of starting `level`
  // Plays in a real window with the same fixed steps, drawn at the display's pace unless told not to
  // wait for it: a script watched.
  bool window = false;
  bool paced = true;
  // Where the calendar clock stands at the start; it moves only when told to.
  std::chrono::system_clock::time_point clockStart{std::chrono::hours(24 * 20000)};
};

class HeadlessDriver {
 public:
  explicit HeadlessDriver(DriverOptions options);
  ~HeadlessDriver();
  HeadlessDriver(const HeadlessDriver&) = delete;
  HeadlessDriver& operator=(const HeadlessDriver&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  World& world() { return *world_; }
  long frame() const { return frame_; }
  // Frames presented so far (every drawn one headless; in a window only those that changed).
  long presents() const;

  // Input in screen pixels (origin bottom-left, y up), delivered as SDL events in the next frame.
  void Press(Vec2 screen);
  void Drag(Vec2 screen);
  void Release(Vec2 screen);
  void TouchDown(int finger, Vec2 screen);
  void TouchMove(int finger, Vec2 screen);
  void TouchUp(int finger, Vec2 screen);
  // A mouse wheel turn of `notches` (positive away from the user), in the next frame.
  void Wheel(float notches);
  // The centre of field cell (x, y) on screen.
  Vec2 CellOnScreen(int x, int y) const;
  // A mouse press on the cell, a drag toward `side` over two frames and a release: what a player does.
  void Swap(int x, int y, Side side);
  // A tap (press and release one frame apart) on the middle of the active UI element named `name`, or
  // for "LevelN" on level N's button of the map when no element has that name; false when there is none.
  bool Click(const std::string& name);

  // Moves the game's calendar clock on (lives come back by it); frames are not stepped.
  void AdvanceClock(std::chrono::duration<double> by);

  void Step(long frames = 1);
  // Steps until `done` holds or `maxFrames` have passed; returns whether it held.
  bool RunUntil(const std::function<bool()>& done, long maxFrames);
  // The level is in play and nothing has moved for a few frames.
  bool Calm() const;
  bool RunUntilCalm(long maxFrames) { return RunUntil([this] { return Calm(); }, maxFrames); }
  // The win or loss page shows.
  bool LevelEnded() const;
  bool RunUntilLevelEnds(long maxFrames) { return RunUntil([this] { return LevelEnded(); }, maxFrames); }

  // Draws the next frame offscreen and saves it as PNG.
  bool Screenshot(const std::filesystem::path& png);

  std::string page() const;
  nlohmann::json State() const;

  // Runs a script (see docs/headless.md) on `base` with the script's own settings over it; returns the
  // state after the last step.
  static nlohmann::json RunScript(const nlohmann::json& script, std::string& error, DriverOptions base = {});

 private:
  struct Timed {
    long frame;
    std::function<void()> push;
  };
  void Queue(long inFrames, std::function<void()> push);
  void Mouse(Vec2 screen, int kind);
  // A press now and a release in the next frame, at one place.
  void Tap(Vec2 at);
  void Finger(int finger, Vec2 screen, int kind);

  DriverOptions options_;
  std::string error_;
  std::unique_ptr<World> world_;
  std::unique_ptr<SdlApp> app_;
  std::deque<Timed> queue_;
  std::vector<std::string> pagesShown_;
  long frame_ = 0;
  long calmFrames_ = 0;
  bool ownsDataDir_ = false;
};
