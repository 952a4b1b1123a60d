// Content templates of the colour bombs, the ladybirds, the rainbow heart and the lightning they draw.
#pragma once

#include <memory>
#include <vector>

#include "presentation/content_assistant.hpp"

class AnimationClip;

// "ColorBomb" + colour name and "Ladybird" + colour name for each colour, "UltraColorBomb", "RainbowHeart"
// and "Lightning". `hint` makes the clip "Flashing" a piece shows as a hint.
std::vector<ContentAssistantItem> ColourBombTemplates(std::shared_ptr<AnimationClip> (*hint)());
