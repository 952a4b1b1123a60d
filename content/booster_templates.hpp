// The boosters' figures that play them out on the field, and the start-of-level boosters' controllers.
#pragma once

#include <vector>

#include "presentation/content_assistant.hpp"

class Animation;

// The spoon, the magic finger and the hand: a world object, hidden, whose default clip plays the booster
// out where it is put. The spoon reaches the slot 0.91 s in, the finger touches its chip at 2 s, the
// hand's push starts at 0.5 s.
Animation* MakeSpoon();
Animation* MakeMagicFinger();
Animation* MakeHand();

// "SUBoosterBombs", "SUBoosterRainbow", "SUBoosterLadybird", and "FingerSparkle", the burst of a chip the
// magic finger turns.
std::vector<ContentAssistantItem> BoosterTemplates();
