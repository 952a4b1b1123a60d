// Keeps the frame loop at most at one frame per period, whatever the renderer promises: SDL's
// software renderer claims vsync but returns from present at once, and a loop trusting it would
// keep a core busy drawing a still screen.
#pragma once

#include <functional>

class FramePacer {
 public:
  using Now = std::function<double()>;        // a monotonic clock, in seconds
  using Sleep = std::function<void(double)>;  // sleeps for about that many seconds

  FramePacer(double period, Now now, Sleep sleep);

  // Called once a frame after presenting: sleeps out what is left of the period since the frame
  // before ended. A frame that ran late starts the next period at once, without a burst to catch up.
  void EndFrame();
  double period() const { return period_; }
  void set_period(double seconds) { period_ = seconds; }

 private:
  double period_;
  Now now_;
  Sleep sleep_;
  double last_ = -1;  // when the last frame ended; none yet
};
