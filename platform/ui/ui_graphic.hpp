// The base of everything the user interface draws: colour, ray blocking and the drawing hook.
#pragma once

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class Graphics;

// Where and how large one element is drawn this frame.
struct UIDrawItem {
  Rect screenRect;          // pixels, y up
  Vec2 pivot{0.5f, 0.5f};   // 0..1 of screenRect
  float degrees = 0;        // the local rotations of the element and its ancestors below the canvas
  float pixelsPerUnit = 1;  // screen pixels per canvas unit here (canvas scale x local scales)
};

class UIGraphic : public Behaviour {
 public:
  Color color = Color::White();
  // Whether the element takes pointer presses (and so hides what lies under it from the game).
  bool raycastTarget = true;

  // A multiplier that widgets such as buttons set to show their state; the authored colour is kept.
  Color stateTint() const { return stateTint_; }
  void set_stateTint(Color c) { stateTint_ = c; }
  Color drawColor() const {
    return {color.r * stateTint_.r, color.g * stateTint_.g, color.b * stateTint_.b, color.a * stateTint_.a};
  }

  virtual void Draw(Graphics& g, const UIDrawItem& item) = 0;

 protected:
  // Every user-interface element has a rectangle.
  void Awake() override;

 private:
  Color stateTint_ = Color::White();
};
