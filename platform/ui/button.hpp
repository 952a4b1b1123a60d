// A button: click actions called on a release over it after a press on it, with state colours.
#pragma once

#include "platform/behaviour.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/ui/action_list.hpp"
#include "platform/ui/ui_graphic.hpp"

class Button : public Behaviour {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  ActionList onClick;
  bool interactable = true;
  // Multipliers of the target graphic's colour in each state.
  Color normalColor = Color::White();
  Color highlightedColor{0.92f, 0.92f, 0.92f, 1};
  Color pressedColor{0.75f, 0.75f, 0.75f, 1};
  Color disabledColor{0.75f, 0.75f, 0.75f, 0.5f};
  // The graphic that shows the state; none means the graphic on the button's own object.
  Ref<UIGraphic> targetGraphic;

  // Calls the click actions as a tap would, if the button can be used now.
  void Click();
  bool usable() const { return interactable && isActiveAndEnabled(); }

  State state() const { return state_; }
  // The pointer handling tells the button whether a pointer hovers it and whether it is held down on it.
  void SetPointerState(bool hovered, bool pressed);
  UIGraphic* target() const;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  void Show(State s);
  State state_ = State::Normal;
};
