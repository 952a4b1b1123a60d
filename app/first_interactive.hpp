// When the game first takes input, for measuring how long it takes to start.
#pragma once

#include <functional>
#include <optional>

// Whether the page on screen takes input now: the level map with no panel coming or going, or the
// field with the session free to take a swap (not during the board's entrance, a cascade or a page's
// clip).
bool PageTakesInput();

// Milliseconds since this process started, from its start time in /proc/self/stat, so that the time
// before main (loading, static constructors) counts too; to the kernel's clock tick (10 ms on most
// systems). None where that cannot be read.
std::optional<double> MillisecondsSinceProcessStart();

// Finds the first frame on screen from which the page takes input, and logs it once as
// "first interactive frame N ms after the process started". A page that takes input for fewer than
// kSettleFrames frames does not count: on a first run the map shows for a frame before level 1
// starts by itself, and nobody can play it.
class FirstInteractiveFrame {
 public:
  static constexpr int kSettleFrames = 3;
  using Clock = std::function<std::optional<double>()>;
  explicit FirstInteractiveFrame(Clock now = MillisecondsSinceProcessStart) : now_(std::move(now)) {}

  // One frame on screen, and whether its page takes input.
  void FrameShown(bool takesInput);
  // The time logged; none until then.
  std::optional<double> logged() const { return done_ ? since_ : std::nullopt; }

 private:
  Clock now_;
  std::optional<double> since_;  // when the current run of frames taking input began
  int frames_ = 0;
  bool done_ = false;  // the run of frames counted; since_ no longer moves
};
