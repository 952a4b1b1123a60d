// A frame kept as a list of calls, compared with the last one and drawn only when it differs.
#include "platform/frame_recorder.hpp"

#include <algorithm>

namespace {
void Put(std::array<float, 14>& v, size_t at, Rect r) {
  v[at] = r.x;
  v[at + 1] = r.y;
  v[at + 2] = r.width;
  v[at + 3] = r.height;
}
void Put(std::array<float, 14>& v, size_t at, Color c) {
  v[at] = c.r;
  v[at + 1] = c.g;
  v[at + 2] = c.b;
  v[at + 3] = c.a;
}
Rect RectAt(const std::array<float, 14>& v, size_t at) { return {v[at], v[at + 1], v[at + 2], v[at + 3]}; }
Color ColorAt(const std::array<float, 14>& v, size_t at) { return {v[at], v[at + 1], v[at + 2], v[at + 3]}; }
}  // namespace

FrameRecorder::Call& FrameRecorder::Next(Kind kind, const std::string& name, int flags) {
  Frame& f = frames_[current_];
  if (f.count == f.calls.size()) f.calls.emplace_back();
  Call& c = f.calls[f.count++];
  c.kind = kind;
  c.flags = flags;
  c.name.assign(name);  // reuses the storage of the call this one replaces
  c.values.fill(0);
  c.firstVertex = 0;
  c.vertexCount = 0;
  return c;
}

void FrameRecorder::DrawSprite(const std::string& sprite, Rect dest, float degrees, Vec2 pivot, Color color, bool flipX,
                               bool flipY) {
  Call& c = Next(Kind::Sprite, sprite, (flipX ? 1 : 0) | (flipY ? 2 : 0));
  Put(c.values, 0, dest);
  Put(c.values, 4, color);
  c.values[8] = degrees;
  c.values[9] = pivot.x;
  c.values[10] = pivot.y;
}

void FrameRecorder::DrawSpriteSliced(const std::string& sprite, Rect dest, Rect border, float borderScale,
                                     Color color) {
  Call& c = Next(Kind::Sliced, sprite, 0);
  Put(c.values, 0, dest);
  Put(c.values, 4, color);
  Put(c.values, 8, border);
  c.values[12] = borderScale;
}

void FrameRecorder::DrawText(const std::string& utf8, FontFace face, float pixelHeight, Vec2 anchor, TextAlign align,
                             Color color, float degrees) {
  Call& c = Next(Kind::Text, utf8, int(face) * 4 + int(align));
  Put(c.values, 4, color);
  c.values[0] = anchor.x;
  c.values[1] = anchor.y;
  c.values[2] = pixelHeight;
  c.values[8] = degrees;
}

void FrameRecorder::DrawTriangles(const std::vector<Vertex>& vertices) {
  Frame& f = frames_[current_];
  Call& c = Next(Kind::Triangles, {}, 0);
  c.firstVertex = f.vertices.size();
  c.vertexCount = vertices.size();
  f.vertices.insert(f.vertices.end(), vertices.begin(), vertices.end());
}

void FrameRecorder::Clear(Color color) { Put(Next(Kind::Clear, {}, 0).values, 4, color); }

void FrameRecorder::SetClip(std::optional<Rect> clip) {
  Call& c = Next(Kind::Clip, {}, clip ? 1 : 0);
  if (clip) Put(c.values, 0, *clip);
}

void FrameRecorder::Begin() {
  recorded_ = recorded_ || frames_[current_].count > 0;
  current_ = 1 - current_;
  frames_[current_].count = 0;
  frames_[current_].vertices.clear();
}

bool FrameRecorder::changed() const {
  const Frame& now = frames_[current_];
  const Frame& before = frames_[1 - current_];
  if (!recorded_ || now.count != before.count || now.vertices.size() != before.vertices.size()) return true;
  if (!std::equal(now.calls.begin(), now.calls.begin() + ptrdiff_t(now.count), before.calls.begin())) return true;
  return !std::equal(now.vertices.begin(), now.vertices.end(), before.vertices.begin(),
                     [](const Vertex& a, const Vertex& b) { return a.position == b.position && a.color == b.color; });
}

void FrameRecorder::Replay() {
  const Frame& f = frames_[current_];
  for (size_t i = 0; i < f.count; ++i) {
    const Call& c = f.calls[i];
    const auto& v = c.values;
    switch (c.kind) {
      case Kind::Sprite:
        target_.DrawSprite(c.name, RectAt(v, 0), v[8], {v[9], v[10]}, ColorAt(v, 4), (c.flags & 1) != 0,
                           (c.flags & 2) != 0);
        break;
      case Kind::Sliced:
        target_.DrawSpriteSliced(c.name, RectAt(v, 0), RectAt(v, 8), v[12], ColorAt(v, 4));
        break;
      case Kind::Text:
        target_.DrawText(c.name, FontFace(c.flags / 4), v[2], {v[0], v[1]}, TextAlign(c.flags % 4), ColorAt(v, 4),
                         v[8]);
        break;
      case Kind::Triangles:
        scratch_.assign(f.vertices.begin() + ptrdiff_t(c.firstVertex),
                        f.vertices.begin() + ptrdiff_t(c.firstVertex + c.vertexCount));
        target_.DrawTriangles(scratch_);
        break;
      case Kind::Clear:
        target_.Clear(ColorAt(v, 4));
        break;
      case Kind::Clip:
        target_.SetClip(c.flags != 0 ? std::optional<Rect>(RectAt(v, 0)) : std::nullopt);
        break;
    }
  }
}
