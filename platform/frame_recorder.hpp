// A drawing device that keeps a frame as a list of calls, so that a frame equal to the one already
// on screen need not be drawn and presented again: a still screen then costs no rasterising at all.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/graphics.hpp"

class FrameRecorder final : public Graphics {
 public:
  // Sizes and text measures come from `target`, which is also where Replay draws.
  explicit FrameRecorder(Graphics& target) : target_(target) {}

  int width() const override { return target_.width(); }
  int height() const override { return target_.height(); }
  void DrawSprite(const std::string& sprite, Rect dest, float degrees, Vec2 pivot, Color color, bool flipX = false,
                  bool flipY = false) override;
  void DrawSpriteSliced(const std::string& sprite, Rect dest, Rect border, float borderScale, Color color) override;
  void DrawText(const std::string& utf8, FontFace face, float pixelHeight, Vec2 anchor, TextAlign align, Color color,
                float degrees = 0) override;
  float MeasureText(const std::string& utf8, FontFace face, float pixelHeight) override {
    return target_.MeasureText(utf8, face, pixelHeight);
  }
  void DrawTriangles(const std::vector<Vertex>& vertices) override;
  void Clear(Color color) override;
  void SetClip(std::optional<Rect> clip) override;

  // Starts recording a new frame; the one recorded before is kept to compare with.
  void Begin();
  // Whether the frame recorded since Begin differs from the previous one (the first always does).
  bool changed() const;
  // Draws the frame recorded since Begin into the target.
  void Replay();
  size_t callCount() const { return frames_[current_].count; }

 private:
  enum class Kind { Sprite, Sliced, Text, Triangles, Clear, Clip };
  struct Call {
    Kind kind = Kind::Clear;
    int flags = 0;  // mirroring, font face and alignment, whether a clip is set
    std::string name;
    std::array<float, 14> values{};  // the call's rectangles, angle, pivot, colour and size, by kind
    size_t firstVertex = 0;
    size_t vertexCount = 0;
    bool operator==(const Call&) const = default;
  };
  struct Frame {
    std::vector<Call> calls;  // the first `count` are this frame's; the rest keep their storage
    size_t count = 0;
    std::vector<Vertex> vertices;
  };
  Call& Next(Kind kind, const std::string& name, int flags);

  Graphics& target_;
  std::array<Frame, 2> frames_;
  size_t current_ = 0;
  bool recorded_ = false;  // whether the previous frame holds a real frame yet
  std::vector<Vertex> scratch_;
};
