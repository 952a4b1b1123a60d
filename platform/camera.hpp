// Orthographic scene cameras and the conversions between screen pixels and world units.
#pragma once

#include <vector>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

// A ray into the scene. An orthographic camera looks straight in, so its rays have no direction in
// the plane (direction zero) and only their origin matters; a non-zero direction casts along the plane.
struct Ray2D {
  Vec2 origin;
  Vec2 direction;
  Vec2 GetPoint(float distance) const { return origin + direction.normalized() * distance; }
};

// One camera's mapping for one frame at one screen size; the scene renderer makes it once per frame.
struct CameraView {
  Vec2 center;              // world point at the middle of the screen
  float pixelsPerUnit = 1;  // screen pixels per world unit
  Vec2 screenSize;          // pixels

  Vec2 WorldToScreen(Vec2 world) const {
    return {(world.x - center.x) * pixelsPerUnit + screenSize.x * 0.5f,
            (world.y - center.y) * pixelsPerUnit + screenSize.y * 0.5f};
  }
  Vec2 ScreenToWorld(Vec2 px) const {
    return {(px.x - screenSize.x * 0.5f) / pixelsPerUnit + center.x,
            (px.y - screenSize.y * 0.5f) / pixelsPerUnit + center.y};
  }
  // The visible part of the world.
  Rect worldRect() const {
    float hw = screenSize.x * 0.5f / pixelsPerUnit;
    float hh = screenSize.y * 0.5f / pixelsPerUnit;
    return {center.x - hw, center.y - hh, hw * 2, hh * 2};
  }
};

class Camera : public Behaviour {
 public:
  Camera();
  ~Camera() override;

  float orthographicSize = 5;  // half the visible height, world units
  Color backgroundColor{0.1f, 0.1f, 0.15f, 1};

  // Width over height of the screen.
  float aspect() const;
  // The camera sits at its scene object's world position; it does not turn.
  Vec2 position() const;

  // Screen pixels (bottom-left, y up) of the current Screen size.
  Vec2 ScreenToWorldPoint(Vec2 screenPx) const;
  Vec2 WorldToScreenPoint(Vec2 world) const;
  Ray2D ScreenPointToRay(Vec2 screenPx) const;

  // The mapping for a given pixel size (an offscreen render may differ from the Screen).
  CameraView View(Vec2 screenSize) const;
  CameraView View() const;

  // The published camera if it is live, else the first active enabled camera in creation order.
  static Camera* main();
  // Publishes `camera` as the main one (none to go back to the first enabled camera).
  static void set_main(Camera* camera);
  // Every camera in creation order, live or not.
  static const std::vector<Camera*>& all();

 private:
  std::vector<Camera*>* list_;  // in the world's statics, which outlive every camera
};
