// Shared behaviour of drawn user-interface elements.
#include "platform/ui/ui_graphic.hpp"

#include "platform/scene_object.hpp"
#include "platform/ui/rect_transform.hpp"

void UIGraphic::Awake() { RectTransform::Of(sceneObject()); }
