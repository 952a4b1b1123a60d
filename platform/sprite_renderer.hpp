// Sprites in the world: one picture from assets/sprites on a scene object.
#pragma once

#include <string>

#include "platform/math.hpp"
#include "platform/scene_renderer.hpp"

class SpriteRenderer : public Renderer {
 public:
  std::string sprite;      // file under assets/sprites, e.g. "chip_red.svg"; none draws nothing
  Vec2 size{1, 1};         // world units, times the object's world scale
  Vec2 pivot{0.5f, 0.5f};  // the point of the picture (0..1) that sits on the object's position
  Color color = Color::White();
  bool flipX = false;
  bool flipY = false;

  // The picture's world size after the object's scale (always positive; negative scale flips).
  Vec2 worldSize() const;

  bool IsVisible(const CameraView& view) const override;
  void Render(Graphics& g, const CameraView& view) override;
};
