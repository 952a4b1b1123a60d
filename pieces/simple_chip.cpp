// Simple chips: crush, the flight to the colour counter, shrink and go.
#include "pieces/simple_chip.hpp"

#include <string>

#include "pieces/chip.hpp"
#include "platform/animation.hpp"
#include "platform/camera.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {
// Where a colour counter is in the world: user-interface items are placed on the screen, so they go
// through the camera; anything else is where its object is.
Vec2 WorldPositionOf(SceneObject* target) {
  if (RectTransform* rt = target->GetBehaviour<RectTransform>())
    if (Camera* camera = Camera::main()) return camera->ScreenToWorldPoint(rt->screenRect().center());
  return target->position();
}

float EaseInOutQuad(float t) { return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t; }
}  // namespace

SimpleChip::SimpleChip() {
  OnMessage("DestroyChipFunction", &SimpleChip::DestroyChipFunction);
  OnMessage("OnHit", &SimpleChip::OnHit);
}

void SimpleChip::Awake() {
  ChipTypeBehaviour::Awake();
  anim = sceneObject()->GetBehaviour<Animation>();
  if (Chip* c = chip.get()) c->chipType = "SimpleChip";
  sprite = sceneObject()->GetBehaviour<SpriteRenderer>();
}

void SimpleChip::OnDisable() {
  ChipTypeBehaviour::OnDisable();
  Chip* c = chip.get();
  SessionAssistant* session = SessionAssistant::main();
  if (c != nullptr && session != nullptr && c->id >= 0 && c->id < 6) --session->countOfEachTargetCount[size_t(c->id)];
}

void SimpleChip::DestroyChipFunction() { StartRoutine(DestroyChipRoutine()); }

Routine SimpleChip::DestroyChipRoutine() {
  set_matching(true);
  AudioAssistant::Shot("ChipCrush");
  co_await WaitForSeconds{0.1f};
  if (Chip* c = chip.get()) c->ParentRemove();
  set_matching(false);

  const int id = chip ? chip->id : -1;
  SessionAssistant* session = SessionAssistant::main();
  Ref<SceneObject> target;
  if (id >= 0 && id < 6 && session != nullptr && session->countOfEachTargetCount[size_t(id)] > 0)
    target = SceneObject::Find(std::string("ColorTargetItem") + Chip::chipTypes()[size_t(id)]);
  if (target) {
    if (SpriteRenderer* s = sprite.get()) {
      s->sortingLayerName = "UI";
      s->sortingOrder = 10;
    }
    float t = 0;
    const float speed = Random::Range(1.0f, 1.8f);
    const Vec2 start = sceneObject()->position();
    const Vec2 goal = WorldPositionOf(target.get());
    // Unscaled, so the flight keeps its pace when a page slows or stops the game.
    while (t < 1) {
      sceneObject()->set_position(start + (goal - start) * Mathf::Clamp01(EaseInOutQuad(t)));
      t += Time::unscaledDeltaTime() * speed;
      co_await NextFrame{};
    }
    sceneObject()->set_position(target ? WorldPositionOf(target.get()) : goal);
  }
  if (Animation* a = anim.get()) a->Play("Minimizing");
  co_await WaitWhile{[this] { return anim && anim->isPlaying(); }};
  sceneObject()->Destroy();
}
