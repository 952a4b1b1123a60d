// The in-level booster buttons.
#include "boosters/booster_button.hpp"

#include "boosters/booster_steps.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/world.hpp"
#include "presentation/ui_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {
// Turns a click on a booster button into the shop, a message or a page, and keeps the shown count
// current. Awake connects both the click and the page switches, and BoosterSteps supplies the
// count and opens the pages. The selected id is held once per world, so the buttons share it.
struct SelectedBooster {
  std::string id;
};
}  // namespace

std::string& BoosterButton::boosterSelectedId() { return World::current().statics<SelectedBooster>().id; }

void BoosterButton::RefreshAll() {
  for (BoosterButton* b : World::current().FindObjectsOfType<BoosterButton>()) b->Refresh();
}

void BoosterButton::Awake() {
  button = sceneObject()->GetBehaviour<Button>();
  if (Button* b = button.get()) b->onClick.AddListener([this] { OnClick(); }, this);
  // The buttons stay up under the shop opened over a level, so the counts follow every page switch.
  UIAssistant::onShowPage().AddListener(this, [this](const std::string&) { Refresh(); });
  Refresh();
}

void BoosterButton::Refresh() { BoosterSteps::ShowCount(counter.get(), boosterItemId); }

void BoosterButton::OnClick() {
  const SessionAssistant* session = SessionAssistant::main();
  if (session == nullptr || !session->CanIWait()) return;
  // Checked before the type, so with none left both kinds of button lead to the shop.
  if (BoosterSteps::Count(boosterItemId) == 0) {
    BoosterSteps::OpenStoreFor(boosterItemId);
    return;
  }
  if (type == BoosterButtonType::Message) {
    // The message goes to the button's own scene object, and the selected id stays as it was.
    sceneObject()->SendMessage(value, {}, false);
    return;
  }
  // Set before the page shows, so that whatever reacts to the switch reads the new id.
  boosterSelectedId() = boosterItemId;
  BoosterSteps::ShowPage(value);
}
