// The hand booster's page behaviour.
#include "boosters/booster_switch.hpp"

#include "board/slot.hpp"
#include "boosters/booster_steps.hpp"
#include "pieces/chip.hpp"
#include "platform/scene_object.hpp"
#include "session/animation_assistant.hpp"
#include "session/control_assistant.hpp"
#include "session/session_assistant.hpp"

float BoosterSwitch::Rotation(Side s) {
  switch (s) {
    case Side::Top:
      return 180;
    case Side::Bottom:
      return 0;
    case Side::Right:
      return 90;
    case Side::Left:
      return -90;
    default:
      return 0;
  }
}

void BoosterSwitch::OnDisable() {
  ControlAssistant::swap() = &Chip::Swap;
  BoosterPage::OnDisable();
}

void BoosterSwitch::Record(Chip* chip, Side s) {
  SlotForChip* holder = chip ? chip->parentSlot.get() : nullptr;
  Slot* slot = holder ? holder->slot.get() : nullptr;
  Slot* neighbour = slot ? (*slot)[s] : nullptr;
  if (neighbour == nullptr) return;
  a = chip;
  b = neighbour->GetChip();
  side = s;
}

Routine BoosterSwitch::Play() {
  HideFigure();
  co_await BoosterSteps::WaitForCalm(0.1f);
  while (true) {
    a = nullptr;
    b = nullptr;
    side = Side::Null;
    ControlAssistant::swap() = [this](Chip* chip, Side s) { Record(chip, s); };
    while (!a || !b) co_await NextFrame{};
    ControlAssistant::swap() = &Chip::Swap;
    if (!a->parentSlot) continue;

    ShowFigureAt(a->parentSlot->sceneObject()->position(), Rotation(side));
    co_await WaitForSeconds{reachDelay};
    SessionAssistant* session = SessionAssistant::main();
    AnimationAssistant* animation = AnimationAssistant::main();
    if (session == nullptr || animation == nullptr) co_return;
    if (!a || !b) continue;
    // The swap may refuse the pair (a chip under a branch, a field that is not calm): then no hand is
    // spent and the hand waits for another pair.
    // Whether this swap started is read off the animation counter, which no other swap may move now: one
    // the player began meanwhile keeps the hand's swap from starting at all.
    const bool mix = SessionAssistant::Mix::ContainsThisMix(a->chipType, b->chipType);
    const int animating = session->animate;
    animation->SwapTwoItem(a.get(), b.get(), true);
    if (session->animate == animating) {
      HideFigure();
      continue;
    }
    BoosterSteps::Spend("hand");
    // What the swap counts as the player's move is given back; a mix counts no swap event.
    if (!mix) session->swapEvent -= 1;
    session->movesCount += 1;
    break;
  }
  co_await Finish();
}
