// Renders a test holds on the audio worker: a gate the render waits at, and a clip rendered behind one,
// so a test can play a clip that is not ready yet and say when it becomes ready.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio.hpp"
#include "platform/pcm_buffer.hpp"

namespace test_support {

struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;
  void Hold() {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
  }
  bool Entered() {
    std::lock_guard lock(mutex);
    return entered;
  }
  void WaitEntered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return entered; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

inline void WaitReady(const std::shared_ptr<AudioClip>& clip) {
  while (!clip->ready()) std::this_thread::yield();
}

// A rendered clip of `pcm` whose render waits at `gate`.
struct HeldClip {
  Gate gate;
  std::shared_ptr<AudioClip> clip;
  HeldClip(const std::string& name, PcmBuffer pcm, bool preload = true)
      : clip(AudioClip::Rendered(
            name,
            [this, pcm = std::move(pcm)] {
              gate.Hold();
              return pcm;
            },
            preload)) {}
  HeldClip(const HeldClip&) = delete;
  HeldClip& operator=(const HeldClip&) = delete;
  // The render must be over before the gate goes.
  ~HeldClip() {
    gate.Open();
    clip->pcm();
  }
  // Lets the render finish once the worker is at it, and waits until the clip is ready.
  void Release() {
    gate.WaitEntered();
    gate.Open();
    WaitReady(clip);
  }
};

// A clip rendered only when asked for, counting its renders in `renders`.
inline std::shared_ptr<AudioClip> CountedClip(const std::string& name, PcmBuffer pcm, int& renders) {
  return AudioClip::Rendered(
      name,
      [&renders, pcm = std::move(pcm)] {
        ++renders;
        return pcm;
      },
      false);
}

}  // namespace test_support
