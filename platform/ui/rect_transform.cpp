// Layout of user-interface rectangles: anchors, offsets, pivot and the chain up to the canvas.
#include "platform/ui/rect_transform.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/ui/canvas.hpp"

// Turns anchors, offsets and pivot into a layout rectangle in the parent's units and a map from an
// object's units to screen pixels. Resolve asks ResolveParentFrame for the nearest rectangle or
// canvas above, which resolves itself the same way until a canvas or the bare screen ends the
// recursion. Each level then lays itself out and adds its local space to its parent's map. Nothing
// is cached, so a changed field shows at once, but each query walks up the chain.
Rect UISpace::Apply(Rect r) const {
  Vec2 a = Apply(Vec2{r.x, r.y});
  Vec2 b = Apply(Vec2{r.x + r.width, r.y + r.height});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Vec2 UISpace::Inverse(Vec2 screen) const {
  // An axis scaled to almost nothing has no inverse, so it yields 0 instead of a huge or infinite
  // coordinate.
  auto div = [](float v, float s) { return std::fabs(s) < 1e-12f ? 0.f : v / s; };
  return {div(screen.x - offset.x, scale.x), div(screen.y - offset.y, scale.y)};
}

RectTransform* RectTransform::Of(SceneObject* o) {
  if (o == nullptr) return nullptr;
  if (RectTransform* rt = o->GetBehaviour<RectTransform>()) return rt;
  return o->AddBehaviour<RectTransform>();
}

Vec2 RectTransform::offsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vec2 RectTransform::offsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::set_offsetMin(Vec2 v) {
  // Moving the lower-left corner by d takes d off the size, and the pivot point follows by 1 -
  // pivot of it, which holds offsetMax still. With size 100, pivot 0.5 and position 0, going from
  // -50 to -30 gives size 80 and position 10, so offsetMax stays 50.
  Vec2 d = v - offsetMin();
  sizeDelta -= d;
  anchoredPosition += Vec2{d.x * (1 - pivot.x), d.y * (1 - pivot.y)};
}

void RectTransform::set_offsetMax(Vec2 v) {
  Vec2 d = v - offsetMax();
  sizeDelta += d;
  anchoredPosition += Vec2{d.x * pivot.x, d.y * pivot.y};
}

void RectTransform::Set(Vec2 min, Vec2 max, Vec2 pv, Vec2 position, Vec2 size) {
  anchorMin = min;
  anchorMax = max;
  pivot = pv;
  anchoredPosition = position;
  sizeDelta = size;
}

void RectTransform::Stretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  // From zero position and size both offsets are 0 whatever the pivot, so the setters below leave
  // a sizeDelta of -2 * inset on each axis.
  anchoredPosition = {};
  sizeDelta = {};
  set_offsetMin({inset, inset});
  set_offsetMax({-inset, -inset});
}

Rect RectTransform::LayoutIn(Rect pr) const {
  float x0 = pr.x + pr.width * anchorMin.x;
  float x1 = pr.x + pr.width * anchorMax.x;
  float y0 = pr.y + pr.height * anchorMin.y;
  float y1 = pr.y + pr.height * anchorMax.y;
  // sizeDelta is added to the span between the anchors: it is the whole size when they coincide,
  // while anchors 0 and 1 in a parent 540 wide with a sizeDelta of -20 give 520.
  float w = x1 - x0 + sizeDelta.x;
  float h = y1 - y0 + sizeDelta.y;
  float px = x0 + (x1 - x0) * pivot.x + anchoredPosition.x;
  float py = y0 + (y1 - y0) * pivot.y + anchoredPosition.y;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

UISpace RectTransform::LocalSpace(Rect layout) const {
  const SceneObject* o = sceneObject();
  Vec2 s = o ? o->localScale() : Vec2{1, 1};
  Vec2 move = o ? o->localPosition() : Vec2{};
  Vec2 p{layout.x + layout.width * pivot.x, layout.y + layout.height * pivot.y};
  // The offset p - p * s makes the pivot point p the fixed point of the scaling, so p itself lands
  // on p + move at any scale.
  return {s, {p.x - p.x * s.x + move.x, p.y - p.y * s.y + move.y}};
}

namespace {
// A canvas is a frame of its own whatever its rectangle says: the whole screen in canvas units.
bool CanvasFrame(const SceneObject* o, Rect& rect, UISpace& space) {
  const Canvas* c = o->GetBehaviour<Canvas>();
  if (c == nullptr) return false;
  rect = c->rect();
  space = {{c->scaleFactor(), c->scaleFactor()}, {}};
  return true;
}
}  // namespace

UIParentFrame ResolveParentFrame(const SceneObject* o) {
  // Objects with neither a canvas nor a rectangle are passed over, and their own scale and
  // position do not count.
  for (const SceneObject* p = o ? o->parent() : nullptr; p != nullptr; p = p->parent()) {
    UIParentFrame f;
    if (CanvasFrame(p, f.rect, f.space)) return f;
    if (const RectTransform* rt = p->GetBehaviour<RectTransform>()) {
      RectTransform::Resolved r = rt->Resolve();
      return {r.layout, r.space};
    }
  }
  return {{0, 0, float(Screen::width()), float(Screen::height())}, {}};
}

RectTransform::Resolved RectTransform::Resolve() const {
  Resolved r;
  if (const SceneObject* o = sceneObject(); o != nullptr && CanvasFrame(o, r.layout, r.space)) {
    r.parentSpace = r.space;
    return r;
  }
  UIParentFrame f = ResolveParentFrame(sceneObject());
  r.layout = LayoutIn(f.rect);
  r.parentSpace = f.space;
  r.space = f.space.Then(LocalSpace(r.layout));
  return r;
}

Rect RectTransform::rect() const {
  Rect l = Resolve().layout;
  return {-l.width * pivot.x, -l.height * pivot.y, l.width, l.height};
}

Rect RectTransform::screenRect() const {
  Resolved r = Resolve();
  return r.space.Apply(r.layout);
}

Canvas* RectTransform::canvas() const {
  // Overwritten on the way up, so among nested canvases the outermost one is returned.
  Canvas* found = nullptr;
  for (const SceneObject* o = sceneObject(); o != nullptr; o = o->parent())
    if (Canvas* c = o->GetBehaviour<Canvas>()) found = c;
  return found;
}
