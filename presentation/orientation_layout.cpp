// Follows the page controller's resize news; a screen wider than high counts as landscape.
#include "presentation/orientation_layout.hpp"

#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/ui/rect_transform.hpp"
#include "presentation/ui_assistant.hpp"

void OrientationLayout::Awake() {
  UIAssistant::onScreenResize().AddListener(this, [this] { Apply(); });
  Apply();
}

void OrientationLayout::Apply() {
  const Placement& p = Screen::width() > Screen::height() ? landscape : portrait;
  RectTransform::Of(sceneObject())->Set(p.anchorMin, p.anchorMax, p.pivot, p.anchoredPosition, p.sizeDelta);
}
