// Everything drawn in the world through a camera (sprites, texts, lines, particles), the clips
// that keep a sorting layer inside a rectangle, and the per-frame pass that sorts and draws it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/behaviour.hpp"
#include "platform/camera.hpp"

class Graphics;
struct RendererList;

// The base of every behaviour the scene renderer draws. Draw order is the sorting layer's place
// in SortingLayers, then sortingOrder, then creation order.
class Renderer : public Behaviour {
 public:
  ~Renderer() override;

  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  // Creation order among the world's renderers.
  uint64_t rendererSerial() const { return serial_; }
  // The place of sortingLayerName in the layer list (unknown names count as "Default").
  int sortingLayerIndex() const;

  // Whether anything of it may fall on screen; the renderer skips the rest when not.
  virtual bool IsVisible(const CameraView& /*view*/) const { return true; }
  // Draws itself. Called in draw order, only while active and enabled.
  virtual void Render(Graphics& g, const CameraView& view) = 0;

 protected:
  Renderer();

 private:
  RendererList* list_;  // in the world's statics, which outlive every renderer
  uint64_t serial_;
  mutable std::string cachedLayerName_;
  mutable int cachedLayerIndex_ = 0;
  mutable uint64_t cachedLayerVersion_ = 0;
};

// Keeps everything of one sorting layer inside a rectangle that moves with its object: pieces that
// wait above a board, or fall into it, are not drawn over the board's frame and what lies above.
// Renderers of the layer entirely outside it are left out. With several on one layer, the first
// created counts.
class LayerClip : public Behaviour {
 public:
  LayerClip();
  ~LayerClip() override;

  std::string sortingLayerName = "Default";
  Rect rect;  // about the object's position, times its world scale; its rotation is not followed

  Rect worldRect() const;

 private:
  RendererList* list_;
};

namespace SceneRenderer {

// Draws the current world through the main camera: clears to the camera's background colour
// (when `clear`), then every active enabled renderer in draw order, leaving out those entirely off
// screen or outside their layer's clip. Without a camera it only clears (to black). Returns how
// many renderers were drawn.
int Draw(Graphics& g, bool clear = true);
// The same through a given camera.
int Draw(Graphics& g, const Camera& camera, bool clear = true);

}  // namespace SceneRenderer
