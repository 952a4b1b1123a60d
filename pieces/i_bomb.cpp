// The birth guard and the waking shared by all bombs.
#include "pieces/i_bomb.hpp"

#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "presentation/content_assistant.hpp"
#include "session/animation_assistant.hpp"
#include "session/session_assistant.hpp"

// Supplies the steps that bomb kinds build their strikes and mixes from. Waking stores the
// session's event count, and a strike that starts while the count is still the same is turned
// away. The helpers that go through the session, content or animation controller do nothing, or
// return null, when it is absent.
void IBomb::Awake() {
  ChipTypeBehaviour::Awake();
  anim = sceneObject()->GetBehaviour<Animation>();
  if (SessionAssistant* session = SessionAssistant::main()) birth = session->eventCount;
}

bool IBomb::RefuseInEventOfBirth() {
  SessionAssistant* session = SessionAssistant::main();
  // With birth 7 the bomb refuses at count 7 and goes off at 8. Without a session it never
  // refuses.
  if (session == nullptr || birth != session->eventCount) return false;
  // The bomb stays on the field, and a flag left true would make ladybirds pass it over as a
  // target.
  if (Chip* c = chip.get()) c->destroying = false;
  return true;
}

Routine IBomb::WaitForAnimation() {
  // The player is tested on each check, so the wait also ends if it disappears.
  co_await WaitWhile{[this] { return anim && anim->isPlaying(); }};
}

SceneObject* IBomb::OpenMix(const std::string& key) {
  set_matching(true);
  chip->destroyable = false;
  CountEvent();
  SceneObject* effect = SpawnEffect(key, sceneObject()->position());
  if (Animation* a = effect ? effect->GetBehaviour<Animation>() : nullptr) a->Play();
  return effect;
}

bool IBomb::HolderCell(int& x, int& y) const {
  const Chip* c = chip.get();
  const SlotForChip* holder = c ? c->parentSlot.get() : nullptr;
  const Slot* slot = holder ? holder->slot.get() : nullptr;
  // x and y keep the caller's values here; the colour bomb relies on that with its -1 defaults.
  if (slot == nullptr) return false;
  x = slot->x;
  y = slot->y;
  return true;
}

void IBomb::CountEvent() {
  if (SessionAssistant* session = SessionAssistant::main()) session->EventCounter();
}

Chip* IBomb::CrushChipIn(int x, int y) {
  Slot* slot = Slot::GetSlot(x, y);
  Chip* c = slot ? slot->GetChip() : nullptr;
  if (c == nullptr) return nullptr;
  c->SetScore(0.3f);
  c->DestroyChip();
  return c;
}

void IBomb::Explode(Vec2 center, float radius, float force) {
  if (AnimationAssistant* animation = AnimationAssistant::main()) animation->Explode(center, radius, force);
}

SceneObject* IBomb::SpawnEffect(const std::string& key, Vec2 position) {
  ContentAssistant* content = ContentAssistant::main();
  if (content == nullptr) return nullptr;
  SceneObject* effect = content->GetItem(key, position);
  if (effect == nullptr) return nullptr;
  if (SceneObject* folder = Slot::folder().get()) effect->SetParent(folder, true);
  return effect;
}
