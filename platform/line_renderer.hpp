// Lines through a list of points (lightnings, trails), drawn as a triangle strip.
#pragma once

#include <vector>

#include "platform/graphics.hpp"
#include "platform/math.hpp"
#include "platform/scene_renderer.hpp"

class LineRenderer : public Renderer {
 public:
  float startWidth = 0.1f;  // world units, across the line, at the first and the last point
  float endWidth = 0.1f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  // Points are world positions; off, they are local to the object and follow its transform.
  bool useWorldSpace = true;

  int positionCount() const { return int(positions_.size()); }
  // Growing adds points at the origin; shrinking drops the last ones.
  void set_positionCount(int count);
  void SetPosition(int index, Vec2 position);
  Vec2 GetPosition(int index) const;
  void SetPositions(const std::vector<Vec2>& positions);
  const std::vector<Vec2>& positions() const { return positions_; }

  // The triangles the line becomes through `view` (three vertices each), in screen pixels.
  const std::vector<Vertex>& BuildTriangles(const CameraView& view);

  bool IsVisible(const CameraView& view) const override;
  void Render(Graphics& g, const CameraView& view) override;

 private:
  Vec2 WorldPoint(int index) const;

  std::vector<Vec2> positions_;
  // Reused every frame.
  std::vector<Vec2> screen_;
  std::vector<float> along_;
  std::vector<Vertex> triangles_;
};
