// The icon reads the player's mute flag; controls call UpdateIcon after toggling it.
#include "presentation/mute_icon.hpp"

#include "platform/scene_object.hpp"
#include "presentation/audio_assistant.hpp"

void MuteIcon::UpdateIcon() {
  if (!image) image = sceneObject()->GetBehaviour<UIImage>();
  if (!image) return;
  AudioAssistant* audio = AudioAssistant::main();
  image->sprite = audio != nullptr && audio->mute ? off : on;
}
