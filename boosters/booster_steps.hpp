// The steps every booster shares: waiting for a calm field, reading presses on the field, counting and
// spending items, opening the shop for one booster and making bombs only of kinds the game has.
#pragma once

#include <cstdint>
#include <string>

#include "platform/routine.hpp"

class Slot;
class UIText;

namespace BoosterSteps {

// Ends once the field has been calm without a break for more than `delay` seconds of game time.
Routine WaitForCalm(float delay);

// Whether the player pressed this frame: the primary mouse button went down, or the first touch ended.
bool Pressed();
// The slot under a press, none when the press is off the field or on the interface above it.
Slot* PressedSlot();

// The player's count of `itemId`, 0 without a profile.
int32_t Count(const std::string& itemId);
// Shows the count of `itemId` on a button's badge, or "+" (buy more) when there is none.
void ShowCount(UIText* badge, const std::string& itemId);
// Takes one `itemId` from the profile and shows the new counts on the booster buttons.
void Spend(const std::string& itemId);
// Opens "Store" with `itemId` as the booster selected there.
void OpenStoreFor(const std::string& itemId);
void ShowPage(const std::string& page);

// Whether the session has the bomb kind `powerup`, so that a chip turned into one is not lost.
bool HasPowerUp(const std::string& powerup);

}  // namespace BoosterSteps
