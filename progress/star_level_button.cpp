// The level-start popup's play button ignores taps while any panel animates.
#include "progress/star_level_button.hpp"

#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "presentation/c_panel.hpp"

void StarLevelButton::Awake() {
  if (Button* button = sceneObject()->GetBehaviour<Button>()) button->onClick.AddListener([this] { OnClick(); }, this);
}

void StarLevelButton::OnClick() {
  if (CPanel::uiAnimation() > 0 || !startLevel) return;
  startLevel();
}
