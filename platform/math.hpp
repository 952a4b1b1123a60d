// Small value types shared by the engine: 2D vectors, colours, rectangles.
#pragma once

#include <cmath>

// Plain value types and helpers for positions, colours and rectangles, nearly all of them defined
// in terms of floats alone. The operations return new values, except the compound assignments,
// which change the vector in place. Interpolation comes in two kinds: the Lerp of vectors and
// colours follows t beyond 0..1, while the one in Mathf clamps it.
struct Vec2 {
  float x = 0;
  float y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float k) const { return {x * k, y * k}; }
  constexpr Vec2 operator/(float k) const { return {x / k, y / k}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(float k) { x *= k; y *= k; return *this; }
  constexpr bool operator==(const Vec2&) const = default;

  float magnitude() const { return std::sqrt(x * x + y * y); }
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  Vec2 normalized() const {
    float m = magnitude();
    // A vector too short to have a usable direction becomes zero instead of being divided by
    // almost nothing, so callers must expect a length of either about 1 or 0.
    return m > 1e-6f ? Vec2{x / m, y / m} : Vec2{};
  }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
  // Moves `current` toward `target` by at most `maxDelta`, never past it.
  static Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDelta) {
    Vec2 d = target - current;
    float m = d.magnitude();
    // Returning the target itself makes the arrival exact. Otherwise, from (0, 0) to (3, 4) with
    // maxDelta 2, the distance is 5 and the result is (1.2, 1.6).
    if (m <= maxDelta || m < 1e-9f) return target;
    return current + d / m * maxDelta;
  }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
};

constexpr Vec2 operator*(float k, Vec2 v) { return v * k; }

struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  constexpr bool operator==(const Color&) const = default;
  static constexpr Color Lerp(Color p, Color q, float t) {
    return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Clear() { return {1, 1, 1, 0}; }
  // Reads the colour as 0xRRGGBB and ignores higher bits: 0xFF8000 gives r 1, g about 0.502 and b
  // 0.
  static constexpr Color Rgb(unsigned hex, float alpha = 1) {
    return {float((hex >> 16) & 0xff) / 255.f, float((hex >> 8) & 0xff) / 255.f, float(hex & 0xff) / 255.f, alpha};
  }
};

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  // All four edges count as inside, so a point on the border shared by two rectangles is in both.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
};

namespace Mathf {
constexpr float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Lerp(0, 10, 1.5) gives 10, not 15.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
constexpr float Deg2Rad = 3.14159265358979f / 180.f;
}  // namespace Mathf
