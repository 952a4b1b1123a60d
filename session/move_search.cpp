// The move search: every swap that would make a group or set off a bomb pair, and the hint built on it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/field.hpp"
#include "board/field_assistant.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/scene_object.hpp"
#include "platform/wait_for.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"

namespace {

constexpr int kWeed = 4;

// Weed and branch codes stay in the grid after the obstacle is gone, so for them the slot is asked.
bool Blocked(const Field& field, int x, int y) {
  const int code = field.blocks(x, y);
  if (code < 1) return false;
  if (code < kWeed) return true;
  Slot* slot = Slot::GetSlot(x, y);
  return slot != nullptr && slot->GetBlock() != nullptr;
}

// What the cell's chip would make where it stands: its line, or its square when that is worth more.
struct CellLook {
  std::string type = "SimpleChip";
  std::optional<SessionAssistant::Solution> best;
};

CellLook Look(int x, int y) {
  CellLook look;
  Slot* slot = Slot::GetSlot(x, y);
  if (slot == nullptr) return look;
  if (Chip* c = slot->GetChip()) look.type = c->chipType;
  SlotForChip* holder = slot->slotForChip.get();
  if (holder == nullptr) return look;
  look.best = holder->MatchAnaliz();
  std::optional<SessionAssistant::Solution> square = holder->MatchSquareAnaliz();
  if (square && (!look.best || square->potential > look.best->potential)) look.best = std::move(square);
  return look;
}

// The silent exchange keeps the chips where they are drawn, so a chip that goes to another holder and
// back comes home a rounding error away from its rest and would start to travel. This puts it back.
class Resting {
 public:
  Resting(int x, int y) {
    Slot* slot = Slot::GetSlot(x, y);
    chip_ = slot ? slot->GetChip() : nullptr;
    if (chip_ != nullptr) local_ = chip_->sceneObject()->localPosition();
  }
  void Restore() const {
    if (chip_ != nullptr) chip_->sceneObject()->set_localPosition(local_);
  }

 private:
  Chip* chip_ = nullptr;
  Vec2 local_;
};

bool Examined(const Field& field, int fromX, int fromY, int toX, int toY, bool wall) {
  return field.slots(fromX, fromY) && field.slots(toX, toY) && !Blocked(field, fromX, fromY) &&
         !Blocked(field, toX, toY) && field.chips(fromX, fromY) != field.chips(toX, toY) && !wall;
}

}  // namespace

std::vector<SessionAssistant::Move> SessionAssistant::FindMoves() {
  std::vector<Move> moves;
  FieldAssistant* builder = FieldAssistant::main();
  if (builder == nullptr || !builder->sceneObject()->activeInHierarchy() || !builder->field || !LevelProfile::main())
    return moves;
  const Field& field = *builder->field;
  // The grids' own size: a level profile made in code may not say the field's size.
  const int width = field.slots.width();
  const int height = field.slots.height();

  auto examine = [&moves](int fromX, int fromY, int toX, int toY) {
    Move move{fromX, fromY, toX, toY, std::nullopt, 0};
    const Resting first(fromX, fromY);
    const Resting second(toX, toY);
    AnalizSwap(move);
    CellLook from = Look(fromX, fromY);
    CellLook to = Look(toX, toY);
    AnalizSwap(move);
    first.Restore();
    second.Restore();
    if (from.best) move.potencial += from.best->potential;
    if (to.best) move.potencial += to.best->potential;
    if (from.best && (!to.best || from.best->potential >= to.best->potential))
      move.solution = std::move(from.best);
    else
      move.solution = std::move(to.best);
    if (Mix::ContainsThisMix(from.type, to.type)) move.potencial += 100;
    // Two special pieces side by side always do something when swapped.
    if (move.potencial > 0 || (from.type != "SimpleChip" && to.type != "SimpleChip")) moves.push_back(std::move(move));
  };

  for (int x = 0; x + 1 < width; ++x)
    for (int y = 0; y < height; ++y)
      if (Examined(field, x, y, x + 1, y, field.wallsV(x, y))) examine(x, y, x + 1, y);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y + 1 < height; ++y)
      if (Examined(field, x, y, x, y + 1, field.wallsH(x, y))) examine(x, y, x, y + 1);
  return moves;
}

void SessionAssistant::ShowHint() {
  if (!isPlaying) return;
  std::vector<Move> moves = FindMoves();
  if (moves.empty()) return;
  // Any move, not the best one: the hint helps without playing the level for the player.
  const Move& move = moves[size_t(Random::Range(0, int(moves.size())))];
  if (!move.solution) return;
  for (const Ref<Chip>& c : move.solution->chips)
    if (c) c->Flashing(eventCount);
}

Routine SessionAssistant::ShowingHintRoutine() {
  int shown = 0;
  co_await WaitForSeconds{1};
  if (reachedTheTarget) co_return;
  while (true) {
    if (!isPlaying) {
      co_await NextFrame{};
      continue;
    }
    co_await Utils::WaitFor([this] { return CanIWait(); }, 5);
    // The goal may have been met during the calm spell; a won level shows no hint.
    if (shown < eventCount && !reachedTheTarget) {
      shown = eventCount;
      ShowHint();
    }
    if (reachedTheTarget) co_return;
  }
}
