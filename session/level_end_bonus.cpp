// The level-end bonus: the bombs left on the field go off, then the moves or seconds left become bombs
// that go off too.
#include <algorithm>
#include <cmath>
#include <vector>

#include "board/field_assistant.hpp"
#include "board/level_profile.hpp"
#include "pieces/chip.hpp"
#include "pieces/i_bomb.hpp"
#include "pieces/simple_chip.hpp"
#include "platform/wait_for.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

namespace {

constexpr int kBatch = 8;
constexpr float kSecondsPerBomb = 3;

// An ordinary chip that a new bomb may take: one that is not part of a match in progress.
bool FreeOrdinaryChip() {
  for (SimpleChip* simple : World::current().FindObjectsOfType<SimpleChip>())
    if (simple->chip && !simple->matching()) return true;
  return false;
}

int BombsToBurn(const SessionAssistant& session) {
  const auto& profile = LevelProfile::main();
  if (!profile) return 0;
  if (profile->limitation == Limitation::Moves) return session.movesCount;
  if (profile->limitation == Limitation::Time) return int(std::ceil(session.timeLeft / kSecondsPerBomb));
  return 0;
}

}  // namespace

std::vector<Chip*> SessionAssistant::FindPowerups() {
  std::vector<Chip*> chips;
  for (IBomb* bomb : World::current().FindObjectsOfType<IBomb>())
    if (Chip* c = bomb->chip.get()) chips.push_back(c);
  return chips;
}

Routine SessionAssistant::CollapseAllPowerups() {
  while (true) {
    co_await Utils::WaitFor([this] { return CanIWait(); }, 0.5f);
    std::vector<Chip*> bombs = FindPowerups();
    std::erase_if(bombs, [](const Chip* c) { return c->destroying; });
    if (bombs.empty()) break;
    EventCounter();
    bombs[size_t(Random::Range(0, int(bombs.size())))]->DestroyChip();
  }
  co_await Utils::WaitFor([this] { return CanIWait(); }, 0.5f);
}

Routine SessionAssistant::BurnLastMovesToPowerups() {
  co_await CollapseAllPowerups();
  int n = BombsToBurn(*this);
  while (n > 0) {
    for (int k = std::min(n, kBatch); k > 0; --k) {
      --n;
      --movesCount;
      timeLeft = std::max(timeLeft - kSecondsPerBomb, 0.0f);
      const bool cross = Random::Range(0, 2) == 1;
      // Chips of a match in progress cannot take a bomb; once the field is calm no match is in progress,
      // so a field without a free ordinary chip then simply gets no bomb for this move.
      co_await WaitUntil{[this] { return FreeOrdinaryChip() || CanIWait(); }};
      if (FieldAssistant* field = FieldAssistant::main()) field->AddPowerup(cross ? "CrossBomb" : "SimpleBomb");
      co_await WaitForSeconds{0.1f};
    }
    co_await Utils::WaitFor([this] { return CanIWait(); }, 0.5f);
    co_await CollapseAllPowerups();
  }
}
