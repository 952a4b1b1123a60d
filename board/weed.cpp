// Weed: one hit removes it; growth picks among the free slots beside the weed, so a slot next to
// several weeds is more likely to be overgrown.
#include "board/weed.hpp"

#include <algorithm>

#include "board/slot.hpp"
#include "board/slot_gravity.hpp"
#include "pieces/chip.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/content_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {
// Runs a weed's life from planting to removal and spreads weeds to neighbouring slots. Initialize
// lists the weed and turns its slot's gravity off; an accepted hit in BlockCrush starts
// RemovalRoutine, which turns gravity on again and frees the slot after the clip. Grow uses the
// list to find free neighbours and spends `seed` on them. The list, the seed and the last hit
// belong to the world, so its weeds share them.
struct WeedStatics {
  std::vector<Ref<Weed>> all;
  int seed = 0;
  int lastWeedCrush = 0;
};
WeedStatics& Statics() { return World::current().statics<WeedStatics>(); }
}  // namespace

std::vector<Ref<Weed>>& Weed::all() { return Statics().all; }
int& Weed::seed() { return Statics().seed; }
int& Weed::lastWeedCrush() { return Statics().lastWeedCrush; }

void Weed::Start() {
  if (!anim) anim = sceneObject()->GetBehaviour<Animation>();
}

void Weed::OnDestroy() {
  std::vector<Ref<Weed>>& list = all();
  // References that have gone empty are swept out along with this weed.
  list.erase(std::remove_if(list.begin(), list.end(), [this](const Ref<Weed>& w) { return !w || w.get() == this; }),
             list.end());
}

void Weed::Initialize() {
  // With gravity off, SlotGravity neither drops nor slides chips into this slot. `slot` must be
  // set before this call.
  if (Slot* s = slot.get()) s->gravity = false;
  eventCountBorn = CurrentEvent();
  all().push_back(this);
}

void Weed::BlockCrush(bool force) {
  // Tested first, so an ignored hit neither scores nor starts a second removal.
  if (IgnoresHit(eventCountBorn, destroying, force)) return;
  if (const SessionAssistant* session = SessionAssistant::main()) lastWeedCrush() = session->swapEvent;
  eventCountBorn = CurrentEvent();
  if (Slot* s = slot.get()) s->SetScore(1);
  StartRoutine(RemovalRoutine());
}

Routine Weed::RemovalRoutine() {
  // Set before the first wait, so that IgnoresHit is given it for hits that land while the clip
  // plays.
  destroying = true;
  if (!anim) anim = sceneObject()->GetBehaviour<Animation>();
  ShowEffect(crush_effect);
  AudioAssistant::Shot("WeedCrush");
  if (anim) anim->Play("JellyDestroy");
  while (anim && anim->IsPlaying("JellyDestroy")) co_await NextFrame{};
  if (Slot* s = slot.get()) {
    s->gravity = true;
    s->SetBlock(nullptr);
  }
  // Must come after the block is cleared, since the walk from the generators stops at a blocked
  // slot and would leave this one dark.
  SlotGravity::Reshading();
  sceneObject()->Destroy();
}

void Weed::Grow() {
  std::vector<Ref<Slot>> candidates;
  for (const Ref<Weed>& weed : all()) {
    Slot* own = weed ? weed->slot.get() : nullptr;
    if (own == nullptr) continue;
    for (Side side : Utils::straightSides) {
      Slot* near = (*own)[side];
      if (near == nullptr || near->GetBlock() != nullptr) continue;
      if (const Chip* c = near->GetChip(); c != nullptr && c->chipType == "SugarChip") continue;
      // A slot beside two weeds is entered twice: among 5 entries it has 2 chances in 5.
      candidates.push_back(near);
    }
  }
  ContentAssistant* content = ContentAssistant::main();
  // The candidates were gathered once, so weeds planted here do not spread further in the same
  // call. If the candidates run out first, the rest of the seed is kept.
  while (seed() > 0) {
    std::erase_if(candidates, [](const Ref<Slot>& s) { return !s; });
    if (candidates.empty() || content == nullptr) return;
    Ref<Slot> chosen = candidates[size_t(Random::Range(0, int(candidates.size())))];
    // Removes every entry of the chosen slot, so it cannot be drawn again.
    std::erase(candidates, chosen);
    Slot* s = chosen.get();
    if (Chip* c = s->GetChip()) c->HideChip(false);
    SceneObject* o = content->GetItem("Weed", s->sceneObject()->position());
    if (o == nullptr) return;
    Weed* weed = o->GetBehaviour<Weed>();
    if (weed == nullptr) {
      o->Destroy();
      return;
    }
    o->set_name("New_Weed");
    o->SetParent(s->sceneObject(), true);
    s->SetBlock(weed);
    // Has to precede Initialize, which reads `slot` to turn gravity off.
    weed->slot = s;
    AudioAssistant::Shot("WeedCreate");
    weed->Initialize();
    // Counted only once the weed stands, so a failed creation above uses up no seed.
    seed() -= 1;
  }
}
