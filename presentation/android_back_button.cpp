// The back key clicks the button it sits on, exactly as a tap would.
#include "presentation/android_back_button.hpp"

#include "platform/input.hpp"
#include "platform/scene_object.hpp"

void AndroidBackButton::Awake() { button = sceneObject()->GetBehaviour<Button>(); }

void AndroidBackButton::Update() {
  if (!Input::GetKeyDown(Key::Escape)) return;
  if (!button) button = sceneObject()->GetBehaviour<Button>();
  if (button) button->Click();
}
