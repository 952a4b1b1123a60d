// Branches hold their chip by switching the slot's gravity off; breaking one lets the chip fall again.
#include "board/branch.hpp"

#include "board/slot.hpp"
#include "board/slot_gravity.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"

void Branch::Start() {
  // Every branch lies at its own angle, so a row of them looks grown rather than stamped.
  sceneObject()->set_localRotation(Random::Range(0.0f, 360.0f));
}

void Branch::Initialize() {
  Slot* s = slot.get();
  if (s == nullptr) return;
  gravity = s->slotGravity;
  s->gravity = false;
  if (SlotGravity* g = gravity.get()) g->set_enabled(false);
  eventCountBorn = CurrentEvent();
}

void Branch::BlockCrush(bool force) {
  if (IgnoresHit(eventCountBorn, destroying, force)) return;
  eventCountBorn = CurrentEvent();
  destroying = true;
  ShowEffect("BranchCrush");
  if (Slot* s = slot.get()) {
    s->gravity = true;
    s->SetScore(1);
    s->SetBlock(nullptr);
  }
  SlotGravity::Reshading();
  sceneObject()->Destroy();
}

void Branch::OnDestroy() {
  // A field taken down with the branch has no chips left to free.
  if (SlotGravity* g = gravity.get(); g && !g->sceneObject()->destroying()) g->set_enabled(true);
}
