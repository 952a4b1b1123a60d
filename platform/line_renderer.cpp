// Line geometry: mitred joins, width and colour blended along the length.
#include "platform/line_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.hpp"

// Turns a list of points into a ribbon of triangles in screen pixels. Render takes the vertices
// from BuildTriangles and draws them in one call, while IsVisible tests a padded box around the
// points in world units. Both get their points through WorldPoint, which applies the object's
// transform unless useWorldSpace is set. BuildTriangles runs over the points twice, because
// blending width and colour needs the total length first.
void LineRenderer::set_positionCount(int count) { positions_.resize(size_t(std::max(count, 0))); }

void LineRenderer::SetPosition(int index, Vec2 position) {
  if (index >= 0 && index < positionCount()) positions_[size_t(index)] = position;
}

Vec2 LineRenderer::GetPosition(int index) const {
  return index >= 0 && index < positionCount() ? positions_[size_t(index)] : Vec2{};
}

void LineRenderer::SetPositions(const std::vector<Vec2>& positions) { positions_ = positions; }

Vec2 LineRenderer::WorldPoint(int index) const {
  Vec2 p = positions_[size_t(index)];
  return useWorldSpace ? p : sceneObject()->TransformPoint(p);
}

bool LineRenderer::IsVisible(const CameraView& view) const {
  // This check has to come first: WorldPoint(0) below indexes the points without a range check.
  if (positions_.size() < 2 || (startColor.a <= 0 && endColor.a <= 0)) return false;
  Vec2 lo = WorldPoint(0);
  Vec2 hi = lo;
  for (int i = 1; i < positionCount(); ++i) {
    Vec2 p = WorldPoint(i);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  float pad = std::max(std::fabs(startWidth), std::fabs(endWidth)) * 0.5f;
  Rect r = view.worldRect();
  return hi.x + pad >= r.x && lo.x - pad <= r.x + r.width && hi.y + pad >= r.y && lo.y - pad <= r.y + r.height;
}

namespace {

Vec2 LeftNormal(Vec2 d) { return {-d.y, d.x}; }

}  // namespace

// The result refers to a member buffer that the next call overwrites. From two points up, n points
// give 6 * (n - 1) vertices.
const std::vector<Vertex>& LineRenderer::BuildTriangles(const CameraView& view) {
  triangles_.clear();
  size_t n = positions_.size();
  if (n < 2) return triangles_;
  screen_.resize(n);
  along_.resize(n);
  float length = 0;
  for (size_t i = 0; i < n; ++i) {
    screen_[i] = view.WorldToScreen(WorldPoint(int(i)));
    if (i > 0) length += Vec2::Distance(screen_[i - 1], screen_[i]);
    along_[i] = length;
  }
  // Left edge offset at every point; a zero-length segment borrows its neighbour's direction.
  auto direction = [&](size_t seg) {
    // Looks forward from the segment, then back: for points A, A, B segment 0 has no length and
    // takes the direction of segment 1.
    for (size_t k = seg; k + 1 < n; ++k) {
      Vec2 d = screen_[k + 1] - screen_[k];
      if (d.sqrMagnitude() > 1e-8f) return d.normalized();
    }
    for (size_t k = seg; k > 0; --k) {
      Vec2 d = screen_[k] - screen_[k - 1];
      if (d.sqrMagnitude() > 1e-8f) return d.normalized();
    }
    return Vec2{1, 0};
  };
  Vec2 prevLeft{}, prevRight{};
  Color prevColor{};
  for (size_t i = 0; i < n; ++i) {
    // With all points in one spot the length is 0, so the blend goes by index; n is at least 2
    // here, so n - 1 is not 0.
    float t = length > 0 ? along_[i] / length : float(i) / float(n - 1);
    float half = Mathf::Lerp(startWidth, endWidth, t) * 0.5f * view.pixelsPerUnit;
    Color c = Color::Lerp(startColor, endColor, t);
    Vec2 nIn = LeftNormal(direction(i == 0 ? 0 : i - 1));
    Vec2 nOut = LeftNormal(direction(i + 1 < n ? i : n - 2));
    Vec2 miter = (nIn + nOut).normalized();
    if (miter.sqrMagnitude() < 0.5f) miter = nIn;  // the line doubles back on itself
    // Long spikes at sharp corners are cut at four times the half width.
    float cosHalf = std::max(Vec2::Dot(miter, nIn), 0.25f);
    // Dividing by the cosine keeps the width through a corner: at a right-angle turn the dot
    // product is about 0.707, so a half width of 5 gives an offset of about 7.07.
    Vec2 offset = miter * (half / cosHalf);
    Vec2 left = screen_[i] + offset;
    Vec2 right = screen_[i] - offset;
    if (i > 0) {
      triangles_.push_back({prevLeft, prevColor});
      triangles_.push_back({prevRight, prevColor});
      triangles_.push_back({left, c});
      triangles_.push_back({left, c});
      triangles_.push_back({prevRight, prevColor});
      triangles_.push_back({right, c});
    }
    prevLeft = left;
    prevRight = right;
    prevColor = c;
  }
  return triangles_;
}

void LineRenderer::Render(Graphics& g, const CameraView& view) {
  const std::vector<Vertex>& tris = BuildTriangles(view);
  if (!tris.empty()) g.DrawTriangles(tris);
}
