// The bomb mix table's lookup and the hand-over of a swapped pair to the piece that performs the mix.
#include <any>

#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/scene_object.hpp"
#include "session/session_assistant.hpp"

const SessionAssistant::Mix* SessionAssistant::Mix::FindMix(const std::string& a, const std::string& b) {
  SessionAssistant* session = main();
  if (session == nullptr) return nullptr;
  // With two rows for one pair, the first is the authored one.
  for (const Mix& m : session->mixes)
    if (m.Compare(a, b)) return &m;
  return nullptr;
}

bool SessionAssistant::Mix::ContainsThisMix(const std::string& a, const std::string& b) {
  return FindMix(a, b) != nullptr;
}

void SessionAssistant::MixChips(Chip* a, Chip* b) {
  if (a == nullptr || b == nullptr) return;
  const Mix* row = Mix::FindMix(a->chipType, b->chipType);
  if (row == nullptr) return;
  // The row was found by the unordered pair, so one of the two has the target's type; b wins a tie.
  Chip* target = b->chipType == row->pair.a ? b : a;
  Chip* partner = target == b ? a : b;
  SlotForChip* holder = b->parentSlot.get();
  if (target == a && holder != nullptr) {
    if (Slot* slot = holder->slot.get())
      slot->SetChip(a);
    else
      holder->SetChip(a);
  }
  partner->HideChip(false);
  target->sceneObject()->SendMessage(row->function, std::any(partner), true);
}
