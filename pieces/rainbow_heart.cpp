// The rainbow heart's branches and what they leave behind.
#include "pieces/rainbow_heart.hpp"

#include <algorithm>

#include "board/field_assistant.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "pieces/lightning.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"

// Sends several random walks across the field from the heart's cell, destroying the pieces they
// pass. Both messages lead to Heart, which starts the Branch routines and sleeps until they have
// all ended; only then does it play its last clip and destroy itself. The branches share `chips`,
// so that no piece is claimed twice, and `branchCount`, through which they wait for one another
// and wake Heart.
RainbowHeart::RainbowHeart() {
  OnMessage("DestroyChipFunction", &RainbowHeart::DestroyChipFunction);
  OnMessage("RainbowMix", &RainbowHeart::RainbowMix);
}

void RainbowHeart::Awake() {
  IBomb::Awake();
  if (Chip* c = chip.get()) c->chipType = "RainbowHeart";
  AudioAssistant::Shot("RainbowHeartCreate");
}

void RainbowHeart::DestroyChipFunction() { StartRoutine(Heart("")); }

void RainbowHeart::RainbowMix(Chip* secondary) {
  // Heart gives up on a chip that is not marked as destroying, so the mix has to set the mark
  // before starting it.
  if (Chip* c = chip.get()) c->destroying = true;
  StartRoutine(Heart(secondary ? secondary->chipType : std::string()));
}

bool RainbowHeart::Reached(const Chip* c) const {
  return std::any_of(chips.begin(), chips.end(), [c](const Ref<Chip>& r) { return r.get() == c; });
}

Routine RainbowHeart::Heart(std::string powerup) {
  if (RefuseInEventOfBirth()) co_return;
  if (!chip || !chip->destroying) co_return;
  if (Animation* a = anim.get()) a->Play("RainbowHeartCrush");
  set_matching(true);
  AudioAssistant::Shot("RainbowHeartCrush");
  CountEvent();
  int x = 0;
  int y = 0;
  if (HolderCell(x, y))
    if (FieldAssistant* field = FieldAssistant::main()) field->JellyCrush(x, y);
  // Entering the heart's own chip first keeps branches from jumping back onto it.
  chips.emplace_back(chip.get());
  // Must be set before the first branch starts, because each branch counts it down when it ends.
  branchCount = GetBranchCount();
  for (int i = 0; i < branchCount; ++i) StartRoutine(Branch(powerup));
  while (branchCount != -1) co_await NextFrame{};
  set_matching(false);
  if (Animation* a = anim.get()) a->Play("RainbowHeartDestroy");
  co_await WaitForAnimation();
  if (Chip* c = chip.get()) c->ParentRemove();
  sceneObject()->Destroy();
}

Routine RainbowHeart::Branch(std::string powerup) {
  co_await WaitForSeconds{0.1f};
  int x = 0;
  int y = 0;
  Ref<Slot> current = HolderCell(x, y) ? Slot::GetSlot(x, y) : nullptr;
  Ref<Lightning> lightning;
  std::vector<Ref<Chip>> branch;
  // Failed picks add up over the whole walk and are not reset by a hop: a branch stops after 10
  // failures or 10 hops, whichever comes first.
  int tries = 10;
  int hops = 10;
  while (current && tries > 0 && hops > 0) {
    const Side side = Utils::allSides[size_t(Random::Range(0, int(Utils::allSides.size())))];
    Slot* next = (*current.get())[side];
    Chip* p = next ? next->GetChip() : nullptr;
    Chip* here = current->GetChip();
    const bool fresh = p != nullptr && !p->destroying && here != nullptr && !Reached(p) &&
                       std::none_of(branch.begin(), branch.end(), [p](const Ref<Chip>& r) { return r.get() == p; });
    if (!fresh) {
      --tries;
      continue;
    }
    // Claimed before the wait at the end of the loop, so that another branch running meanwhile
    // cannot take the same piece.
    chips.emplace_back(p);
    branch.emplace_back(p);
    if (Lightning* old = lightning.get()) old->Remove();
    const Color colour = p->id >= 0 && p->id < 6 ? Chip::colors()[size_t(p->id)] : Color::White();
    lightning = Lightning::CreateLightning(0, here->sceneObject(), p->sceneObject(), colour);
    --hops;
    // The first hop starts at the heart itself, already on its way out: it only scores.
    here->SetScore(0.3f);
    // A piece is destroyed when the branch leaves it, not when it arrives, so the last one reached
    // is still left to deal with after the loop.
    here->DestroyChip();
    current = next;
    co_await WaitForSeconds{0.02f};
  }
  // A branch that never left the heart leaves nothing: a bomb there would take the heart's own place.
  if (!powerup.empty() && current && !branch.empty()) {
    // These two kinds are placed without being set off in this block. Any other kind is held
    // still, waits for its clip to end, then is counted and destroyed.
    const bool keep = powerup == "RainbowHeart" || powerup == "UltraColorBomb";
    FieldAssistant* field = FieldAssistant::main();
    Ref<Chip> pu = field ? field->AddPowerup(current->x, current->y, powerup) : nullptr;
    if (Chip* c = pu.get()) {
      if (!keep) c->can_move = false;
      c->sceneObject()->set_localPosition({});
    }
    co_await NextFrame{};
    if (!keep) {
      while (pu && pu->anim && pu->anim->isPlaying()) co_await NextFrame{};
      if (Chip* c = pu.get()) {
        CountEvent();
        c->DestroyChip();
      }
    }
  }
  if (Lightning* l = lightning.get()) {
    l->Remove();
    if (Chip* last = current ? current->GetChip() : nullptr) last->DestroyChip();
  }
  // Every branch waits here until the count falls from 6 to 0, then one frame more before writing
  // -1. Heart tests for -1 rather than 0, so it does not continue before that extra frame.
  --branchCount;
  while (branchCount > 0) co_await NextFrame{};
  co_await NextFrame{};
  branchCount = -1;
}

std::vector<Chip*>& RainbowHeart::GetDangeredChips(std::vector<Chip*>& stack) {
  Chip* self = chip.get();
  if (self == nullptr || std::find(stack.begin(), stack.end(), self) != stack.end()) return stack;
  // This takes every placed piece on the field directly, so it need not ask each one for its own
  // danger list.
  for (Chip* c : World::current().FindObjectsOfType<Chip>())
    if (c->parentSlot && !c->destroying && std::find(stack.begin(), stack.end(), c) == stack.end()) stack.push_back(c);
  return stack;
}
