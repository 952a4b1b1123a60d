// Canvas scale factor and its rebuild on screen resizes.
#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/screen.hpp"

// Computes how many screen pixels one canvas unit covers and the canvas size that follows from it.
// The setters and the screen's resize notification all go through Rebuild, which picks the formula
// for the mode. It stores factor and size before it fires onRebuilt, so listeners read the new
// values.
float Canvas::ScaleFor(Vec2 screen, Vec2 reference, float match) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float logW = std::log2(screen.x / reference.x);
  float logH = std::log2(screen.y / reference.y);
  float t = Mathf::Clamp01(match);
  // Mixed logarithms let opposite ratios cancel: twice the width and half the height at match 0.5
  // give 2^(1 + (-1 - 1) * 0.5) = 1, where a plain average would give 1.25.
  return std::exp2(logW + (logH - logW) * t);
}

float Canvas::ExpandScaleFor(Vec2 screen, Vec2 reference) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  // A 960x540 screen with a 540x960 reference swaps the reference and gets 1 instead of 0.5625.
  if ((screen.x > screen.y) != (reference.x > reference.y)) reference = {reference.y, reference.x};
  return std::min(screen.x / reference.x, screen.y / reference.y);
}

void Canvas::Awake() {
  Rebuild();
  Screen::state().onResize.AddListener(this, [this] { Rebuild(); });
}

void Canvas::set_referenceResolution(Vec2 r) {
  referenceResolution_ = r;
  Rebuild();
}

void Canvas::set_matchWidthOrHeight(float m) {
  match_ = Mathf::Clamp01(m);
  Rebuild();
}

void Canvas::set_screenMatchMode(ScreenMatchMode mode) {
  mode_ = mode;
  Rebuild();
}

void Canvas::Rebuild() {
  Vec2 screen{float(Screen::width()), float(Screen::height())};
  scaleFactor_ = mode_ == ScreenMatchMode::Expand ? ExpandScaleFor(screen, referenceResolution_)
                                                  : ScaleFor(screen, referenceResolution_, match_);
  size_ = screen / scaleFactor_;
  onRebuilt.Fire();
}
