// One counter per chip colour for a colour-collection goal, and the points the collected chips fly to.
#pragma once

#include <array>

#include "platform/behaviour.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_text.hpp"
#include "presentation/mode_mask.hpp"

class ColorTargetBar : public Behaviour {
 public:
  std::array<Ref<SceneObject>, 6> items;  // colour-id order
  std::array<Ref<UIText>, 6> counters;
  Ref<ModeMask> modeMask;
  int z = 0;
  bool active = true;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void EnsureAnchors();
  // "ColorTargetItem" + colour name: world points kept over the items, where collected chips fly.
  std::array<Ref<SceneObject>, 6> anchors_;
};

// Keeps its scene object at the world point under the centre of a user-interface rectangle, as the
// main camera sees it, so that pieces in the world can travel to a place on the display.
class UIWorldAnchor : public Behaviour {
 public:
  Ref<RectTransform> follow;

  void Follow();

 protected:
  void Update() override { Follow(); }
};
