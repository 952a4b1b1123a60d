// The selected booster's picture.
#include "boosters/selected_booster_icon.hpp"

#include "platform/scene_object.hpp"
#include "platform/ui/ui_image.hpp"
#include "presentation/dina_label.hpp"

void SelectedBoosterIcon::Awake() { image = sceneObject()->GetBehaviour<UIImage>(); }

void SelectedBoosterIcon::OnEnable() {
  // This is the shop name, not the item id: "spoon" arrives as "Spoon" and picks
  // "booster_spoon.svg".
  const std::string name = DinaLabel::WordText("BoosterSelectedName");
  // Stops at the shorter list; an unmatched name keeps the previous sprite.
  for (size_t i = 0; i < names.size() && i < icons.size(); ++i)
    if (names[i] == name) {
      if (UIImage* img = image.get()) img->sprite = icons[i];
      return;
    }
}
