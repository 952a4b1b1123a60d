// The steps every booster shares.
#include "boosters/booster_steps.hpp"

#include "board/slot.hpp"
#include "boosters/booster_button.hpp"
#include "platform/event_system.hpp"
#include "platform/input.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/wait_for.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/profile_assistant.hpp"
#include "session/control_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {
// With no session the answer is false, so a wait begun that early keeps waiting instead of letting
// a booster act.
bool Calm() {
  const SessionAssistant* session = SessionAssistant::main();
  return session != nullptr && session->CanIWait();
}
}  // namespace

Routine BoosterSteps::WaitForCalm(float delay) { return Utils::WaitFor(&Calm, delay); }

bool BoosterSteps::Pressed() {
  // A mouse counts on the way down, a finger when it lifts. The touch count is tested first, so
  // touch 0 is read only when it exists.
  return Input::GetMouseButtonDown(0) || (Input::touchCount() > 0 && Input::GetTouch(0).phase == TouchPhase::Ended);
}

Slot* BoosterSteps::PressedSlot() {
  ControlAssistant* control = ControlAssistant::main();
  if (control == nullptr) return nullptr;
  // A tap on the booster's own panel (its cancel button) is not a choice of a cell under it.
  if (EventSystem::IsPointerOverUI(-1) || EventSystem::IsPointerOverUI(0)) return nullptr;
  return control->GetSlotFromTouch();
}

int32_t BoosterSteps::Count(const std::string& itemId) {
  const ProfileAssistant* owner = ProfileAssistant::main();
  // Without a profile this gives 0, so badges show "+" and a tap on a start-of-level toggle leads
  // to the shop.
  return owner != nullptr && owner->local_profile ? owner->local_profile->GetItem(itemId) : 0;
}

void BoosterSteps::ShowCount(UIText* badge, const std::string& itemId) {
  if (badge == nullptr) return;
  const int32_t count = Count(itemId);
  badge->text = count > 0 ? std::to_string(count) : "+";
}

void BoosterSteps::Spend(const std::string& itemId) {
  ProfileAssistant* owner = ProfileAssistant::main();
  if (owner == nullptr || !owner->local_profile) return;
  (*owner->local_profile)[itemId] -= 1;
  // Refreshed after the subtraction, so the badges read the reduced count.
  BoosterButton::RefreshAll();
}

void BoosterSteps::OpenStoreFor(const std::string& itemId) {
  // Set before the page opens: the shop's picture looks up the selected booster's name as it is
  // enabled, and that name comes from this id.
  BoosterButton::boosterSelectedId() = itemId;
  ShowPage("Store");
}

void BoosterSteps::ShowPage(const std::string& page) {
  if (UIAssistant* ui = UIAssistant::main()) ui->ShowPage(page);
}

bool BoosterSteps::HasPowerUp(const std::string& powerup) {
  const SessionAssistant* session = SessionAssistant::main();
  // Without a session no kind is known, and a start-of-level bomb portion then leaves the chips
  // alone.
  return session != nullptr && session->FindPowerUp(powerup) != nullptr;
}
