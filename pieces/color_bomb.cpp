// The colour bomb's strike, its danger list and the colour mix.
#include "pieces/color_bomb.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "board/field_assistant.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "pieces/lightning.hpp"
#include "pieces/simple_chip.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"

// Two messages start two routines on the bomb. The strike sends a lightning to each chip that
// shares the bomb's id, then scans the field afresh and destroys what it finds cell by cell. The
// mix draws one simple chip per id, puts the partner's kind in its place and, unless that kind is
// ultra, destroys the new pieces in turn. Both keep the matching flag raised until their blasts
// are over and lower it before the closing animation ends. Since other routines run during every
// wait, pieces and slots are held by reference and tested again.
ColorBomb::ColorBomb() {
  OnMessage("DestroyChipFunction", &ColorBomb::DestroyChipFunction);
  OnMessage("ColorMix", &ColorBomb::ColorMix);
}

void ColorBomb::Awake() {
  // Must come first: it fills `chip` and `anim`, and the next line needs `chip`.
  IBomb::Awake();
  if (Chip* c = chip.get()) c->chipType = "ColorBomb";
  AudioAssistant::Shot("CreateColorBomb");
}

int ColorBomb::FieldWidth() { return FieldAssistant::main() ? FieldAssistant::main()->width() : 0; }
int ColorBomb::FieldHeight() { return FieldAssistant::main() ? FieldAssistant::main()->height() : 0; }

Chip* ColorBomb::OfColourAt(int x, int y) const {
  const Chip* self = chip.get();
  Slot* slot = Slot::GetSlot(x, y);
  Chip* c = slot ? slot->GetChip() : nullptr;
  // Without its own chip the bomb has no id to compare, so each cell answers null and the scans
  // find nothing.
  return self && c && c != self && c->id == self->id ? c : nullptr;
}

std::vector<Chip*> ColorBomb::ChipsOfColour(int sx, int sy) const {
  std::vector<Chip*> found;
  const int w = FieldWidth();
  const int h = FieldHeight();
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y)
      if (Chip* c = x != sx || y != sy ? OfColourAt(x, y) : nullptr) found.push_back(c);
  return found;
}

void ColorBomb::DestroyChipFunction() { StartRoutine(Strike()); }

Routine ColorBomb::Strike() {
  // Refusing before the flag is raised leaves the session's counter untouched.
  if (RefuseInEventOfBirth()) co_return;
  set_matching(true);
  if (Animation* a = anim.get()) a->Play("ColorBump");
  AudioAssistant::Shot("ColorBombCrush");
  // HolderCell leaves these alone when there is no holder, and -1 matches no cell, so the scans
  // then skip none.
  int sx = -1;
  int sy = -1;
  if (HolderCell(sx, sy))
    if (FieldAssistant* field = FieldAssistant::main()) field->JellyCrush(sx, sy);
  // Held by reference: the chips may go (another blast) while the lightnings come one by one.
  std::vector<Ref<Chip>> struck;
  for (Chip* c : ChipsOfColour(sx, sy)) struck.emplace_back(c);
  for (const Ref<Chip>& c : struck) {
    // A chip that has gone costs no time; ten that remain take 0.3 seconds.
    if (!c) continue;
    Lightning::CreateLightning(3, sceneObject(), c->sceneObject(), color);
    co_await WaitForSeconds{0.03f};
  }
  co_await WaitForSeconds{0.1f};
  // Scanned again: a chip of the colour that has arrived meanwhile is struck too. Chips are taken one at a
  // time and looked up afresh after every wait, since each wait lets other blasts run.
  const int w = FieldWidth();
  const int h = FieldHeight();
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      Chip* c = x != sx || y != sy ? OfColourAt(x, y) : nullptr;
      if (c == nullptr) continue;
      c->SetScore(0.3f);
      if (FieldAssistant* field = FieldAssistant::main()) {
        field->BlockCrush(x, y, true, false);
        field->JellyCrush(x, y);
      }
      c->DestroyChip();
      // The wait follows a hit only, so empty cells and other colours are passed over within the
      // same frame.
      co_await WaitForSeconds{0.02f};
    }
  co_await WaitForSeconds{0.1f};
  set_matching(false);
  co_await WaitForAnimation();
  // Until here the bomb has kept its cell; the holder must let go of the chip before the object is
  // destroyed.
  if (Chip* c = chip.get()) c->ParentRemove();
  sceneObject()->Destroy();
}

