// Text placed in the world (level numbers on the map, labels on pieces).
#pragma once

#include <string>

#include "platform/graphics.hpp"
#include "platform/scene_renderer.hpp"

class TextMesh : public Renderer {
 public:
  std::string text;
  float characterSize = 0.5f;  // line height in world units, times the object's world y scale
  Color color = Color::White();
  TextAlign alignment = TextAlign::Center;  // about the object's position; vertically centred on it
  FontFace face = FontFace::Text;

  // The font size in pixels this text gets through `view`.
  float PixelHeight(const CameraView& view) const;

  bool IsVisible(const CameraView& view) const override;
  void Render(Graphics& g, const CameraView& view) override;
};
