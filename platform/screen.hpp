// The screen the game draws on: its size in pixels and the notifications of its changes.
#pragma once

#include "platform/notification.hpp"
#include "platform/world.hpp"

struct ScreenState {
  int width = 540;
  int height = 960;
  float dpi = 96;
  bool fullScreen = false;
  Notification<> onResize;   // after width or height changed
  Notification<> onPause;    // the window was minimised or lost focus
  Notification<> onResume;   // it came back
};

namespace Screen {
inline ScreenState& state() { return World::current().statics<ScreenState>(); }
inline int width() { return state().width; }
inline int height() { return state().height; }
inline float dpi() { return state().dpi; }
// Sets the size and fires the resize notification when it changed (the backend and tests call it).
inline void SetSize(int w, int h) {
  ScreenState& s = state();
  if (s.width == w && s.height == h) return;
  s.width = w;
  s.height = h;
  s.onResize.Fire();
}
}  // namespace Screen
