// Sprite drawing: world placement to a pixel rectangle turned about the pivot.
#include "platform/sprite_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/graphics.hpp"
#include "platform/scene_object.hpp"

// Turns an object's position, rotation and scale into a culling test and a draw call. Both take
// their size from worldSize(), which drops the scale's sign, so Render reads the scale again to
// recover mirroring.
Vec2 SpriteRenderer::worldSize() const {
  Vec2 s = sceneObject()->lossyScale();
  return {std::fabs(size.x * s.x), std::fabs(size.y * s.y)};
}

bool SpriteRenderer::IsVisible(const CameraView& view) const {
  if (sprite.empty() || color.a <= 0) return false;
  Vec2 ws = worldSize();
  if (ws.x <= 0 || ws.y <= 0) return false;
  // The box round the turned picture, with the pivot on the object's position.
  float r = sceneObject()->rotation() * Mathf::Deg2Rad;
  float c = std::cos(r), sn = std::sin(r);
  Vec2 p = sceneObject()->position();
  // Starting from the position itself can only enlarge the box, even with a pivot outside 0..1.
  Vec2 lo = p, hi = p;
  for (float cx : {-pivot.x * ws.x, (1 - pivot.x) * ws.x})
    for (float cy : {-pivot.y * ws.y, (1 - pivot.y) * ws.y}) {
      // A centred 2 by 1 picture turned 90 degrees sends corner (-1, -0.5) to (0.5, -1), giving a
      // box 1 wide and 2 high.
      Vec2 q{p.x + cx * c - cy * sn, p.y + cx * sn + cy * c};
      lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
      hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
  Rect seen = view.worldRect();
  return hi.x >= seen.x && lo.x <= seen.x + seen.width && hi.y >= seen.y && lo.y <= seen.y + seen.height;
}

void SpriteRenderer::Render(Graphics& g, const CameraView& view) {
  const SceneObject* o = sceneObject();
  Vec2 scale = o->lossyScale();
  Vec2 ws = worldSize();
  Vec2 at = view.WorldToScreen(o->position());
  float w = ws.x * view.pixelsPerUnit;
  float h = ws.y * view.pixelsPerUnit;
  Rect dest{at.x - pivot.x * w, at.y - pivot.y * h, w, h};
  // A negative scale cancels a set flip: flipX with scale.x of -1 draws unmirrored.
  g.DrawSprite(sprite, dest, o->rotation(), pivot, color, flipX != (scale.x < 0), flipY != (scale.y < 0));
}
