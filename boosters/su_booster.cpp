// The start-of-level boosters' portions.
#include "boosters/su_booster.hpp"

#include <algorithm>
#include <cmath>

#include "board/field_assistant.hpp"
#include "boosters/booster_steps.hpp"
#include "boosters/su_booster_button.hpp"
#include "pieces/chip.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/content_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {
// Turns a random ordinary chip into `powerup`; a kind the game lacks would cost the chip and give nothing.
void AddPowerup(const std::string& powerup) {
  FieldAssistant* field = FieldAssistant::main();
  if (field != nullptr && BoosterSteps::HasPowerUp(powerup)) field->AddPowerup(powerup);
}
}  // namespace

Routine SUBooster::Run() {
  BoosterSteps::Spend(itemId);
  std::vector<std::string>& bag = SUBoosterButton::bag();
  bag.erase(std::remove(bag.begin(), bag.end(), itemId), bag.end());
  for (int count = total; count > 0;) {
    co_await BoosterSteps::WaitForCalm(calmDelay);
    co_await Portion();
    count -= 1;
    if (count == 0) break;
    // The next portion comes once the share of the limit left falls below count / total.
    while (const SessionAssistant* session = SessionAssistant::main()) {
      if (session->GetResource() * float(total) < float(count)) break;
      co_await NextFrame{};
    }
  }
  sceneObject()->Destroy();
}

Routine SUBoosterBombs::Portion() {
  AddPowerup("SimpleBomb");
  co_await BoosterSteps::WaitForCalm(calmDelay);
  AddPowerup("CrossBomb");
}

Routine SUBoosterRainbow::Portion() {
  AddPowerup("RainbowHeart");
  co_return;
}

Routine SUBoosterLadybird::Portion() {
  ContentAssistant* content = ContentAssistant::main();
  const std::string key = std::string("Ladybird") + Chip::chipTypes()[size_t(Random::Range(0, 6))];
  if (content == nullptr || !content->Has(key)) co_return;
  const float angle = Random::Range(0.0f, 360.0f) * 3.14159265f / 180;
  SceneObject* o = content->GetItem(key, {radius * std::cos(angle), radius * std::sin(angle)});
  Chip* ladybird = o ? o->GetBehaviour<Chip>() : nullptr;
  if (ladybird == nullptr) co_return;
  // Past its birth event, it takes off at once.
  if (SessionAssistant* session = SessionAssistant::main()) session->EventCounter();
  ladybird->DestroyChip();
}
