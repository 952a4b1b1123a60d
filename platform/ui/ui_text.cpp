// Line breaking, fitting and drawing of user-interface texts.
#include "platform/ui/ui_text.hpp"

#include <algorithm>

// Breaks a string into lines and places them in a rectangle. Draw breaks the text at fontSize and,
// with bestFit, breaks it again at each smaller size until it fits, then aligns the result.
// BreakLines measures in pixels, so Draw multiplies canvas sizes by pixelsPerUnit first.
std::vector<std::string> UIText::BreakLines(Graphics& g, const std::string& text, FontFace face, float pixelHeight,
                                            float maxWidth) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (maxWidth <= 0) {
      lines.push_back(paragraph);
    } else {
      // Greedy: a word that is wider than the line on its own still gets a line of its own.
      std::string line;
      size_t i = 0;
      // i may equal size(): after a trailing space the last word is empty, so "a " keeps its
      // space.
      while (i <= paragraph.size()) {
        size_t space = paragraph.find(' ', i);
        std::string word = paragraph.substr(i, space == std::string::npos ? std::string::npos : space - i);
        std::string candidate = line.empty() ? word : line + " " + word;
        if (!line.empty() && g.MeasureText(candidate, face, pixelHeight) > maxWidth) {
          lines.push_back(line);
          line = word;
        } else {
          line = candidate;
        }
        if (space == std::string::npos) break;
        i = space + 1;
      }
      lines.push_back(line);
    }
    if (end == std::string::npos) break;
    // May equal text.size(): "a\n" then yields a second, empty line that still counts in the
    // height.
    start = end + 1;
  }
  return lines;
}

void UIText::Draw(Graphics& g, const UIDrawItem& item) {
  Color c = drawColor();
  if (text.empty() || c.a <= 0 || fontSize <= 0) return;
  const Rect& r = item.screenRect;
  // A zero-width rectangle also gives 0, which turns the limit off.
  float maxWidth = wrap ? r.width : 0;
  float size = fontSize;
  std::vector<std::string> lines = BreakLines(g, text, font, size * item.pixelsPerUnit, maxWidth);
  if (bestFit) {
    auto fits = [&](const std::vector<std::string>& ls, float s) {
      float px = s * item.pixelsPerUnit;
      if (float(ls.size()) * px * lineSpacing > r.height + 0.5f) return false;
      return std::all_of(ls.begin(), ls.end(),
                         [&](const std::string& l) { return g.MeasureText(l, font, px) <= r.width + 0.5f; });
    };
    while (size > minFontSize && !fits(lines, size)) {
      // Lands exactly on the minimum: 12.5 with a minimum of 10 tries 11.5, 10.5, 10. Text still
      // too large there is drawn anyway.
      size = std::max(minFontSize, size - 1);
      lines = BreakLines(g, text, font, size * item.pixelsPerUnit, maxWidth);
    }
  }
  float px = size * item.pixelsPerUnit;
  float advance = px * lineSpacing;
  float block = advance * float(lines.size());
  // The centre of the first line; lines go downwards from there.
  float top;
  switch (verticalAlignment) {
    case VerticalAlign::Top:
      top = r.y + r.height - advance / 2;
      break;
    case VerticalAlign::Bottom:
      top = r.y + block - advance / 2;
      break;
    default:
      // With y 0, height 100 and two lines of advance 20, top is 50 + 20 - 10 = 60; the second
      // line sits at 40.
      top = r.y + r.height / 2 + block / 2 - advance / 2;
      break;
  }
  float x = alignment == TextAlign::Left ? r.x : alignment == TextAlign::Right ? r.x + r.width : r.x + r.width / 2;
  for (size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].empty()) g.DrawText(lines[i], font, px, {x, top - advance * float(i)}, alignment, c, item.degrees);
}