std::vector<Chip*>& ColorBomb::GetDangeredChips(std::vector<Chip*>& stack) {
  Chip* self = chip.get();
  // The stack also marks who was visited. Two colour bombs of one id list each other: the first
  // asks the second, which asks the first again, and this return ends the circle.
  if (self == nullptr || std::find(stack.begin(), stack.end(), self) != stack.end()) return stack;
  stack.push_back(self);
  int sx = -1;
  int sy = -1;
  HolderCell(sx, sy);
  for (Chip* c : ChipsOfColour(sx, sy)) c->GetDangeredChips(stack);
  return stack;
}

void ColorBomb::ColorMix(Chip* secondary) { StartRoutine(ColorMixRoutine(secondary)); }

Routine ColorBomb::ColorMixRoutine(Ref<Chip> secondary) {
  if (!chip) co_return;
  set_matching(true);
  chip->destroyable = false;
  // Copied before the first wait, because the partner may be gone by the time AddPowerup needs the
  // name.
  const std::string kind = secondary ? secondary->chipType : std::string();
  const bool ultra = kind == "UltraColorBomb";

  std::array<std::vector<Chip*>, 6> byColour;
  for (SimpleChip* simple : World::current().FindObjectsOfType<SimpleChip>()) {
    Chip* c = simple->chip.get();
    // The id indexes six lists, hence the range test, and a holder is required because the draw
    // below reads the chip's slot.
    if (c == nullptr || c->destroying || !c->parentSlot || c == secondary.get() || c->id < 0 || c->id >= 6) continue;
    byColour[size_t(c->id)].push_back(c);
  }
  std::vector<Ref<Slot>> targets;
  std::vector<int> colours;
  for (size_t id = 0; id < byColour.size(); ++id)
    if (const std::vector<Chip*>& chips = byColour[id]; !chips.empty()) {
      // Slots are kept rather than chips, since AddPowerup puts another piece there. The two lists
      // run in parallel: with only ids 0 and 4 on the field, colours is {0, 4} and the second
      // target takes colour 4.
      targets.emplace_back(chips[size_t(Random::Range(0, int(chips.size())))]->parentSlot->slot);
      colours.push_back(int(id));
    }

  co_await WaitForSeconds{0.1f};
  AudioAssistant::Shot("ColorBombCrush");
  if (Animation* a = anim.get()) a->Play("ColorBump");
  for (size_t i = 0; i < targets.size(); ++i) {
    Slot* target = targets[i].get();
    FieldAssistant* field = FieldAssistant::main();
    Chip* pu = target && field && !kind.empty() ? field->AddPowerup(target->x, target->y, kind) : nullptr;
    if (pu != nullptr) {
      // Held in place so that the loop below, which searches by slot, still finds it there.
      if (!ultra) pu->can_move = false;
      // In the colour of the chip it replaced, so that every strike reads as that colour's.
      Lightning::CreateLightning(3, sceneObject(), pu->sceneObject(), Chip::colors()[size_t(colours[i])]);
    }
    co_await WaitForSeconds{0.1f};
  }
  co_await WaitForSeconds{0.2f};
  // The new bombs noted the current event as their birth and would refuse to go off in it, so the
  // count has to move on before they are destroyed.
  CountEvent();
  // Bombs of the ultra kind stay on the field; the others go off one by one.
  if (!ultra) {
    for (const Ref<Slot>& target : targets) {
      Chip* c = target ? target->GetChip() : nullptr;
      if (c == nullptr) continue;
      c->DestroyChip();
      co_await WaitForSeconds{0.05f};
    }
  }
  set_matching(false);
  int sx = 0;
  int sy = 0;
  if (HolderCell(sx, sy))
    if (FieldAssistant* field = FieldAssistant::main()) field->JellyCrush(sx, sy);
  co_await WaitForAnimation();
  if (Chip* c = chip.get()) {
    c->ParentRemove();
    c->HideChip(false);
  }
}
