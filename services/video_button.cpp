// Greys the video button out while its video is still loading or failed to load.
#include "services/video_button.hpp"

#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"

void VideoButton::Update() {
  if (auto* button = sceneObject()->GetBehaviour<Button>()) button->interactable = ready && ready();
}
