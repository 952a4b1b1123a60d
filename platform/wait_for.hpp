// Waiting until a condition has held for a while, the way the session rules wait for a calm field.
#pragma once

#include <functional>

#include "platform/routine.hpp"

namespace Utils {

// Ends once `condition` has been true on consecutive frames for more than `delay` seconds of game
// time. Each frame: if the timer already exceeds `delay` it ends; otherwise the timer grows by the
// frame's delta while the condition holds and drops to 0 when it does not. Lasts at least one frame.
Routine WaitFor(std::function<bool()> condition, float delay);

}  // namespace Utils
