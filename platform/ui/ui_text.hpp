// A text of the user interface: one face, a size in canvas units, aligned and wrapped in its rectangle.
#pragma once

#include <string>
#include <vector>

#include "platform/graphics.hpp"
#include "platform/ui/ui_graphic.hpp"

enum class VerticalAlign { Top, Middle, Bottom };

class UIText : public UIGraphic {
 public:
  UIText() { raycastTarget = false; }

  std::string text;
  FontFace font = FontFace::Text;
  float fontSize = 28;  // canvas units (reference pixels)
  TextAlign alignment = TextAlign::Center;
  VerticalAlign verticalAlignment = VerticalAlign::Middle;
  // Breaks lines at spaces to stay inside the rectangle's width; "\n" always breaks.
  bool wrap = true;
  // Line advance as a multiple of the font size.
  float lineSpacing = 1.15f;
  // Shrinks the font, down to `minFontSize`, until the text fits the rectangle.
  bool bestFit = false;
  float minFontSize = 10;

  // The lines `text` is drawn as at `pixelHeight`, inside `maxWidth` pixels (no limit when <= 0).
  static std::vector<std::string> BreakLines(Graphics& g, const std::string& text, FontFace face, float pixelHeight,
                                             float maxWidth);

  void Draw(Graphics& g, const UIDrawItem& item) override;
};
