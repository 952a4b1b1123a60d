// A drawing device for tests that keeps every call instead of drawing it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics.hpp"

// Lets tests look at what would have been drawn. Drawing calls append a Call to the public list in
// the order they arrive, each with the clip in force at that moment. SetClip changes that clip and
// is itself recorded, so the list also shows where clipping changed. The class never clears the
// list; a test that wants a fresh start must empty it.
class RecordingGraphics final : public Graphics {
 public:
  struct Call {
    enum Kind { Sprite, Text, Triangles, Clear, Clip } kind;
    std::string name;  // sprite file or text
    Rect dest;
    float degrees = 0;
    Vec2 pivot;
    Color color;
    bool flipX = false, flipY = false;
    float pixelHeight = 0;
    Vec2 anchor;
    TextAlign align = TextAlign::Left;
    FontFace face = FontFace::Text;
    std::vector<Vertex> vertices;
    std::optional<Rect> clip;  // the clip the call was drawn under; for a Clip call, the one it set
  };

  RecordingGraphics(int w, int h) : w_(w), h_(h) {}
  int width() const override { return w_; }
  int height() const override { return h_; }

  void DrawSprite(const std::string& sprite, Rect dest, float degrees, Vec2 pivot, Color color, bool flipX,
                  bool flipY) override {
    // Filled by position, so these values must follow the order of the fields in Call.
    Call c{Call::Sprite, sprite, dest, degrees, pivot, color, flipX, flipY, 0, {}, {}, {}, {}, clip_};
    calls.push_back(c);
  }
  // Recorded as a plain sprite; the unnamed Rect and float are dropped, so tests cannot see the
  // slicing.
  void DrawSpriteSliced(const std::string& sprite, Rect dest, Rect, float, Color color) override {
    DrawSprite(sprite, dest, 0, {}, color, false, false);
  }
  void DrawText(const std::string& utf8, FontFace face, float pixelHeight, Vec2 anchor, TextAlign align, Color color,
                float degrees) override {
    Call c{Call::Text, utf8, {}, degrees, {}, color, false, false, pixelHeight, anchor, align, face, {}, clip_};
    calls.push_back(c);
  }
  // Half the pixel height per byte: "abcd" at 20 gives 40. A character of several UTF-8 bytes
  // counts once for each byte.
  float MeasureText(const std::string& utf8, FontFace, float pixelHeight) override {
    return float(utf8.size()) * pixelHeight * 0.5f;
  }
  void DrawTriangles(const std::vector<Vertex>& vertices) override {
    Call c{Call::Triangles, {}, {}, 0, {}, {}, false, false, 0, {}, {}, {}, vertices, clip_};
    calls.push_back(c);
  }
  void Clear(Color color) override {
    Call c{Call::Clear, {}, {}, 0, {}, color, false, false, 0, {}, {}, {}, {}, clip_};
    calls.push_back(c);
  }

  void SetClip(std::optional<Rect> clip) override {
    clip_ = clip;
    calls.push_back(Call{Call::Clip, {}, clip.value_or(Rect{}), 0, {}, {}, false, false, 0, {}, {}, {}, {}, clip});
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Call& c : calls)
      if (c.kind == Call::Sprite || c.kind == Call::Text) out.push_back(c.name);
    return out;
  }

  std::vector<Call> calls;

 private:
  int w_, h_;
  std::optional<Rect> clip_;
};
