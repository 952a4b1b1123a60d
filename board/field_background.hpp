// The picture behind the field: an interface image stretched so that it covers any screen shape.
#pragma once

#include <string>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

class Graphics;
class UIImage;

class FieldBackground : public Behaviour {
 public:
  Ref<UIImage> image;

  // The picture of the map location being played (a sprite file); empty until the map sets one. On a
  // wide screen its "_wide" version is shown when there is one.
  static std::string& background();

  void LoadBackground();

  // The pictures shown while no location has set one, for tall and for wide screens.
  static constexpr const char* portraitPicture = "field_background.svg";
  static constexpr const char* landscapePicture = "field_background_wide.svg";

  // The intrinsic size of a sprite file (its SVG width and height); zero when it cannot be read.
  static Vec2 PictureSize(const std::string& sprite);

  // Draws the live backgrounds in screen space. Their canvas stays disabled so that the interface pass
  // does not draw them over the field: this runs as a draw pass before the scene's.
  static void DrawBackgrounds(Graphics& g);

 protected:
  void Awake() override;
  void OnEnable() override;
};
