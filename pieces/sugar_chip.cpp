// Sugar chips: the exit check and the flight out of the field.
#include "pieces/sugar_chip.hpp"

#include <algorithm>

#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {
struct SugarStatics {
  int live_count = 0;
};
}  // namespace

int& SugarChip::live_count() { return World::current().statics<SugarStatics>().live_count; }

SugarChip::SugarChip() { OnMessage("DestroyChipFunction", &SugarChip::DestroyChipFunction); }

void SugarChip::set_live(bool value) {
  if (value == _live) return;
  _live = value;
  live_count() += value ? 1 : -1;
}

void SugarChip::Awake() {
  ChipTypeBehaviour::Awake();
  if (Chip* c = chip.get()) c->chipType = "SugarChip";
  set_live(true);
  AudioAssistant::Shot("SugarCreate");
}

void SugarChip::OnDestroy() { set_live(false); }

void SugarChip::Update() {
  Chip* c = chip.get();
  if (c == nullptr || c->destroying || c->move || !c->parentSlot) return;
  SessionAssistant* session = SessionAssistant::main();
  // Only a completely still field lets a sugar chip leave.
  if (session == nullptr || !session->isPlaying || session->animate != 0 || session->matching != 0 ||
      session->gravity != 0)
    return;
  Slot* slot = c->parentSlot->slot.get();
  if (slot == nullptr || !slot->sugarDropSlot) return;
  c->destroyable = true;  // an exit takes the chip even when its template keeps bombs off it
  session->targetSugarDropsCount += 1;
  c->DestroyChip();
}

void SugarChip::DestroyChipFunction() { StartRoutine(DestroyChipRoutine()); }

Routine SugarChip::DestroyChipRoutine() {
  set_matching(true);
  AudioAssistant::Shot("SugarCrush");
  co_await WaitForSeconds{0.2f};
  set_matching(false);
  Vec2 push{Random::Range(-3.0f, 3.0f), Random::Range(1.0f, 5.0f)};
  if (Chip* c = chip.get()) {
    c->ParentRemove();
    push += c->impulse;  // a push from a blast just before it left carries into the flight
    c->impulse = {};
  }
  for (SpriteRenderer* s : sceneObject()->GetBehavioursInChildren<SpriteRenderer>(true)) s->sortingLayerName = "UI";
  const float rotationSpeed = Random::Range(-30.0f, 30.0f);
  const float growSpeed = Random::Range(0.2f, 0.8f);
  float v = 0;
  SceneObject* o = sceneObject();
  while (o->position().y > -10) {
    const float dt = Time::deltaTime();
    const float s = o->localScale().x;
    v = std::min(v + 20 * dt, 40.0f);
    o->set_position(o->position() + push * dt * s - Vec2{0, 1} * dt * v * s);
    o->set_localRotation(o->localRotation() + rotationSpeed * dt);
    o->set_localScale(o->localScale() + Vec2{1, 1} * growSpeed * dt);
    co_await NextFrame{};
  }
  o->Destroy();
}
