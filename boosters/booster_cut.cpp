// The spoon booster's page behaviour.
#include "boosters/booster_cut.hpp"

#include "board/field_assistant.hpp"
#include "board/slot.hpp"
#include "boosters/booster_steps.hpp"
#include "pieces/chip.hpp"
#include "platform/scene_object.hpp"
#include "session/session_assistant.hpp"

namespace {
// Crushes the contents of one slot the player picks. Play waits for calm and for a pick that
// Crushable accepts, which an empty slot also passes, then shows the figure and strikes after
// `crushDelay`. The spoon is spent at the strike, not at the pick.
bool Crushable(const Slot& slot) {
  const Chip* chip = slot.GetChip();
  return chip == nullptr || chip->chipType != "SugarChip";
}
}  // namespace

Routine BoosterCut::Play() {
  HideFigure();
  co_await BoosterSteps::WaitForCalm(0.1f);
  co_await PickSlot(&Crushable);
  ShowFigureAt(picked->sceneObject()->position());
  // Held only after the pick, so page switches stay free while the player is choosing.
  HoldPages();
  co_await WaitForSeconds{crushDelay};

  Slot* slot = picked.get();
  FieldAssistant* field = FieldAssistant::main();
  // A field removed meanwhile takes nothing and costs nothing.
  if (slot != nullptr && field != nullptr) {
    BoosterSteps::Spend("spoon");
    field->BlockCrush(slot->x, slot->y, false, false);
    field->JellyCrush(slot->x, slot->y);
    if (SessionAssistant* session = SessionAssistant::main()) session->eventCount += 1;
    // Looked up again here because the slot may have no chip by now.
    if (Chip* chip = slot->GetChip()) chip->DestroyChip();
  }
  co_await Finish();
}
