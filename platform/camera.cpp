// Orthographic cameras: conversions and the per-world list behind Camera::main().
#include "platform/camera.hpp"

#include <algorithm>

#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/world.hpp"

namespace {

// Keeps the world's list of cameras, picks the main one and maps between pixels and world units.
// Each camera joins the current world's list when built and leaves through its own pointer to that
// list, whichever world is current by then. The point conversions build a fresh view from the
// present screen size.
struct CameraStatics {
  std::vector<Camera*> cameras;
  Ref<Camera> published;
};

CameraStatics& Statics() { return World::current().statics<CameraStatics>(); }

Vec2 ScreenSize() { return {float(Screen::width()), float(Screen::height())}; }

}  // namespace

Camera::Camera() : list_(&Statics().cameras) { list_->push_back(this); }

Camera::~Camera() { std::erase(*list_, this); }

float Camera::aspect() const {
  Vec2 s = ScreenSize();
  return s.y > 0 ? s.x / s.y : 1.0f;
}

Vec2 Camera::position() const { return sceneObject() ? sceneObject()->position() : Vec2{}; }

CameraView Camera::View(Vec2 screenSize) const {
  CameraView v;
  v.center = position();
  v.screenSize = screenSize;
  // The floor keeps a zero or negative size from dividing by zero or flipping the picture.
  float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
  // A screen 1080 pixels high with size 5 shows 10 units, so 108 pixels each.
  v.pixelsPerUnit = screenSize.y > 0 ? screenSize.y / (2 * size) : 1.0f;
  return v;
}

CameraView Camera::View() const { return View(ScreenSize()); }

Vec2 Camera::ScreenToWorldPoint(Vec2 screenPx) const { return View().ScreenToWorld(screenPx); }

Vec2 Camera::WorldToScreenPoint(Vec2 world) const { return View().WorldToScreen(world); }

Ray2D Camera::ScreenPointToRay(Vec2 screenPx) const { return {ScreenToWorldPoint(screenPx), {0, 0}}; }

Camera* Camera::main() {
  CameraStatics& s = Statics();
  // A disabled published camera is passed over but stays published, and is main again once live.
  if (Camera* p = s.published.get(); p != nullptr && p->isActiveAndEnabled()) return p;
  for (Camera* c : s.cameras)
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

void Camera::set_main(Camera* camera) { Statics().published = camera; }

const std::vector<Camera*>& Camera::all() { return Statics().cameras; }
