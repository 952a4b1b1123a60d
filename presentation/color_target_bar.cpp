// Colour counters follow the session each frame; a colour with nothing left to collect disappears.
#include "presentation/color_target_bar.hpp"

#include <string>

#include "board/level_profile.hpp"
#include "pieces/chip.hpp"
#include "platform/camera.hpp"
#include "session/session_assistant.hpp"

void ColorTargetBar::Awake() {
  modeMask = sceneObject()->GetBehaviour<ModeMask>();
  EnsureAnchors();
}

// Runs from both Awake and OnEnable. Slots without an item or with an anchor already made are
// passed over, so repeated calls add no duplicates, and an item assigned after Awake gets its
// anchor at the next enable.
void ColorTargetBar::EnsureAnchors() {
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i] || anchors_[i]) continue;
    SceneObject* anchor = SceneObject::Create(std::string("ColorTargetItem") + Chip::chipTypes()[i]);
    UIWorldAnchor* follower = anchor->AddBehaviour<UIWorldAnchor>();
    follower->follow = RectTransform::Of(items[i].get());
    // Places the anchor at once instead of leaving it at its creation point until its first
    // Update.
    follower->Follow();
    anchors_[i] = anchor;
  }
}

// The anchors are created without the bar as parent, so the bar has to remove them itself.
void ColorTargetBar::OnDestroy() {
  for (const Ref<SceneObject>& anchor : anchors_)
    if (anchor) anchor->Destroy();
}

void ColorTargetBar::OnEnable() {
  EnsureAnchors();
  // Without a mask `active` keeps its value, true by default, so the counters run for whatever
  // goal the level has.
  if (!modeMask) return;
  const auto& level = LevelProfile::main();
  active = level && modeMask->Contains(level->target);
  if (!active)
    for (const Ref<SceneObject>& item : items)
      if (item) item->SetActive(false);
}

void ColorTargetBar::Update() {
  if (!active) return;
  SessionAssistant* s = SessionAssistant::main();
  if (s == nullptr) return;
  for (size_t i = 0; i < items.size(); ++i) {
    z = s->countOfEachTargetCount[i];
    if (counters[i]) counters[i]->text = std::to_string(z);
    // Checked every frame, so a count that rises above 0 again brings its item back.
    if (items[i]) items[i]->SetActive(z > 0);
  }
}

void UIWorldAnchor::Follow() {
  Camera* camera = Camera::main();
  if (!follow || camera == nullptr) return;
  Rect r = follow->screenRect();
  sceneObject()->set_position(camera->ScreenToWorldPoint({r.x + r.width * 0.5f, r.y + r.height * 0.5f}));
}
