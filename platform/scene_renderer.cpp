// The scene pass: a creation-ordered list of renderers per world, sorted and drawn every frame.
#include "platform/scene_renderer.hpp"

#include <algorithm>
#include <vector>

#include "platform/graphics.hpp"
#include "platform/sorting_layers.hpp"
#include "platform/world.hpp"

struct RendererList {
  struct DrawItem {
    int layer;
    int order;
    uint64_t serial;
    Renderer* renderer;
  };
  // Creation order; a freed renderer leaves a hole that the next pass closes.
  std::vector<Renderer*> renderers;
  bool holes = false;
  uint64_t nextSerial = 0;
  // Kept between frames so that a frame allocates nothing once the scene has settled.
  std::vector<DrawItem> items;
};

namespace {

RendererList& List() { return World::current().statics<RendererList>(); }

}  // namespace

Renderer::Renderer() : list_(&List()), serial_(list_->nextSerial++) { list_->renderers.push_back(this); }

Renderer::~Renderer() {
  auto it = std::find(list_->renderers.begin(), list_->renderers.end(), this);
  if (it != list_->renderers.end()) {
    *it = nullptr;
    list_->holes = true;
  }
}

int Renderer::sortingLayerIndex() const {
  uint64_t version = SortingLayers::version();
  if (cachedLayerVersion_ != version || cachedLayerName_ != sortingLayerName) {
    cachedLayerName_ = sortingLayerName;
    cachedLayerIndex_ = SortingLayers::IndexOf(sortingLayerName);
    cachedLayerVersion_ = version;
  }
  return cachedLayerIndex_;
}

namespace SceneRenderer {

int Draw(Graphics& g, bool clear) {
  if (Camera* cam = Camera::main()) return Draw(g, *cam, clear);
  if (clear) g.Clear({0, 0, 0, 1});
  return 0;
}

int Draw(Graphics& g, const Camera& camera, bool clear) {
  if (clear) g.Clear(camera.backgroundColor);
  CameraView view = camera.View({float(g.width()), float(g.height())});

  RendererList& list = List();
  if (list.holes) {
    std::erase(list.renderers, nullptr);
    list.holes = false;
  }
  list.items.clear();
  for (Renderer* r : list.renderers) {
    if (!r->isActiveAndEnabled() || !r->IsVisible(view)) continue;
    list.items.push_back({r->sortingLayerIndex(), r->sortingOrder, r->rendererSerial(), r});
  }
  // The serial makes every key unique, so a plain sort gives the stable order without the
  // buffer that stable_sort would allocate.
  std::sort(list.items.begin(), list.items.end(), [](const RendererList::DrawItem& a, const RendererList::DrawItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.serial < b.serial;
  });
  for (const RendererList::DrawItem& item : list.items) item.renderer->Render(g, view);
  return int(list.items.size());
}

}  // namespace SceneRenderer
