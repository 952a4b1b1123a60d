// 2D colliders on scene objects and the point and ray queries that find them (taps on slots and buttons).
#pragma once

#include <limits>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/camera.hpp"
#include "platform/math.hpp"

struct ColliderList;

// A shape that follows its object's world position, rotation and scale. Only active enabled
// colliders answer queries.
class Collider2D : public Behaviour {
 public:
  ~Collider2D() override;

  Vec2 offset;  // local units from the object's position

  virtual bool OverlapPoint(Vec2 world) const = 0;
  // Distance along the normalised `direction` from `origin` to where the ray enters the shape
  // (0 when it starts inside); negative when it misses.
  virtual float Raycast(Vec2 origin, Vec2 direction) const = 0;

  // Creation order among the world's colliders.
  uint64_t colliderSerial() const { return serial_; }

 protected:
  Collider2D();

 private:
  ColliderList* list_;  // in the world's statics, which outlive every collider
  uint64_t serial_;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};  // local units, times the object's scale

  bool OverlapPoint(Vec2 world) const override;
  float Raycast(Vec2 origin, Vec2 direction) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;  // local units, times the larger of the object's x and y scale

  Vec2 worldCenter() const;
  float worldRadius() const;
  bool OverlapPoint(Vec2 world) const override;
  float Raycast(Vec2 origin, Vec2 direction) const override;
};

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;
  float distance = 0;
  explicit operator bool() const { return collider != nullptr; }
};

// Queries answer topmost first: the collider whose object draws on top (a renderer on the same
// object, by sorting layer and order; none counts as "Default", order 0), then the newest.
namespace Physics2D {

Collider2D* OverlapPoint(Vec2 world);
std::vector<Collider2D*> OverlapPointAll(Vec2 world);
// A ray without direction (an orthographic camera's) hits what lies under its origin; one with
// a direction hits the nearest collider along it within `distance`.
RaycastHit2D GetRayIntersection(Ray2D ray, float distance = std::numeric_limits<float>::infinity());

}  // namespace Physics2D
