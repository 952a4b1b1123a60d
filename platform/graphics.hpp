// The drawing device that scene and UI renderers draw through. Coordinates are screen pixels with
// the origin at the bottom-left and y up; the SDL backend flips them. Sprites are named by their
// file under assets/sprites (e.g. "chip_red.svg") and are rasterised at the size they are drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.hpp"

enum class TextAlign { Left, Center, Right };
enum class FontFace { Display, Text };  // the one display font and the one text font

struct Vertex {
  Vec2 position;  // screen pixels, y up
  Color color;
};

class Graphics {
 public:
  virtual ~Graphics() = default;

  virtual int width() const = 0;
  virtual int height() const = 0;

  // Draws `sprite` into `dest` (pixels), turned by `degrees` anticlockwise about `pivot` (0..1 of
  // dest), tinted by `color`, optionally mirrored.
  virtual void DrawSprite(const std::string& sprite, Rect dest, float degrees, Vec2 pivot, Color color,
                          bool flipX = false, bool flipY = false) = 0;
  // Draws `sprite` stretched into `dest` keeping its border of `border` pixels of the source
  // (left, bottom, right, top as x, y, width, height) unscaled: the nine-slice of panels.
  virtual void DrawSpriteSliced(const std::string& sprite, Rect dest, Rect border, float borderScale, Color color) = 0;
  // Draws one line of text with its baseline box anchored at `anchor` by `align`; `pixelHeight` is
  // the font size. Vertically centred on anchor.y.
  virtual void DrawText(const std::string& utf8, FontFace face, float pixelHeight, Vec2 anchor, TextAlign align,
                        Color color, float degrees = 0) = 0;
  // The width in pixels that DrawText would cover.
  virtual float MeasureText(const std::string& utf8, FontFace face, float pixelHeight) = 0;
  // Triangles (three vertices each), solid coloured.
  virtual void DrawTriangles(const std::vector<Vertex>& vertices) = 0;
  // Clears to a colour, the whole screen whatever the clip.
  virtual void Clear(Color color) = 0;
  // Keeps what is drawn from now on inside `clip` (pixels), or anywhere on screen without one.
  virtual void SetClip(std::optional<Rect> clip) = 0;
};
