// A frame kept as a list of calls, compared with the last one and drawn only where it differs.
#include "platform/frame_recorder.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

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

bool SameRect(Rect a, Rect b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; }

PixelRect Union(PixelRect a, PixelRect b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}
bool Overlap(PixelRect a, PixelRect b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
Rect ToRect(PixelRect r) { return {float(r.x0), float(r.y0), float(r.x1 - r.x0), float(r.y1 - r.y0)}; }

Rect Intersect(Rect clip, PixelRect area) {
  const float x0 = std::max(clip.x, float(area.x0)), x1 = std::min(clip.x + clip.width, float(area.x1));
  const float y0 = std::max(clip.y, float(area.y0)), y1 = std::min(clip.y + clip.height, float(area.y1));
  return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// A pixel edge from a float one, kept in range whatever the float (NaN and infinities included).
int Edge(float v, int lo, int hi) { return int(std::fmax(float(lo), std::fmin(float(hi), v))); }

// Merges rectangles until at most `most` are left and no two lie so close that their union would
// cover no more than twice what they cover apart: the calls under both would be drawn twice, and a
// call costs more than the pixels it adds.
void Merge(std::vector<PixelRect>& areas, size_t most) {
  constexpr size_t kPairwise = 32;  // beyond this many, one rectangle: the screen is busy anyway
  if (areas.size() > kPairwise) {
    PixelRect all = areas.front();
    for (const PixelRect& r : areas) all = Union(all, r);
    areas.assign(1, all);
    return;
  }
  while (areas.size() > 1) {
    long best = std::numeric_limits<long>::max();
    size_t bi = 0, bj = 1;
    for (size_t i = 0; i < areas.size(); ++i)
      for (size_t j = i + 1; j < areas.size(); ++j) {
        const long waste = Union(areas[i], areas[j]).area() - 2 * (areas[i].area() + areas[j].area());
        if (waste < best) best = waste, bi = i, bj = j;
      }
    if (areas.size() <= most && best > 0 && !Overlap(areas[bi], areas[bj])) return;
    areas[bi] = Union(areas[bi], areas[bj]);
    areas.erase(areas.begin() + ptrdiff_t(bj));
  }
}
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
  c.bounds = {};
  c.clip = f.clip;
  return c;
}

void FrameRecorder::Bound(Call& c, float x0, float y0, float x1, float y1) const {
  const Frame& f = frames_[current_];
  // A pixel more on every side: linear filtering reaches the pixels next to a texture's edge, and
  // the device rounds some edges to whole pixels.
  PixelRect r{Edge(std::floor(x0) - 1, 0, f.width), Edge(std::floor(y0) - 1, 0, f.height),
              Edge(std::ceil(x1) + 1, 0, f.width), Edge(std::ceil(y1) + 1, 0, f.height)};
  if (f.clip) {
    const Rect& k = *f.clip;
    r.x0 = std::max(r.x0, Edge(std::floor(k.x), 0, f.width));
    r.y0 = std::max(r.y0, Edge(std::floor(k.y), 0, f.height));
    r.x1 = std::min(r.x1, Edge(std::ceil(k.x + k.width), 0, f.width));
    r.y1 = std::min(r.y1, Edge(std::ceil(k.y + k.height), 0, f.height));
  }
  if (!r.empty()) c.bounds = r;
}

void FrameRecorder::BoundTurned(Call& c, Rect box, Vec2 about, float degrees) const {
  if (degrees == 0) {
    Bound(c, box.x, box.y, box.x + box.width, box.y + box.height);
    return;
  }
  const float r = degrees * Mathf::Deg2Rad, cs = std::cos(r), sn = std::sin(r);
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  for (Vec2 p : {Vec2{box.x, box.y}, Vec2{box.x + box.width, box.y}, Vec2{box.x, box.y + box.height},
                 Vec2{box.x + box.width, box.y + box.height}}) {
    const Vec2 d = p - about;
    const Vec2 q = about + Vec2{d.x * cs - d.y * sn, d.x * sn + d.y * cs};
    x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
  }
  Bound(c, x0, y0, x1, y1);
}

void FrameRecorder::DrawSprite(const std::string& sprite, Rect dest, float degrees, Vec2 pivot, Color color, bool flipX,
                               bool flipY) {
  Call& c = Next(Kind::Sprite, sprite, (flipX ? 1 : 0) | (flipY ? 2 : 0));
  Put(c.values, 0, dest);
  Put(c.values, 4, color);
  c.values[8] = degrees;
  c.values[9] = pivot.x;
  c.values[10] = pivot.y;
  if (color.a <= 0 || dest.width == 0 || dest.height == 0) return;
  // A negative extent is a mirror: the same box, turned about the same point.
  const Vec2 about{dest.x + pivot.x * dest.width, dest.y + pivot.y * dest.height};
  const Rect box{std::min(dest.x, dest.x + dest.width), std::min(dest.y, dest.y + dest.height), std::abs(dest.width),
                 std::abs(dest.height)};
  BoundTurned(c, box, about, degrees);
}

void FrameRecorder::DrawSpriteSliced(const std::string& sprite, Rect dest, Rect border, float borderScale,
                                     Color color) {
  Call& c = Next(Kind::Sliced, sprite, 0);
  Put(c.values, 0, dest);
  Put(c.values, 4, color);
  Put(c.values, 8, border);
  c.values[12] = borderScale;
  if (color.a > 0 && dest.width > 0 && dest.height > 0)
    Bound(c, dest.x, dest.y, dest.x + dest.width, dest.y + dest.height);
}

void FrameRecorder::DrawText(const std::string& utf8, FontFace face, float pixelHeight, Vec2 anchor, TextAlign align,
                             Color color, float degrees) {
  Call& c = Next(Kind::Text, utf8, int(face) * 4 + int(align));
  Put(c.values, 4, color);
  c.values[0] = anchor.x;
  c.values[1] = anchor.y;
  c.values[2] = pixelHeight;
  c.values[8] = degrees;
  if (utf8.empty() || color.a <= 0 || !(pixelHeight > 0)) return;
  // The measured width, with room for glyphs that overhang it; a line is well under two sizes tall.
  const float w = target_.MeasureText(utf8, face, pixelHeight);
  const float size = std::max(1.f, std::round(pixelHeight)), margin = size / 2;
  const float left =
      align == TextAlign::Left ? anchor.x : (align == TextAlign::Center ? anchor.x - w / 2 : anchor.x - w);
  BoundTurned(c, {left - margin, anchor.y - size, w + 2 * margin, 2 * size}, anchor, degrees);
}

void FrameRecorder::DrawTriangles(const std::vector<Vertex>& vertices) {
  Frame& f = frames_[current_];
  Call& c = Next(Kind::Triangles, {}, 0);
  c.firstVertex = f.vertices.size();
  c.vertexCount = vertices.size();
  f.vertices.insert(f.vertices.end(), vertices.begin(), vertices.end());
  const size_t n = vertices.size() - vertices.size() % 3;
  if (n == 0) return;
  float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 p = vertices[i].position;
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  Bound(c, x0, y0, x1, y1);
}

void FrameRecorder::Clear(Color color) {
  const Frame& f = frames_[current_];
  Call& c = Next(Kind::Clear, {}, 0);
  Put(c.values, 4, color);
  c.bounds = {0, 0, f.width, f.height};  // the whole screen whatever the clip
}

void FrameRecorder::SetClip(std::optional<Rect> clip) {
  Call& c = Next(Kind::Clip, {}, clip ? 1 : 0);
  if (clip) Put(c.values, 0, *clip);
  frames_[current_].clip = clip;
}

void FrameRecorder::Begin() {
  recorded_ = recorded_ || frames_[current_].count > 0;
  current_ = 1 - current_;
  Frame& f = frames_[current_];
  f.count = 0;
  f.vertices.clear();
  f.clip.reset();
  f.width = target_.width();
  f.height = target_.height();
}

bool FrameRecorder::Same(const Frame& fa, const Call& a, const Frame& fb, const Call& b) {
  if (a.kind != b.kind || a.flags != b.flags || a.values != b.values || a.bounds != b.bounds || a.name != b.name ||
      a.vertexCount != b.vertexCount || a.clip.has_value() != b.clip.has_value() ||
      (a.clip && !SameRect(*a.clip, *b.clip)))
    return false;
  const auto va = fa.vertices.begin() + ptrdiff_t(a.firstVertex);
  const auto vb = fb.vertices.begin() + ptrdiff_t(b.firstVertex);
  return std::equal(va, va + ptrdiff_t(a.vertexCount), vb,
                    [](const Vertex& p, const Vertex& q) { return p.position == q.position && p.color == q.color; });
}

bool FrameRecorder::changed() const {
  const Frame& now = frames_[current_];
  const Frame& before = frames_[1 - current_];
  if (!recorded_ || now.count != before.count || now.width != before.width || now.height != before.height) return true;
  for (size_t i = 0; i < now.count; ++i)
    if (!Same(now, now.calls[i], before, before.calls[i])) return true;
  return false;
}

bool FrameRecorder::StartsOpaque(const Frame& f) const {
  return f.count > 0 && f.calls[0].kind == Kind::Clear && f.calls[0].values[7] >= 1;
}

std::vector<PixelRect> FrameRecorder::Damage() {
  changes_ = Changes();
  changesTaken_ = true;
  const PixelRect screen{0, 0, frames_[current_].width, frames_[current_].height};
  if (changes_.empty() || (changes_.size() == 1 && changes_[0] == screen)) return changes_;
  std::vector<PixelRect> areas = changes_;
  for (const auto& drawn : settling_) areas.insert(areas.end(), drawn.begin(), drawn.end());
  Merge(areas, kMaxAreas);
  // A panel's slices are stretched, and a stretched copy cut by a clip samples its texture a little
  // differently from a whole one in SDL's software renderer: an area takes in the panels it reaches.
  const Frame& f = frames_[current_];
  for (bool grown = true; grown;) {
    grown = false;
    for (size_t i = 0; i < f.count; ++i) {
      const Call& c = f.calls[i];
      if (c.kind != Kind::Sliced) continue;
      for (PixelRect& area : areas) {
        if (!Overlap(c.bounds, area) || Union(c.bounds, area) == area) continue;
        area = Union(c.bounds, area);
        grown = true;
      }
    }
    if (grown) Merge(areas, kMaxAreas);
  }
  return areas;
}

void FrameRecorder::Drawn(std::vector<PixelRect> areas) {
  changes_.clear();
  changesTaken_ = false;
  if (settleFrames_ < 2) return;
  if (settling_.size() + 1 >= settleFrames_) settling_.erase(settling_.begin());
  settling_.push_back(std::move(areas));
}

std::vector<PixelRect> FrameRecorder::Changes() const {
  const Frame& now = frames_[current_];
  const Frame& before = frames_[1 - current_];
  const PixelRect screen{0, 0, now.width, now.height};
  if (!recorded_ || now.width != before.width || now.height != before.height) return {screen};
  // A part drawn again has to be drawn from an opaque background up, and a clear that lets the
  // previous pixels show through is only drawn right over the whole screen.
  auto translucentClear = [](const Frame& f) {
    return std::any_of(f.calls.begin(), f.calls.begin() + ptrdiff_t(f.count),
                       [](const Call& c) { return c.kind == Kind::Clear && c.values[7] < 1; });
  };
  if (!StartsOpaque(now) || !StartsOpaque(before) || translucentClear(now)) return {screen};
  // The calls that differ lie between a prefix and a suffix both frames share; when the middles are
  // as long as each other, each call there is compared with the one in its place.
  const size_t n = now.count, m = before.count;
  size_t head = 0, tail = 0;
  while (head < std::min(n, m) && Same(now, now.calls[head], before, before.calls[head])) ++head;
  while (tail < std::min(n, m) - head && Same(now, now.calls[n - 1 - tail], before, before.calls[m - 1 - tail])) ++tail;
  std::vector<PixelRect> areas;
  auto add = [&areas](const Call& c) {
    if (!c.bounds.empty()) areas.push_back(c.bounds);
  };
  if (n == m) {
    for (size_t i = head; i < n - tail; ++i) {
      if (Same(now, now.calls[i], before, before.calls[i])) continue;
      add(now.calls[i]);
      add(before.calls[i]);
    }
  } else {
    for (size_t i = head; i < n - tail; ++i) add(now.calls[i]);
    for (size_t i = head; i < m - tail; ++i) add(before.calls[i]);
  }
  Merge(areas, kMaxAreas);
  return areas;
}

void FrameRecorder::Draw(const Frame& f, const Call& c, const PixelRect* area) {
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
      target_.DrawText(c.name, FontFace(c.flags / 4), v[2], {v[0], v[1]}, TextAlign(c.flags % 4), ColorAt(v, 4), v[8]);
      break;
    case Kind::Triangles:
      scratch_.assign(f.vertices.begin() + ptrdiff_t(c.firstVertex),
                      f.vertices.begin() + ptrdiff_t(c.firstVertex + c.vertexCount));
      target_.DrawTriangles(scratch_);
      break;
    case Kind::Clear:
      if (area == nullptr) {
        target_.Clear(ColorAt(v, 4));
        break;
      }
      {
        // The area filled with the clear's colour, which is opaque (see Damage).
        const Color k = ColorAt(v, 4);
        const Vec2 a{float(area->x0), float(area->y0)}, b{float(area->x1), float(area->y0)};
        const Vec2 d{float(area->x1), float(area->y1)}, e{float(area->x0), float(area->y1)};
        scratch_.assign({{a, k}, {b, k}, {d, k}, {a, k}, {d, k}, {e, k}});
        target_.SetClip(ToRect(*area));
        target_.DrawTriangles(scratch_);
      }
      break;
    case Kind::Clip:
      target_.SetClip(c.flags != 0 ? std::optional<Rect>(RectAt(v, 0)) : std::nullopt);
      break;
  }
}

