// World-space text drawn through the camera at a pixel size that follows the zoom.
#include "platform/text_mesh.hpp"

#include <cmath>

#include "platform/scene_object.hpp"

float TextMesh::PixelHeight(const CameraView& view) const {
  return characterSize * std::fabs(sceneObject()->lossyScale().y) * view.pixelsPerUnit;
}

bool TextMesh::IsVisible(const CameraView& view) const {
  if (text.empty() || color.a <= 0) return false;
  float px = PixelHeight(view);
  if (px < 1) return false;
  // Only the height is known without asking the font, so only rows above or below the screen
  // are left out (turned text is always drawn).
  if (std::fabs(sceneObject()->rotation()) > 1e-3f) return true;
  float y = view.WorldToScreen(sceneObject()->position()).y;
  return y + px >= 0 && y - px <= view.screenSize.y;
}

void TextMesh::Render(Graphics& g, const CameraView& view) {
  const SceneObject* o = sceneObject();
  g.DrawText(text, face, PixelHeight(view), view.WorldToScreen(o->position()), alignment, color, o->rotation());
}
