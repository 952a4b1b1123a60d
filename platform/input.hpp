// The input state of the current frame: mouse, touches, wheel and keys. The backend (or a test
// script) feeds events in; the game reads the state. Screen pixels start bottom-left, y up.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.hpp"
#include "platform/world.hpp"

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int64_t fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;        // screen pixels
  Vec2 deltaPosition;   // movement since the last frame
};

enum class Key { Escape, F11, F12, Space, Enter };

class InputState {
 public:
  // Called once at the start of every frame, before the events of that frame are fed.
  void BeginFrame();

  // Events, in screen pixels with y up.
  void MouseMove(Vec2 position);
  void MouseButton(int button, bool down);
  void MouseWheel(Vec2 delta);
  void FingerDown(int64_t id, Vec2 position);
  void FingerMove(int64_t id, Vec2 position);
  void FingerUp(int64_t id, Vec2 position);
  void KeyDown(Key key);
  void KeyUp(Key key);

  // Reading.
  Vec2 mousePosition() const { return mouse_; }
  bool GetMouseButtonDown(int button) const { return Bit(down_, button); }
  bool GetMouseButton(int button) const { return Bit(held_, button); }
  bool GetMouseButtonUp(int button) const { return Bit(up_, button); }
  Vec2 mouseScrollDelta() const { return wheel_; }
  int touchCount() const { return int(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(size_t(index)); }
  const std::vector<Touch>& touches() const { return touches_; }
  bool GetKeyDown(Key key) const { return Bit(keysDown_, int(key)); }
  bool GetKey(Key key) const { return Bit(keysHeld_, int(key)); }

 private:
  static bool Bit(uint32_t set, int i) { return i >= 0 && i < 32 && (set & (1u << i)) != 0; }
  Vec2 mouse_;
  uint32_t down_ = 0, held_ = 0, up_ = 0;
  uint32_t keysDown_ = 0, keysHeld_ = 0;
  Vec2 wheel_;
  std::vector<Touch> touches_;
  // Finger events that cannot show in this frame without hiding an earlier phase (a lift in the
  // frame the finger went down, a new press on an id that ended this frame); replayed next frame.
  struct FingerEvent {
    enum Kind { Down, Move, Up } kind;
    int64_t id;
    Vec2 position;
  };
  std::vector<FingerEvent> deferred_;
  void ApplyFinger(const FingerEvent& e);
};

namespace Input {
inline InputState& state() { return World::current().statics<InputState>(); }
inline Vec2 mousePosition() { return state().mousePosition(); }
inline bool GetMouseButtonDown(int b) { return state().GetMouseButtonDown(b); }
inline bool GetMouseButton(int b) { return state().GetMouseButton(b); }
inline bool GetMouseButtonUp(int b) { return state().GetMouseButtonUp(b); }
inline Vec2 mouseScrollDelta() { return state().mouseScrollDelta(); }
inline int touchCount() { return state().touchCount(); }
inline const Touch& GetTouch(int i) { return state().GetTouch(i); }
inline bool GetKeyDown(Key k) { return state().GetKeyDown(k); }
}  // namespace Input
