// Player input on the field: a press on a slot and a short drag toward a neighbour become a swap request.
#include "session/control_assistant.hpp"

#include <algorithm>
#include <cmath>

#include "board/slot.hpp"
#include "platform/event_system.hpp"
#include "platform/input.hpp"
#include "platform/published.hpp"
#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/system.hpp"
#include "platform/world.hpp"

ControlAssistant* ControlAssistant::main() { return MainOf<ControlAssistant>(); }

void ControlAssistant::Awake() {
  Publish(this);
  isMobilePlatform = IsMobilePlatform();
  // The backend never lets the screen saver in while the game runs, so nothing to switch off here.
  // The action may already hold a booster's handler; Chip::Swap is added after it, not in its place.
  Chip::SwapAction& action = swap();
  if (action) {
    Chip::SwapAction before = action;
    action = [before](Chip* chip, Side side) {
      before(chip, side);
      Chip::Swap(chip, side);
    };
  } else {
    action = &Chip::Swap;
  }
}

void ControlAssistant::Update() {
  if (Time::timeScale() == 0) return;
  // A desktop with a touch screen plays by touch while a finger is down (its touches do not also
  // arrive as mouse presses).
  if (isMobilePlatform || Input::touchCount() > 0)
    MobileUpdate();
  else
    DecktopUpdate();
}

void ControlAssistant::MobileUpdate() {
  if (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Began) {
    if (PressBlockedByUI()) return;
    if (!Press(Input::GetTouch(0).position)) return;
  }
  if (Input::touchCount() > 0 && pressedSlot) Drag(Input::GetTouch(0).position);
}

void ControlAssistant::DecktopUpdate() {
  if (Input::GetMouseButtonDown(0)) {
    if (PressBlockedByUI()) return;
    if (!Press(Input::mousePosition())) return;
  }
  if (Input::GetMouseButton(0) && pressedSlot) Drag(Input::mousePosition());
}

bool ControlAssistant::PressBlockedByUI() {
  return EventSystem::current() == nullptr || EventSystem::IsPointerOverUI(-1) || EventSystem::IsPointerOverUI(0);
}

Slot* ControlAssistant::SlotAt(Vec2 screenPoint) {
  hit = {};
  Camera* camera = controlCamera ? controlCamera.get() : Camera::main();
  if (camera == nullptr) return nullptr;
  const Ray2D ray = camera->ScreenPointToRay(screenPoint);
  // A point query: only what lies under the ray's origin counts.
  hit = Physics2D::GetRayIntersection(Ray2D{ray.origin, {0, 0}});
  return hit ? hit.collider->sceneObject()->GetBehaviour<Slot>() : nullptr;
}

bool ControlAssistant::Press(Vec2 screenPoint) {
  Slot* slot = SlotAt(screenPoint);
  // A press on nothing keeps the earlier press.
  if (!hit) return false;
  pressedSlot = slot;
  pressPoint = screenPoint;
  return true;
}

void ControlAssistant::Drag(Vec2 screenPoint) {
  const Vec2 delta = screenPoint - pressPoint;
  if (delta.magnitude() <= 0.05f * float(Screen::height())) return;
  for (Side side : Utils::straightSides) {
    const Vec2 direction{float(Utils::SideOffsetX(side)), float(Utils::SideOffsetY(side))};
    if (Angle(delta, direction) > 45) continue;
    // The request may change the field; the pressed slot is looked at afresh for each side.
    Slot* slot = pressedSlot.get();
    Chip* chip = slot ? slot->GetChip() : nullptr;
    if (chip == nullptr) continue;
    // A copy, since a handler may replace the action while it runs.
    if (Chip::SwapAction action = swap()) action(chip, side);
  }
  pressedSlot = nullptr;
}

Slot* ControlAssistant::GetSlotFromTouch() {
  if (isMobilePlatform) {
    if (Input::touchCount() == 0) return nullptr;
    return SlotAt(Input::GetTouch(0).position);
  }
  return SlotAt(Input::mousePosition());
}

float ControlAssistant::Angle(Vec2 from, Vec2 to) {
  const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < 1e-15f) return 0;
  const float dot = std::clamp(Vec2::Dot(from, to) / denominator, -1.0f, 1.0f);
  return std::acos(dot) * 57.29578f;
}
