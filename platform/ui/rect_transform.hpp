// Rectangles of the user interface: anchors and offsets relative to the parent rectangle or canvas.
#pragma once

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class Canvas;
class SceneObject;

// An axis-aligned map from a rectangle's own layout units to screen pixels: p -> p * scale + offset.
struct UISpace {
  Vec2 scale{1, 1};
  Vec2 offset;

  Vec2 Apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
  // A flipped (negative) scale still gives a rectangle with a positive width and height.
  Rect Apply(Rect r) const;
  Vec2 Inverse(Vec2 screen) const;
  // `inner` first, then this one.
  UISpace Then(const UISpace& inner) const {
    return {{scale.x * inner.scale.x, scale.y * inner.scale.y}, Apply(inner.offset)};
  }
};

// Layout is in canvas units (reference pixels). The scene object's local scale scales the rectangle
// and its children about the pivot, and its local position moves them (in canvas units), so that
// animation clips written for scene objects also work on the user interface; both default to no-ops.
// Rotation turns only the drawing of the object's own image and text, not the hit area or children.
class RectTransform : public Behaviour {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};
  Vec2 pivot{0.5f, 0.5f};

  // The rectangle of `o`, added when it has none.
  static RectTransform* Of(SceneObject* o);

  // The lower-left and upper-right corners relative to the anchors; setting one keeps the other.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void set_offsetMin(Vec2 v);
  void set_offsetMax(Vec2 v);
  // Shorthand: anchors, pivot, anchored position and size in one call.
  void Set(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);
  // Fills the parent, inset by `inset` canvas units on every side.
  void Stretch(float inset = 0);

  // Own size and rectangle relative to the pivot, in canvas units (x, y are the lower-left corner).
  Rect rect() const;
  Vec2 size() const { return {rect().width, rect().height}; }
  // Where the rectangle is on the screen, in pixels (origin bottom-left, y up).
  Rect screenRect() const;
  bool ContainsScreenPoint(Vec2 screen) const { return screenRect().Contains(screen); }

  // The root canvas this rectangle is laid out in, or none.
  Canvas* canvas() const;

  // Lays out this rectangle inside a parent whose rectangle (in the parent's own units) is
  // `parentRect`: the result is the layout rectangle in those units.
  Rect LayoutIn(Rect parentRect) const;
  // The map from this object's layout units to the parent's, made of its local scale and position.
  UISpace LocalSpace(Rect layoutRect) const;

  // The layout rectangle in parent units and the map from those units to the screen.
  struct Resolved {
    Rect layout;
    UISpace parentSpace;  // parent units -> screen
    UISpace space;        // own units -> screen (the object's local scale and position included)
  };
  Resolved Resolve() const;
};

// The closest rectangle or canvas above `o` (not `o` itself), resolved: its layout rectangle and the
// map from its units to the screen. Without one it is the whole screen in pixels.
struct UIParentFrame {
  Rect rect;
  UISpace space;
};
UIParentFrame ResolveParentFrame(const SceneObject* o);
