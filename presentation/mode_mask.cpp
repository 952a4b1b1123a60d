// The masks switch the children, never their own object, so they keep listening for the next enable.
#include "presentation/mode_mask.hpp"

#include <algorithm>

#include "platform/scene_object.hpp"

namespace {
void SetChildrenActive(SceneObject* o, bool active) {
  for (const auto& child : o->children()) child->SetActive(active);
}
}  // namespace

bool ModeMask::Contains(FieldTarget target) const {
  return std::find(visibleMask.begin(), visibleMask.end(), target) != visibleMask.end();
}

void ModeMask::Refresh() {
  const auto& level = LevelProfile::main();
  SetChildrenActive(sceneObject(), level && Contains(level->target));
}

void LimitationMask::Refresh() {
  const auto& level = LevelProfile::main();
  bool visible = level && std::find(visibleMask.begin(), visibleMask.end(), level->limitation) != visibleMask.end();
  SetChildrenActive(sceneObject(), visible);
}
