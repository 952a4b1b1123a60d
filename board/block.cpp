// Blocks lose a layer per hit, write what is left into the field grid and break with the last one.
#include "board/block.hpp"

#include "board/field_assistant.hpp"
#include "board/slot.hpp"
#include "board/slot_gravity.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "presentation/audio_assistant.hpp"

// The slot loses its gravity while the block stands; BlockCrush gives it back with the last layer.
void Block::Initialize() {
  if (Slot* s = slot.get()) s->gravity = false;
  sr = sceneObject()->GetBehaviour<SpriteRenderer>();
  anim = sceneObject()->GetBehaviour<Animation>();
  eventCountBorn = CurrentEvent();
  ShowLayers();
}

// Level 1 shows the first sprite and level 3 the third; a level outside the list leaves the sprite
// as it was.
void Block::ShowLayers() {
  if (SpriteRenderer* r = sr.get(); r && level >= 1 && size_t(level) <= sprites.size())
    r->sprite = sprites[size_t(level - 1)];
}

void Block::BlockCrush(bool force) {
  if (IgnoresHit(eventCountBorn, destroying, force)) return;
  eventCountBorn = CurrentEvent();
  level -= 1;
  Slot* s = slot.get();
  FieldAssistant* fields = FieldAssistant::main();
  if (s && fields && fields->field && fields->field->blocks.Contains(s->x, s->y))
    fields->field->blocks(s->x, s->y) = level;
  if (level <= 0) {
    if (s) {
      s->gravity = true;
      s->SetScore(1);
      s->SetBlock(nullptr);
    }
    SlotGravity::Reshading();
    StartRoutine(RemovalRoutine());
    // The last layer skips the hit animation and sound below, as RemovalRoutine plays its own.
    return;
  }
  if (anim) anim->Play("BlockCrush");
  AudioAssistant::Shot("BlockHit");
  ShowLayers();
}

Routine Block::RemovalRoutine() {
  // BlockCrush passes this flag to IgnoresHit, as the object still exists while its last animation
  // plays. Without an animation the wait ends at once.
  destroying = true;
  ShowEffect(crush_effect);
  if (anim) anim->Play("BlockDestroy");
  AudioAssistant::Shot("BlockCrush");
  while (anim && anim->IsPlaying("BlockDestroy")) co_await NextFrame{};
  sceneObject()->Destroy();
}
