// Stones: crack, score, leave crumbs and go.
#include "pieces/stone_chip.hpp"

#include "pieces/chip.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/content_assistant.hpp"

StoneChip::StoneChip() { OnMessage("DestroyChipFunction", &StoneChip::DestroyChipFunction); }

void StoneChip::Awake() {
  ChipTypeBehaviour::Awake();
  // Stones pass every rule written for ordinary chips; only this behaviour tells them apart.
  if (Chip* c = chip.get()) c->chipType = "SimpleChip";
}

void StoneChip::DestroyChipFunction() { StartRoutine(DestroyChipRoutine()); }

Routine StoneChip::DestroyChipRoutine() {
  set_matching(true);
  AudioAssistant::Shot("StoneCrush");
  if (Chip* c = chip.get(); c && c->anim) c->anim->Play("Minimizing");
  co_await WaitForSeconds{0.1f};
  set_matching(false);
  if (Chip* c = chip.get()) {
    c->SetScore(1);
    c->ParentRemove();
  }
  if (ContentAssistant* content = ContentAssistant::main()) content->GetItem("StoneCrush", sceneObject()->position());
  co_await WaitWhile{[this] { return chip && chip->anim && chip->anim->isPlaying(); }};
  sceneObject()->Destroy();
}
