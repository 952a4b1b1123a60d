// Collider shapes in world space and the per-world list the queries walk.
#include "platform/physics2d.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.hpp"
#include "platform/scene_renderer.hpp"
#include "platform/sorting_layers.hpp"
#include "platform/world.hpp"

// Each world's statics hold one list of colliders, which constructors append to and destructors
// erase from. The Physics2D queries walk that list in full, skip inactive colliders, ask each
// remaining shape for an overlap or a ray distance, and rank the hits by a Key built on the spot.
// Since keys are not stored, a changed sorting layer or order counts from the next query. The
// virtual shape tests do not check for activity themselves; the queries do.
struct ColliderList {
  std::vector<Collider2D*> colliders;  // creation order
  uint64_t nextSerial = 0;
};

namespace {

ColliderList& List() { return World::current().statics<ColliderList>(); }

Vec2 Rotate(Vec2 v, float degrees) {
  float r = degrees * Mathf::Deg2Rad;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

struct Key {
  int layer;
  int order;
  uint64_t serial;
};

Key TopKey(const Collider2D* c) {
  Key k{SortingLayers::IndexOf("Default"), 0, c->colliderSerial()};
  if (const Renderer* r = c->sceneObject()->GetBehaviour<Renderer>()) {
    k.layer = r->sortingLayerIndex();
    k.order = r->sortingOrder;
  }
  return k;
}

// Serials differ within a world, so two colliders never tie and std::sort gets a strict order. In
// one layer, order 5 with serial 1 beats order 0 with serial 9.
bool Above(const Key& a, const Key& b) {
  if (a.layer != b.layer) return a.layer > b.layer;
  if (a.order != b.order) return a.order > b.order;
  return a.serial > b.serial;
}

}  // namespace

// serial_ reads list_, so list_ must stay declared before it in the class.
Collider2D::Collider2D() : list_(&List()), serial_(list_->nextSerial++) { list_->colliders.push_back(this); }

// The stored pointer is used instead of List(), so removal works even when another world is
// current.
Collider2D::~Collider2D() { std::erase(list_->colliders, this); }

bool BoxCollider2D::OverlapPoint(Vec2 world) const {
  // In the object's own frame the box is upright, whatever the rotation and scale above it.
  Vec2 local = sceneObject()->InverseTransformPoint(world) - offset;
  // Points on the edge count as inside, and a negative size acts like a positive one.
  return std::fabs(local.x) <= std::fabs(size.x) * 0.5f && std::fabs(local.y) <= std::fabs(size.y) * 0.5f;
}

// Clips the ray against the box one axis at a time; it hits if the spans inside both axes overlap.
// From x = -3 along +x towards a centred box of half width 1, the span is 2 to 4, so the result is
// 2.
float BoxCollider2D::Raycast(Vec2 origin, Vec2 direction) const {
  const SceneObject* o = sceneObject();
  Vec2 scale = o->lossyScale();
  Vec2 half{std::fabs(size.x * scale.x) * 0.5f, std::fabs(size.y * scale.y) * 0.5f};
  Vec2 center = o->TransformPoint(offset);
  // Into the box's frame: unturned, world units, centred.
  Vec2 p = Rotate(origin - center, -o->rotation());
  Vec2 d = Rotate(direction, -o->rotation());
  // Starting at 0 makes a ray from inside return 0, and a box wholly behind the origin a miss, as
  // its exit is negative.
  float enter = 0;
  float exit = std::numeric_limits<float>::infinity();
  const float pc[2] = {p.x, p.y}, dc[2] = {d.x, d.y}, hc[2] = {half.x, half.y};
  for (int axis = 0; axis < 2; ++axis) {
    // A ray parallel to this pair of sides would divide by zero; it either stays between them all
    // along or misses.
    if (std::fabs(dc[axis]) < 1e-9f) {
      if (std::fabs(pc[axis]) > hc[axis]) return -1;
      continue;
    }
    float t1 = (-hc[axis] - pc[axis]) / dc[axis];
    float t2 = (hc[axis] - pc[axis]) / dc[axis];
    if (t1 > t2) std::swap(t1, t2);
    enter = std::max(enter, t1);
    exit = std::min(exit, t2);
    if (enter > exit) return -1;
  }
  return enter;
}

Vec2 CircleCollider2D::worldCenter() const { return sceneObject()->TransformPoint(offset); }

float CircleCollider2D::worldRadius() const {
  Vec2 s = sceneObject()->lossyScale();
  // The shape stays a circle under uneven scale: radius 0.5 at scale (2, 3) gives 1.5.
  return std::fabs(radius) * std::max(std::fabs(s.x), std::fabs(s.y));
}

bool CircleCollider2D::OverlapPoint(Vec2 world) const {
  float r = worldRadius();
  return (world - worldCenter()).sqrMagnitude() <= r * r;
}

float CircleCollider2D::Raycast(Vec2 origin, Vec2 direction) const {
  Vec2 m = origin - worldCenter();
  float r = worldRadius();
  // b and c belong to t² + 2bt + c = 0, which holds only for a direction of length 1. With m =
  // (-3, 0), radius 1 and direction (1, 0), c is 8, b is -3 and disc is 1, so the ray enters at 3
  // - 1 = 2.
  float c = m.sqrMagnitude() - r * r;
  if (c <= 0) return 0;
  float b = Vec2::Dot(m, direction);
  if (b > 0) return -1;  // outside and heading away
  float disc = b * b - c;
  if (disc < 0) return -1;
  return -b - std::sqrt(disc);
}

namespace Physics2D {

Collider2D* OverlapPoint(Vec2 world) {
  Collider2D* best = nullptr;
  Key bestKey{};
  for (Collider2D* c : List().colliders) {
    if (!c->isActiveAndEnabled() || !c->OverlapPoint(world)) continue;
    Key k = TopKey(c);
    if (best == nullptr || Above(k, bestKey)) {
      best = c;
      bestKey = k;
    }
  }
  return best;
}

std::vector<Collider2D*> OverlapPointAll(Vec2 world) {
  std::vector<std::pair<Key, Collider2D*>> hits;
  for (Collider2D* c : List().colliders)
    if (c->isActiveAndEnabled() && c->OverlapPoint(world)) hits.emplace_back(TopKey(c), c);
  std::sort(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return Above(a.first, b.first); });
  std::vector<Collider2D*> out;
  out.reserve(hits.size());
  for (const auto& h : hits) out.push_back(h.second);
  return out;
}

RaycastHit2D GetRayIntersection(Ray2D ray, float distance) {
  RaycastHit2D hit;
  if (ray.direction.sqrMagnitude() < 1e-12f) {
    hit.collider = OverlapPoint(ray.origin);
    hit.point = ray.origin;
    return hit;
  }
  // Unit length makes t a world distance, comparable with `distance` and between colliders.
  Vec2 dir = ray.direction.normalized();
  Key bestKey{};
  for (Collider2D* c : List().colliders) {
    if (!c->isActiveAndEnabled()) continue;
    float t = c->Raycast(ray.origin, dir);
    if (t < 0 || t > distance) continue;
    Key k = TopKey(c);
    // Nearest first; among equally near ones, the topmost.
    bool better = hit.collider == nullptr || t < hit.distance - 1e-6f ||
                  (std::fabs(t - hit.distance) <= 1e-6f && Above(k, bestKey));
    if (better) {
      hit.collider = c;
      hit.distance = t;
      hit.point = ray.origin + dir * t;
      bestKey = k;
    }
  }
  return hit;
}

}  // namespace Physics2D
