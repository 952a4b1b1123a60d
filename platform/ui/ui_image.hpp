// An image of the user interface: a sprite (or a plain colour), nine-sliced or filled from the left.
#pragma once

#include <string>

#include "platform/ui/ui_graphic.hpp"

class UIImage : public UIGraphic {
 public:
  // A file under assets/sprites; empty draws a plain rectangle of `color`.
  std::string sprite;
  // The nine-slice border in source pixels (left, bottom, right, top as x, y, width, height); all zero
  // stretches the whole sprite.
  Rect border;
  // Canvas units per source pixel of the border.
  float borderScale = 1;
  // How much of the image shows, from the left edge (a horizontal fill), 0..1.
  float fillAmount = 1;

  bool sliced() const { return border.x > 0 || border.y > 0 || border.width > 0 || border.height > 0; }
  void Draw(Graphics& g, const UIDrawItem& item) override;
};
