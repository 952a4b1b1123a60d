// Button clicks and state colours.
#include "platform/ui/button.hpp"

#include "platform/scene_object.hpp"
#include "platform/ui/rect_transform.hpp"

// Turns pointer state into a tint on the target graphic and passes clicks to onClick.
// SetPointerState picks one State and hands it to Show, which records it and sets the graphic's
// tint, leaving its authored colour alone. Disabling the button drops any hover or press look.
void Button::Awake() { RectTransform::Of(sceneObject()); }

void Button::OnDisable() { Show(State::Normal); }

UIGraphic* Button::target() const {
  if (UIGraphic* g = targetGraphic.get()) return g;
  return sceneObject() ? sceneObject()->GetBehaviour<UIGraphic>() : nullptr;
}

void Button::Click() {
  if (usable()) onClick.Invoke();
}

// Not being interactable wins over a press, and a press over a hover, so a held button under the
// pointer shows Pressed.
void Button::SetPointerState(bool hovered, bool pressed) {
  if (!interactable)
    Show(State::Disabled);
  else if (pressed)
    Show(State::Pressed);
  else if (hovered)
    Show(State::Highlighted);
  else
    Show(State::Normal);
}

void Button::Show(State s) {
  state_ = s;
  UIGraphic* g = target();
  if (g == nullptr) return;
  switch (s) {
    case State::Normal:
      g->set_stateTint(normalColor);
      break;
    case State::Highlighted:
      g->set_stateTint(highlightedColor);
      break;
    case State::Pressed:
      g->set_stateTint(pressedColor);
      break;
    case State::Disabled:
      g->set_stateTint(disabledColor);
      break;
  }
}
