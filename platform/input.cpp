// The frame-by-frame input state: per-frame bits, held bits and touch phases.
//
// Taps are never lost. A finger that goes down and up within one frame shows Began in that frame and
// Ended in the next one, then disappears: its lift is held back one frame. Likewise a new press on a
// finger id that ended in this frame waits for the next frame, so the Ended phase is seen first.
// A mouse press and release within one frame set both the down and the up bit of that frame.
#include "platform/input.hpp"

#include <algorithm>

namespace {
uint32_t BitOf(int i) { return i >= 0 && i < 32 ? (1u << i) : 0u; }
bool IsOver(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }
}  // namespace

void InputState::BeginFrame() {
  down_ = 0;
  up_ = 0;
  keysDown_ = 0;
  wheel_ = {};
  std::erase_if(touches_, [](const Touch& t) { return IsOver(t.phase); });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  std::vector<FingerEvent> pending;
  pending.swap(deferred_);
  for (const FingerEvent& e : pending) ApplyFinger(e);
}

void InputState::MouseMove(Vec2 position) { mouse_ = position; }

void InputState::MouseButton(int button, bool down) {
  uint32_t bit = BitOf(button);
  if (bit == 0) return;
  if (down) {
    if (held_ & bit) return;  // a repeated press without a release
    down_ |= bit;
    held_ |= bit;
  } else {
    if (!(held_ & bit)) return;
    up_ |= bit;
    held_ &= ~bit;
  }
}

void InputState::MouseWheel(Vec2 delta) { wheel_ += delta; }

void InputState::FingerDown(int64_t id, Vec2 position) { ApplyFinger({FingerEvent::Down, id, position}); }
void InputState::FingerMove(int64_t id, Vec2 position) { ApplyFinger({FingerEvent::Move, id, position}); }
void InputState::FingerUp(int64_t id, Vec2 position) { ApplyFinger({FingerEvent::Up, id, position}); }

void InputState::ApplyFinger(const FingerEvent& e) {
  // Once one event of a finger waits, the later ones wait behind it to keep their order.
  bool waiting = std::any_of(deferred_.begin(), deferred_.end(), [&](const FingerEvent& d) { return d.id == e.id; });
  if (waiting) {
    deferred_.push_back(e);
    return;
  }
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.id; });
  Touch* t = it == touches_.end() ? nullptr : &*it;
  switch (e.kind) {
    case FingerEvent::Down:
      if (t == nullptr) {
        touches_.push_back(Touch{e.id, TouchPhase::Began, e.position, {}});
      } else if (IsOver(t->phase)) {
        deferred_.push_back(e);
      } else {
        t->position = e.position;  // a repeated down: the finger is already there
      }
      return;
    case FingerEvent::Move:
      if (t == nullptr || IsOver(t->phase)) return;
      if (t->phase == TouchPhase::Began) {
        t->position = e.position;  // movement before the first frame is part of where it began
      } else if (!(e.position == t->position)) {
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        t->phase = TouchPhase::Moved;
      }
      return;
    case FingerEvent::Up:
      if (t == nullptr || IsOver(t->phase)) return;
      if (t->phase == TouchPhase::Began) {
        deferred_.push_back(e);
        return;
      }
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      t->phase = TouchPhase::Ended;
      return;
  }
}

void InputState::KeyDown(Key key) {
  uint32_t bit = BitOf(int(key));
  if (keysHeld_ & bit) return;  // auto-repeat
  keysDown_ |= bit;
  keysHeld_ |= bit;
}

void InputState::KeyUp(Key key) { keysHeld_ &= ~BitOf(int(key)); }
