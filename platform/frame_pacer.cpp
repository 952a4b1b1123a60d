// Sleeping out the rest of each frame's period.
#include "platform/frame_pacer.hpp"

#include <utility>

FramePacer::FramePacer(double period, Now now, Sleep sleep)
    : period_(period), now_(std::move(now)), sleep_(std::move(sleep)) {}

void FramePacer::EndFrame() {
  const double now = now_();
  if (last_ < 0) {
    last_ = now;
    return;
  }
  const double due = last_ + period_;
  if (now < due) {
    sleep_(due - now);
    // Sleeps overshoot a little; counting from when this one was due keeps the rate steady.
    last_ = due;
  } else {
    last_ = now;
  }
}
