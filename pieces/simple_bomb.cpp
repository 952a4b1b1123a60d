// The simple bomb's blast, its danger list and the simple + simple mix.
#include "pieces/simple_bomb.hpp"

#include <algorithm>
#include <cstdlib>

#include "board/field_assistant.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "presentation/audio_assistant.hpp"

// Blasts the cells around the bomb, or a wider diamond when two simple bombs are mixed. Blast
// handles the single bomb and passes each adjacent cell to NeighborMustDie; SimpleMixRoutine
// passes each cell of the diamond to Crush. Both routines remember the bomb's cell early, lower
// the matching flag after the blast and let the animation finish before the piece goes.
// GetDangeredChips predicts the single blast without changing the field.
SimpleBomb::SimpleBomb() {
  OnMessage("DestroyChipFunction", &SimpleBomb::DestroyChipFunction);
  OnMessage("SimpleMix", &SimpleBomb::SimpleMix);
}

void SimpleBomb::Awake() {
  IBomb::Awake();
  if (Chip* c = chip.get()) c->chipType = "SimpleBomb";
  AudioAssistant::Shot("CreateBomb");
}

void SimpleBomb::DestroyChipFunction() { StartRoutine(Blast()); }

Routine SimpleBomb::Blast() {
  // Refusal comes before matching is raised, so leaving here has no flag to lower.
  if (RefuseInEventOfBirth()) co_return;
  set_matching(true);
  co_await WaitForSeconds{0.1f};
  if (Animation* a = anim.get()) a->Play("SimpleBump");
  AudioAssistant::Shot("BombCrush");
  int sx = 0;
  int sy = 0;
  // The cell is read while the chip still has its slot, since ParentRemove follows. Without a cell
  // the blast is skipped, though the flag and the object are still cleaned up.
  const bool placed = HolderCell(sx, sy);
  if (Chip* c = chip.get()) c->ParentRemove();
  co_await WaitForSeconds{0.05f};
  if (placed) {
    if (FieldAssistant* field = FieldAssistant::main()) field->JellyCrush(sx, sy);
    for (Side side : Utils::allSides) NeighborMustDie(sx + Utils::SideOffsetX(side), sy + Utils::SideOffsetY(side));
    Explode(sceneObject()->position(), 5, 10);
  }
  co_await WaitForSeconds{0.1f};
  set_matching(false);
  co_await WaitForAnimation();
  sceneObject()->Destroy();
}

void SimpleBomb::NeighborMustDie(int x, int y) {
  if (Slot::GetSlot(x, y) == nullptr) return;
  CrushChipIn(x, y);
  if (FieldAssistant* field = FieldAssistant::main()) {
    field->BlockCrush(x, y, false, false);
    field->JellyCrush(x, y);
  }
}

void SimpleBomb::Crush(int x, int y) {
  if (FieldAssistant* field = FieldAssistant::main()) {
    field->BlockCrush(x, y, false, true);
    field->JellyCrush(x, y);
  }
  CrushChipIn(x, y);
}

std::vector<Chip*>& SimpleBomb::GetDangeredChips(std::vector<Chip*>& stack) {
  Chip* self = chip.get();
  if (self == nullptr || std::find(stack.begin(), stack.end(), self) != stack.end()) return stack;
  // The list doubles as the record of visited pieces. Adding itself before asking the neighbours
  // stops two adjacent bombs from calling each other forever.
  stack.push_back(self);
  SlotForChip* holder = self->parentSlot.get();
  if (holder == nullptr) return stack;
  for (Side side : Utils::allSides)
    if (Slot* near = (*holder)[side])
      if (Chip* c = near->GetChip()) c->GetDangeredChips(stack);
  return stack;
}

void SimpleBomb::SimpleMix(Chip* /*secondary*/) { StartRoutine(SimpleMixRoutine()); }

Routine SimpleBomb::SimpleMixRoutine() {
  Chip* c = chip.get();
  if (c == nullptr) co_return;
  OpenMix("SimpleMixEffect");
  AudioAssistant::Shot("BombCrush");
  CountEvent();
  c->Minimize();
  int sx = 0;
  int sy = 0;
  const bool placed = HolderCell(sx, sy);
  CountEvent();
  if (placed) {
    const int w = FieldAssistant::main() ? FieldAssistant::main()->width() : 0;
    const int h = FieldAssistant::main() ? FieldAssistant::main()->height() : 0;
    // Steps across and up may total at most 3. From (4, 4), cell (6, 5) is hit with 2 + 1 = 3,
    // while (6, 6) is spared with 4. Without a field both sizes are 0 and nothing is crushed.
    for (int i = 0; i < w; ++i)
      for (int j = 0; j < h; ++j)
        if (std::abs(sx - i) + std::abs(sy - j) <= 3) Crush(i, j);
  }
  Explode(sceneObject()->position(), 5, 30);
  co_await WaitForSeconds{0.6f};
  set_matching(false);
  co_await WaitForAnimation();
  if (FieldAssistant* field = FieldAssistant::main(); field && placed) field->BlockCrush(sx, sy, false, false);
  // The chip is fetched again because it may have gone during the waits; the pointer taken at the
  // start is not used after them.
  if (Chip* own = chip.get()) own->HideChip(false);
}
