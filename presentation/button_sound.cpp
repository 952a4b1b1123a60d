// The click handler goes away with this behaviour.
#include "presentation/button_sound.hpp"

#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "presentation/audio_assistant.hpp"

void ButtonSound::Start() {
  if (Button* button = sceneObject()->GetBehaviour<Button>())
    button->onClick.AddListener([] { AudioAssistant::Shot("UIButton"); }, this);
}
