// Slot generator: new chips for its empty slot, sugar chips paced over the level.
#include "board/slot_generator.hpp"

#include "board/field_assistant.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "board/slot_gravity.hpp"
#include "pieces/sugar_chip.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

// Fills the generator's own slot whenever it stands empty. Awake finds the companions on the same
// scene object and marks the slot as a generator. Update then checks the session, the slot and the
// delay each frame, and asks for a sugar chip when SugarIsDue says so, otherwise for a simple chip
// or a stone by a random draw.
void SlotGenerator::Awake() {
  slot = sceneObject()->GetBehaviour<Slot>();
  slotForChip = sceneObject()->GetBehaviour<SlotForChip>();
  if (slot) slot->generator = true;
}

bool SlotGenerator::SugarIsDue(int creatingSugarDropsCount, int targetSugarDropsCount, int sugarAlive, float resource) {
  if (creatingSugarDropsCount <= 0) return false;
  if (sugarAlive == 0) return true;
  // With 10 sugar chips as the target and 5 still to come, the threshold is 5 * 0.6 / 10 + 0.4 =
  // 0.7, so one is due once the resource is 0.7 or less.
  return resource <= float(creatingSugarDropsCount) * 0.6f / float(targetSugarDropsCount) + 0.4f;
}

void SlotGenerator::Update() {
  SessionAssistant* session = SessionAssistant::main();
  if (session == nullptr || !session->enabled() || !session->isPlaying || !session->CanIGravity()) return;
  Slot* own = slot.get();
  FieldAssistant* builder = FieldAssistant::main();
  if (own == nullptr || !slotForChip || builder == nullptr) return;
  if (slotForChip->GetChip() != nullptr || own->block) return;
  const float now = float(Time::time());
  if (now < lastTime + delay) return;
  // Only a frame that gets this far restarts the delay, so a slot that was full for longer is
  // refilled in the first frame it is found empty.
  lastTime = now;

  const Side g = own->slotGravity ? own->slotGravity->gravityDirection : Side::Bottom;
  const Vec2 at = own->sceneObject()->position();
  // The start lies 0.4 of the side offset back against gravity: with an offset of (0, -1) the chip
  // starts 0.4 above the slot.
  const Vec2 start{at.x - 0.4f * float(Utils::SideOffsetX(g)), at.y - 0.4f * float(Utils::SideOffsetY(g))};

  const std::shared_ptr<LevelProfile>& profile = LevelProfile::main();
  if (profile && profile->target == FieldTarget::SugarDrop &&
      SugarIsDue(session->creatingSugarDropsCount, profile->targetSugarDropsCount, SugarChip::live_count(),
                 session->GetResource())) {
    session->creatingSugarDropsCount -= 1;
    builder->GetSugarChip(own->x, own->y, start);
    return;
  }
  const float portion = profile ? profile->buttonPortion : 0;
  // Without a profile the portion is 0 and a draw above 0 gives a simple chip; at 0.25, draws up
  // to 0.25 give a stone.
  if (Random::value() > portion)
    builder->GetNewSimpleChip(own->x, own->y, start);
  else
    builder->GetNewStone(own->x, own->y, start);
}
