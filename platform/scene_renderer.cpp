// The scene pass: a creation-ordered list of renderers per world, sorted and drawn every frame
// inside their layers' clips.
#include "platform/scene_renderer.hpp"

#include <algorithm>
#include <vector>

#include "platform/graphics.hpp"
#include "platform/scene_object.hpp"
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
  std::vector<LayerClip*> clips;  // creation order
  struct ActiveClip {
    int layer;
    Rect world;
    Rect pixels;
  };
  // Kept between frames so that a frame allocates nothing once the scene has settled.
  std::vector<DrawItem> items;
  std::vector<ActiveClip> activeClips;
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

LayerClip::LayerClip() : list_(&List()) { list_->clips.push_back(this); }

LayerClip::~LayerClip() { std::erase(list_->clips, this); }

Rect LayerClip::worldRect() const {
  const SceneObject* o = sceneObject();
  Vec2 p = o->position();
  Vec2 s = o->lossyScale();
  Rect r{p.x + rect.x * s.x, p.y + rect.y * s.y, rect.width * s.x, rect.height * s.y};
  if (r.width < 0) {
    r.x += r.width;
    r.width = -r.width;
  }
  if (r.height < 0) {
    r.y += r.height;
    r.height = -r.height;
  }
  return r;
}

namespace {

const RendererList::ActiveClip* ClipOf(const RendererList& list, int layer) {
  for (const RendererList::ActiveClip& c : list.activeClips)
    if (c.layer == layer) return &c;
  return nullptr;
}

// A view whose visible world is the clip, for leaving out what lies wholly outside it.
CameraView ClipView(const CameraView& view, Rect world) {
  return {world.center(), view.pixelsPerUnit, {world.width * view.pixelsPerUnit, world.height * view.pixelsPerUnit}};
}

}  // namespace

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
  list.activeClips.clear();
  for (const LayerClip* c : list.clips) {
    if (!c->isActiveAndEnabled()) continue;
    const int layer = SortingLayers::IndexOf(c->sortingLayerName);
    if (ClipOf(list, layer) != nullptr) continue;
    const Rect world = c->worldRect();
    const Vec2 corner = view.WorldToScreen({world.x, world.y});
    list.activeClips.push_back(
        {layer, world, {corner.x, corner.y, world.width * view.pixelsPerUnit, world.height * view.pixelsPerUnit}});
  }
  list.items.clear();
  for (Renderer* r : list.renderers) {
    if (!r->isActiveAndEnabled() || !r->IsVisible(view)) continue;
    const int layer = r->sortingLayerIndex();
    const RendererList::ActiveClip* clip = ClipOf(list, layer);
    if (clip != nullptr && !r->IsVisible(ClipView(view, clip->world))) continue;
    list.items.push_back({layer, r->sortingOrder, r->rendererSerial(), r});
  }
  // The serial makes every key unique, so a plain sort gives the stable order without the
  // buffer that stable_sort would allocate.
  std::sort(list.items.begin(), list.items.end(), [](const RendererList::DrawItem& a, const RendererList::DrawItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.serial < b.serial;
  });
  const RendererList::ActiveClip* current = nullptr;
  for (const RendererList::DrawItem& item : list.items) {
    const RendererList::ActiveClip* clip = ClipOf(list, item.layer);
    if (clip != current) {
      g.SetClip(clip != nullptr ? std::optional<Rect>(clip->pixels) : std::nullopt);
      current = clip;
    }
    item.renderer->Render(g, view);
  }
  if (current != nullptr) g.SetClip(std::nullopt);
  return int(list.items.size());
}

}  // namespace SceneRenderer
