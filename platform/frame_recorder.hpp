// A drawing device that keeps a frame as a list of calls, so that a frame equal to the one already
// on screen need not be drawn and presented again, and a frame that differs in a few places need
// only be drawn there: a still screen costs no rasterising, a calm one little.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics.hpp"

// Whole screen pixels, y up like the drawing device's: the columns x0..x1-1 and rows y0..y1-1.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long area() const { return empty() ? 0 : long(x1 - x0) * long(y1 - y0); }
  bool operator==(const PixelRect&) const = default;
};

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

  // Starts recording a new frame; the one recorded before is kept to compare with. Frames start
  // unclipped.
  void Begin();
  // Whether the frame recorded since Begin differs from the previous one (the first always does).
  bool changed() const;
  // Where the frame recorded since Begin differs from the previous one: a few rectangles that cover
  // every pixel either frame drew differently, none when the frames are equal. The whole screen when
  // only a full replay can draw the change (the first frame, a frame that does not start with an
  // opaque clear, a resize).
  // Parts drawn in the last settleFrames - 1 drawn frames are added to a frame that changed.
  std::vector<PixelRect> Damage();
  // Draws the frame recorded since Begin into the target.
  void Replay();
  // Makes the same calls as Replay without counting the frame as drawn: for a target that only
  // looks at what a frame will need.
  void Rehearse();
  // Draws into the target only the calls of the frame recorded since Begin that reach `areas`,
  // clipped to them: over the previous frame, this leaves the whole new frame.
  void Replay(const std::vector<PixelRect>& areas);
  // How many drawn frames running a changed part is drawn again. A target that gives a sprite a
  // better raster once its size has held for some frames (SdlGraphics::kSteadyFrames) then shows
  // the same as when every frame is drawn whole.
  void set_settleFrames(size_t frames) { settleFrames_ = std::max<size_t>(1, frames); }
  size_t callCount() const { return frames_[current_].count; }

  // The most rectangles Damage returns: more are merged, each time the two whose union wastes least.
  static constexpr size_t kMaxAreas = 4;

 private:
  enum class Kind { Sprite, Sliced, Text, Triangles, Clear, Clip };
  struct Call {
    Kind kind = Kind::Clear;
    int flags = 0;  // mirroring, font face and alignment, whether a clip is set
    std::string name;
    std::array<float, 14> values{};  // the call's rectangles, angle, pivot, colour and size, by kind
    size_t firstVertex = 0;
    size_t vertexCount = 0;
    PixelRect bounds;          // the pixels the call may touch, inside the clip in force; none for a clip
    std::optional<Rect> clip;  // the clip in force
  };
  struct Frame {
    std::vector<Call> calls;  // the first `count` are this frame's; the rest keep their storage
    size_t count = 0;
    std::vector<Vertex> vertices;
    std::optional<Rect> clip;  // the clip in force at the end of the recording
    int width = 0, height = 0;
  };
  Call& Next(Kind kind, const std::string& name, int flags);
  // Keeps the pixel bounds of the float box (x0, y0)-(x1, y1) inside the clip in force and the screen.
  void Bound(Call& c, float x0, float y0, float x1, float y1) const;
  void BoundTurned(Call& c, Rect box, Vec2 about, float degrees) const;
  static bool Same(const Frame& fa, const Call& a, const Frame& fb, const Call& b);
  // Draws one call; in a partial replay a clear fills the area instead, as a clear ignores the clip.
  void Draw(const Frame& f, const Call& c, const PixelRect* area);
  bool StartsOpaque(const Frame& f) const;
  // What changed between the two frames, before the parts still settling are added.
  std::vector<PixelRect> Changes() const;
  // Notes `areas` as drawn, for the frames that follow, and forgets what Damage found.
  void Drawn(std::vector<PixelRect> areas);

  Graphics& target_;
  std::array<Frame, 2> frames_;
  size_t current_ = 0;
  bool recorded_ = false;  // whether the previous frame holds a real frame yet
  std::vector<Vertex> scratch_;
  size_t settleFrames_ = 1;
  std::vector<PixelRect> changes_;                // Damage's latest, before the settling parts
  bool changesTaken_ = false;                     // whether Damage was asked since the last replay
  std::vector<std::vector<PixelRect>> settling_;  // the changes of the last drawn frames, latest last
};
