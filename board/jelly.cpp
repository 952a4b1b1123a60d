// Jelly layers, their removal, and the potentials that tell how close each slot is to jelly.
#include "board/jelly.hpp"

#include <algorithm>
#include <cmath>

#include "board/slot.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/wait_for.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/content_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {
// Wears jelly down hit by hit and keeps a map of how near each slot is to jelly. A hit takes a
// layer off, and the last one starts a routine that frees the slot and destroys the object. One
// jelly at a time, named in the per-world statics, runs the loop that rebuilds the map. Removal
// raises a flag; that loop waits for a calm field, rebuilds and lowers it.
struct JellyStatics {
  Ref<Jelly> main;
  std::unordered_map<Ref<Slot>, int> potentials;
  bool needToUpdate = false;
};
JellyStatics& Statics() { return World::current().statics<JellyStatics>(); }

// Far above the distance values, which stop at 9, so it doubles as a "settled" mark.
constexpr int kOnJelly = 1000;

// Without a session the field does not count as calm, so the rebuild keeps waiting.
bool FieldIsCalm() {
  const SessionAssistant* session = SessionAssistant::main();
  return session != nullptr && session->CanIWait();
}
}  // namespace

Ref<Jelly>& Jelly::main() { return Statics().main; }
std::unordered_map<Ref<Slot>, int>& Jelly::jelly_potentials() { return Statics().potentials; }
bool& Jelly::need_to_update_potentials() { return Statics().needToUpdate; }

int Jelly::GetPotention(const Slot* slot) { return slot != nullptr && slot->jelly ? 100 : 0; }

void Jelly::Start() {
  SceneObject* o = sceneObject();
  sr = o->GetBehaviourInChildren<SpriteRenderer>();
  anim = o->GetBehaviour<Animation>();
  ShowLayers();
  // Each jelly wobbles at its own pace and phase, so a field of them never moves in step.
  for (Animation* wobble : o->GetBehavioursInChildren<Animation>()) {
    if (wobble == anim.get()) continue;
    wobble->speed = Random::Range(0.4f, 0.8f);
    wobble->SetNormalizedTime(wobble->clip, Random::Range(0.0f, 1.0f));
  }
}

void Jelly::Update() {
  if (main()) return;
  main() = this;
  StartRoutine(PotentialsRoutine());
}

void Jelly::ShowLayers() {
  if (SpriteRenderer* r = sr.get(); r && level >= 1 && size_t(level) <= sprites.size())
    r->sprite = sprites[size_t(level - 1)];
}

void Jelly::JellyCrush() {
  // A hit during the removal animation must not start a second removal.
  if (destroying) return;
  if (level <= 1) {
    AudioAssistant::Shot("JellyCrush");
    StartRoutine(RemovalRoutine());
    return;
  }
  level -= 1;
  if (anim) anim->Play("JellyCrush");
  AudioAssistant::Shot("JellyrHit");
  ShowLayers();
}

Routine Jelly::RemovalRoutine() {
  destroying = true;
  // The rebuild may run before this object is gone, since it skips jellies marked as destroying.
  need_to_update_potentials() = true;
  if (ContentAssistant* content = ContentAssistant::main(); content && !crush_effect.empty())
    content->GetItem(crush_effect, sceneObject()->position());
  if (anim) anim->Play("BlockDestroy");
  while (anim && anim->IsPlaying("BlockDestroy")) co_await NextFrame{};
  // Clears the slot only while it still points here, so another jelly put there survives.
  if (Slot* s = sceneObject()->GetBehaviourInParent<Slot>(); s && s->GetJelly() == this) s->SetJelly(nullptr);
  sceneObject()->Destroy();
  if (main() == this) main().reset();
}

Routine Jelly::PotentialsRoutine() {
  while (true) {
    if (!need_to_update_potentials()) {
      co_await NextFrame{};
      continue;
    }
    co_await Utils::WaitFor(FieldIsCalm, 0.1f);
    UpdatePotentials();
    // Lowered only after the rebuild, so removals during the wait are covered too.
    need_to_update_potentials() = false;
  }
}

void Jelly::UpdatePotentials() {
  std::unordered_map<Ref<Slot>, int>& potentials = jelly_potentials();
  potentials.clear();
  const std::vector<Slot*> slots = Slot::all().Slots();
  for (Slot* s : slots) potentials[s] = 0;
  for (Jelly* jelly : World::current().FindObjectsOfType<Jelly>()) {
    if (jelly->destroying) continue;
    const Vec2 at = jelly->sceneObject()->position();
    for (Slot* s : slots) {
      int& p = potentials[s];
      if (p == kOnJelly) continue;
      // An offset of (2, 1) gives 9 - 2 - 1 = 6; from 9 away on, the 0 set above stands.
      const Vec2 d = s->sceneObject()->position() - at;
      if (d == Vec2{0, 0})
        p = kOnJelly;
      else
        p = std::max(p, int(std::ceil(9 - std::abs(d.x) - std::abs(d.y))));
    }
  }
}
