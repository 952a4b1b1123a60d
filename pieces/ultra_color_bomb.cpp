// The ultra colour bomb's random colour and the ultra strike it shares with its mixes.
#include "pieces/ultra_color_bomb.hpp"

#include <string>
#include <vector>

#include "board/field_assistant.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "pieces/color_bomb.hpp"
#include "pieces/lightning.hpp"
#include "pieces/simple_chip.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"

UltraColorBomb::UltraColorBomb() {
  OnMessage("DestroyChipFunction", &UltraColorBomb::DestroyChipFunction);
  OnMessage("UltraColorMix", &UltraColorBomb::UltraColorMix);
}

void UltraColorBomb::Awake() {
  IBomb::Awake();
  if (Chip* c = chip.get()) c->chipType = "UltraColorBomb";
  AudioAssistant::Shot("CreateColorBomb");
}

void UltraColorBomb::DestroyChipFunction() { StartRoutine(RandomColour()); }

Routine UltraColorBomb::RandomColour() {
  if (RefuseInEventOfBirth()) co_return;
  Chip* self = chip.get();
  if (World::current().FindObjectsOfType<SimpleChip>().empty() || self == nullptr) {
    // Nothing to take a colour from: the bomb stays and may be set off later.
    if (self != nullptr) self->destroying = false;
    co_return;
  }
  self->id = RandomChipColour();
  self->chipType = "SimpleChip";
  // The strike ends by shrinking the bomb away, which a piece already being destroyed would skip; its own
  // strike cannot reach it meanwhile, since the strike makes it indestructible first.
  co_await UltraMixRoutine(self);
}

int UltraColorBomb::RandomChipColour() {
  const std::vector<SimpleChip*> simple = World::current().FindObjectsOfType<SimpleChip>();
  if (simple.empty()) return -1;
  const Chip* pick = simple[size_t(Random::Range(0, int(simple.size())))]->chip.get();
  return pick ? pick->id : -1;
}

void UltraColorBomb::UltraColorMix(Chip* secondary) { StartRoutine(UltraMixRoutine(secondary)); }

Routine UltraColorBomb::UltraMixRoutine(Ref<Chip> secondary) {
  if (!chip) co_return;
  set_matching(true);
  chip->destroyable = false;
  if (Animation* a = anim.get()) a->Play("UltraColorBump");
  AudioAssistant::Shot("ColorBombCrush");
  const std::string kind = secondary ? secondary->chipType : std::string();
  int partnerId = secondary ? secondary->id : -1;
  const bool everything = kind == "UltraColorBomb";
  const bool spreads = !everything && kind != "SimpleChip";
  // A partner without a colour of its own (the rainbow heart) would pick out no chip at all; it spreads
  // over the colour of a random ordinary chip instead.
  if (spreads && (partnerId < 0 || partnerId >= 6)) partnerId = RandomChipColour();
  int sx = -1;
  int sy = -1;
  if (HolderCell(sx, sy))
    if (FieldAssistant* field = FieldAssistant::main()) field->JellyCrush(sx, sy);
  const bool coloured = partnerId >= 0 && partnerId < 6;
  const Color lightning = coloured ? Chip::colors()[size_t(partnerId)] : Color::White();

  std::vector<Ref<Chip>> targets;
  const int w = ColorBomb::FieldWidth();
  const int h = ColorBomb::FieldHeight();
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) {
      if (x == sx && y == sy) continue;
      Slot* s = Slot::GetSlot(x, y);
      Chip* c = s ? s->GetChip() : nullptr;
      if (c == nullptr || c == secondary.get() || c == chip.get() || c->chipType != "SimpleChip") continue;
      if (!everything && c->id != partnerId) continue;
      if (spreads)
        if (FieldAssistant* field = FieldAssistant::main())
          if (Chip* pu = field->AddPowerup(x, y, kind)) pu->can_move = false;
      co_await WaitForSeconds{0.02f};
      s = Slot::GetSlot(x, y);
      if (Chip* struck = s ? s->GetChip() : nullptr) {
        const Color tint = coloured                            ? lightning
                           : struck->id >= 0 && struck->id < 6 ? Chip::colors()[size_t(struck->id)]
                                                               : Color::White();
        Lightning::CreateLightning(3, sceneObject(), struck->sceneObject(), tint);
        targets.emplace_back(struck);
      }
    }
  co_await WaitForSeconds{0.1f};
  CountEvent();
  for (const Ref<Chip>& target : targets) {
    Chip* c = target.get();
    if (c == nullptr || c->destroying) continue;
    SlotForChip* holder = c->parentSlot.get();
    Slot* s = holder ? holder->slot.get() : nullptr;
    c->SetScore(0.3f);
    if (FieldAssistant* field = FieldAssistant::main(); field && s) {
      field->BlockCrush(s->x, s->y, true, false);
      field->JellyCrush(s->x, s->y);
    }
    c->DestroyChip();
    co_await WaitForSeconds{0.02f};
  }
  co_await WaitForSeconds{0.1f};
  if (FieldAssistant* field = FieldAssistant::main(); field && sx >= 0) field->JellyCrush(sx, sy);
  co_await WaitForAnimation();
  set_matching(false);
  if (Chip* c = chip.get()) {
    c->ParentRemove();
    c->destroying = false;
    c->HideChip(false);
  }
}
