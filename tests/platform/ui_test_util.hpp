// Helpers shared by the user-interface tests: a canvas scene, elements, and frames of scripted input.
#pragma once

#include <string>

#include "platform/event_system.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/world.hpp"

namespace uitest {

inline RectTransform* Element(const std::string& name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot,
                              Vec2 position, Vec2 size) {
  SceneObject* o = SceneObject::Create(name, parent);
  RectTransform* rt = RectTransform::Of(o);
  rt->Set(anchorMin, anchorMax, pivot, position, size);
  return rt;
}

// A world with a 540 x 960 portrait screen, a canvas of that reference size and an event system.
class UIScene {
 public:
  UIScene() {
    Screen::SetSize(540, 960);
    canvasObject = SceneObject::Create("Canvas");
    canvas = canvasObject->AddBehaviour<Canvas>();
    canvasObject->AddBehaviour<EventSystem>();
  }
  // One frame: the input events of `feed` arrive, then the world steps.
  template <class F>
  void Frame(F&& feed) {
    Input::state().BeginFrame();
    feed(Input::state());
    world.Step(1.0 / 60.0);
  }
  void Frame() {
    Frame([](InputState&) {});
  }

  World world;
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace uitest