void FrameRecorder::Rehearse() {
  const Frame& f = frames_[current_];
  for (size_t i = 0; i < f.count; ++i) Draw(f, f.calls[i], nullptr);
  if (f.clip) target_.SetClip(std::nullopt);
}

void FrameRecorder::Replay() {
  Rehearse();
  const Frame& f = frames_[current_];
  // A frame drawn whole because of what changed settles as a partial one would; one drawn whole
  // without asking what changed settles everywhere.
  Drawn(changesTaken_ ? std::move(changes_) : std::vector<PixelRect>{{0, 0, f.width, f.height}});
}

void FrameRecorder::Replay(const std::vector<PixelRect>& areas) {
  const Frame& f = frames_[current_];
  for (const PixelRect& area : areas) {
    bool clipStale = true;  // the target's clip is not yet the frame's clip within the area
    for (size_t i = 0; i < f.count; ++i) {
      const Call& c = f.calls[i];
      if (c.kind == Kind::Clip) {
        clipStale = true;
        continue;
      }
      if (!Overlap(c.bounds, area)) continue;
      if (c.kind == Kind::Clear) {
        Draw(f, c, &area);
        clipStale = true;
        continue;
      }
      if (clipStale) target_.SetClip(c.clip ? Intersect(*c.clip, area) : ToRect(area));
      clipStale = false;
      Draw(f, c, &area);
    }
    target_.SetClip(std::nullopt);
  }
  Drawn(std::move(changes_));
}
