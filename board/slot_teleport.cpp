// Teleports: the level's value turned into a target slot, and the hand-over of resting chips.
#include "board/slot_teleport.hpp"

#include <cmath>

#include "board/field_hooks.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

// Turns the level's teleport number into a target slot and hands resting chips over to it. Start
// makes the teleport known to its own slot, and Initialize looks up the target and marks it. Until
// a target is set, Update does nothing; after that it passes chips on through the teleportChip
// hook.
int2 SlotTeleport::ConvertIDtoPosition(int teleportID) {
  // With maxSize 12 and a height of 9, value 14 gives a = 1, x = 14 - 12 - 1 = 1 and y = 9 - 1 - 1
  // = 7. Value 0 floors to a = -1, which puts y at the height, one past the top row.
  const int a = int(std::floor(double(teleportID - 1) / LevelProfile::maxSize));
  const int height = LevelProfile::main() ? LevelProfile::main()->height : 0;
  return int2{teleportID - LevelProfile::maxSize * a - 1, height - 1 - a};
}

void SlotTeleport::Start() {
  slot = sceneObject()->GetBehaviour<Slot>();
  if (slot) slot->slotTeleport = this;
}

void SlotTeleport::Initialize() {
  if (!enabled()) return;
  int2 p = ConvertIDtoPosition(targetID);
  target = Slot::GetSlot(p.x, p.y);
  if (!target) {
    // Once the slot has let go of the teleport, Reshading steps along gravity here again.
    if (Slot* own = sceneObject()->GetBehaviour<Slot>(); own && own->slotTeleport.get() == this)
      own->slotTeleport.reset();
    Destroy();
    return;
  }
  target->teleportTarget = true;
}

void SlotTeleport::Update() {
  Slot* to = target.get();
  SessionAssistant* session = SessionAssistant::main();
  if (to == nullptr || session == nullptr || !session->isPlaying || !session->CanIGravity()) return;
  Slot* own = slot.get();
  Chip* c = own ? own->GetChip() : nullptr;
  if (c == nullptr || !c->can_move) return;
  if (to->GetChip() != nullptr || own->block || to->block) return;
  // Only a chip that has come to rest on the slot goes on.
  if (!(c->sceneObject()->position() == own->sceneObject()->position())) return;
  const float now = float(Time::time());
  if (now < lastTime + delay) return;
  // Stamped before the hook runs, so hand-overs are at least `delay` seconds apart whatever the
  // hook does.
  lastTime = now;
  if (const auto& teleportChip = FieldHooks::current().teleportChip) teleportChip(c, to);
}
