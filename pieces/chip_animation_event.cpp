// Clip events of piece templates.
#include "pieces/chip_animation_event.hpp"

#include "platform/animation.hpp"
#include "platform/scene_object.hpp"

// Registers two messages by name, so that an animation clip can move the same object's player on
// to another clip or remove the object altogether.
ChipAnimationEvent::ChipAnimationEvent() {
  OnMessage("PlayAnimation", &ChipAnimationEvent::PlayAnimation);
  OnMessage("DestroySelf", &ChipAnimationEvent::DestroySelf);
}

void ChipAnimationEvent::PlayAnimation(std::string name) {
  if (Animation* a = sceneObject()->GetBehaviour<Animation>()) a->CrossFade(name, 0.2f);
}

void ChipAnimationEvent::DestroySelf() { sceneObject()->Destroy(); }
