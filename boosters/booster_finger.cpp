// The magic finger's page behaviour.
#include "boosters/booster_finger.hpp"

#include <array>
#include <utility>

#include "board/field_assistant.hpp"
#include "board/slot.hpp"
#include "boosters/booster_steps.hpp"
#include "pieces/chip.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/content_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {
// Turns one picked simple chip into a bomb drawn from this table. Play waits for the pick and the
// figure's touch, lets ChooseBomb draw among the kinds the game has, and spends the finger only if
// AddPowerup returns something.
constexpr std::array<std::pair<const char*, float>, 4> kOdds{
    {{"SimpleBomb", 0.35f}, {"CrossBomb", 0.35f}, {"ColorBomb", 0.2f}, {"RainbowHeart", 0.1f}}};

// Ordinary chips and stones alike.
bool Ordinary(const Slot& slot) {
  const Chip* chip = slot.GetChip();
  return chip != nullptr && chip->chipType == "SimpleChip" && !chip->destroying;
}
}  // namespace

std::string BoosterFinger::ChooseBomb(float r) {
  // The sum covers only the kinds present, so dividing by it brings the last edge to about 1.
  float total = 0;
  for (const auto& [kind, share] : kOdds)
    if (BoosterSteps::HasPowerUp(kind)) total += share;
  float edge = 0;
  std::string chosen;
  for (const auto& [kind, share] : kOdds) {
    if (!BoosterSteps::HasPowerUp(kind)) continue;
    // Stored before the edge test, so a draw of 1, or one just past a rounded last edge, still
    // gets the last kind present.
    chosen = kind;
    // Without ColorBomb the total is 0.8 and the edges are 0.4375, 0.875 and 1, so a draw of 0.5
    // gives CrossBomb.
    edge += share / total;
    if (r < edge) break;
  }
  return chosen;
}

Routine BoosterFinger::Play() {
  HideFigure();
  co_await BoosterSteps::WaitForCalm(0.1f);
  co_await PickSlot(&Ordinary);
  AudioAssistant::Shot("MagicFinger");
  // PickSlot returns only with an accepted slot, so `picked` is set here; after the wait below it
  // has to be checked again.
  ShowFigureAt(picked->sceneObject()->position());
  co_await WaitForSeconds{touchDelay};

  const std::string bomb = ChooseBomb(Random::value());
  Slot* slot = picked.get();
  FieldAssistant* field = FieldAssistant::main();
  // Only a chip still there is turned, and only then is a finger spent.
  if (slot != nullptr && field != nullptr && !bomb.empty() && slot->GetChip() != nullptr &&
      field->AddPowerup(slot->x, slot->y, bomb) != nullptr) {
    BoosterSteps::Spend("finger");
    if (ContentAssistant* content = ContentAssistant::main())
      content->GetItem("FingerSparkle", slot->sceneObject()->position());
    if (SessionAssistant* session = SessionAssistant::main()) session->eventCount += 1;
  }
  co_await Finish();
}
