// The screen-space canvas: the root of a user interface, scaled from a reference resolution.
#pragma once

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/notification.hpp"

// The scale factor follows the screen like a "scale with screen size" canvas. By default the
// logarithms of the width and height ratios are mixed by `matchWidthOrHeight` (0 follows the width, 1
// the height), so a layout keeps its proportions when the screen turns between portrait and landscape.
// In `Expand` mode the reference rectangle, turned to the screen's orientation, always fits whole: the
// canvas is at least that wide and that high, and a screen of another shape adds room along one side
// instead of squeezing the other (a tall phone gets a taller canvas, not a narrower one).
class Canvas : public Behaviour {
 public:
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

  // Canvases draw in this order (lower first), then in creation order.
  int sortingOrder = 0;
  // Told after every rebuild (a resize, or new reference values).
  Notification<> onRebuilt;

  Vec2 referenceResolution() const { return referenceResolution_; }
  void set_referenceResolution(Vec2 r);
  float matchWidthOrHeight() const { return match_; }
  void set_matchWidthOrHeight(float m);
  ScreenMatchMode screenMatchMode() const { return mode_; }
  void set_screenMatchMode(ScreenMatchMode mode);

  // Screen pixels per canvas unit.
  float scaleFactor() const { return scaleFactor_; }
  // The canvas in its own units: (0, 0, screen width / scale factor, screen height / scale factor).
  Rect rect() const { return {0, 0, size_.x, size_.y}; }
  Vec2 size() const { return size_; }

  // Takes the screen size again; the resize notification calls it.
  void Rebuild();

  static float ScaleFor(Vec2 screen, Vec2 reference, float match);
  static float ExpandScaleFor(Vec2 screen, Vec2 reference);

 protected:
  void Awake() override;

 private:
  Vec2 referenceResolution_{540, 960};
  float match_ = 0.5f;
  ScreenMatchMode mode_ = ScreenMatchMode::MatchWidthOrHeight;
  float scaleFactor_ = 1;
  Vec2 size_{540, 960};
};
