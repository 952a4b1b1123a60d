// The common steps of the boosters with a page of their own.
#include "boosters/booster_page.hpp"

#include "board/slot.hpp"
#include "boosters/booster_steps.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "presentation/c_panel.hpp"
#include "session/control_assistant.hpp"

// Carries a booster's page from its showing to the return to the field. OnEnable starts the
// subclass's Play, which builds on PickSlot, HoldPages and Finish; OnDisable gives back swaps and
// page switches even if Play was cut short.
void BoosterPage::OnEnable() {
  if (ControlAssistant* control = ControlAssistant::main(); control != nullptr && stopsSwaps_)
    control->set_enabled(false);
  StartRoutine(Play());
}

void BoosterPage::OnDisable() {
  if (ControlAssistant* control = ControlAssistant::main(); control != nullptr && stopsSwaps_)
    control->set_enabled(true);
  // A page left half way (the level ended under it) must not keep page switches held for good.
  ReleasePages();
  HideFigure();
}

void BoosterPage::ShowFigureAt(Vec2 position, float rotation) {
  Animation* figure = Figure();
  if (figure == nullptr) return;
  SceneObject* o = figure->sceneObject();
  o->set_position(position);
  o->set_localRotation(rotation);
  o->SetActive(true);
  figure->Play();
}

void BoosterPage::HideFigure() {
  if (Animation* figure = Figure()) figure->sceneObject()->SetActive(false);
}

Routine BoosterPage::PickSlot(bool (*accepts)(const Slot& slot)) {
  // Cleared so that a slot from an earlier pick is not accepted without a new press.
  picked = nullptr;
  while (true) {
    if (BoosterSteps::Pressed()) picked = BoosterSteps::PressedSlot();
    // Tested every frame, not just on a press, so a refused slot is taken later if its contents
    // become acceptable.
    if (const Slot* slot = picked.get(); slot != nullptr && accepts(*slot)) co_return;
    co_await NextFrame{};
  }
}

void BoosterPage::HoldPages() {
  if (holdingPages_) return;
  holdingPages_ = true;
  CPanel::uiAnimation() += 1;
}

void BoosterPage::ReleasePages() {
  // Finish and OnDisable both come here, and the shared count must drop only once for each hold.
  if (!holdingPages_) return;
  holdingPages_ = false;
  CPanel::uiAnimation() -= 1;
}

Routine BoosterPage::Finish() {
  while (Animation* figure = Figure()) {
    if (!figure->isPlaying()) break;
    co_await NextFrame{};
  }
  HideFigure();
  // Released before ShowPage, because page switches wait while the hold lasts.
  ReleasePages();
  BoosterSteps::ShowPage("Field");
}
