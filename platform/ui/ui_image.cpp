// Drawing of user-interface images.
#include "platform/ui/ui_image.hpp"

#include "platform/graphics.hpp"

void UIImage::Draw(Graphics& g, const UIDrawItem& item) {
  Color c = drawColor();
  float fill = Mathf::Clamp01(fillAmount);
  if (c.a <= 0 || fill <= 0) return;
  Rect dest = item.screenRect;
  // A sliced bar keeps its rounded ends when it is shortened, which is what a fill should look like.
  dest.width *= fill;
  if (dest.width <= 0 || dest.height <= 0) return;
  if (sprite.empty()) {
    Vec2 a{dest.x, dest.y}, b{dest.x + dest.width, dest.y}, d{dest.x + dest.width, dest.y + dest.height},
        e{dest.x, dest.y + dest.height};
    g.DrawTriangles({{a, c}, {b, c}, {d, c}, {a, c}, {d, c}, {e, c}});
  } else if (sliced()) {
    g.DrawSpriteSliced(sprite, dest, border, borderScale * item.pixelsPerUnit, c);
  } else {
    g.DrawSprite(sprite, dest, item.degrees, item.pivot, c);
  }
}
