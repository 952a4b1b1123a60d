// The services' settings: ad unit identifiers, the player's choice on interstitials, the house
// advertisements' fill and the store-page address, read from the settings store with shipped defaults.
#pragma once

#include <string>

namespace ServiceSettings {
enum class AdUnit { Interstitial1, Interstitial2, OutOfLives, OutOfMoves, OutOfTime };

// The settings-store key of a unit's identifier ("AdUnitInterstitial1", ... "AdUnitOutOfTime").
const char* UnitKey(AdUnit unit);
// The identifier the advertising service knows the unit by; the deployment may set its own.
std::string UnitId(AdUnit unit);

// "Interstitials": 0 once the player has switched the advertisements between levels off.
bool InterstitialsOn();
void SetInterstitialsOn(bool on);

// "HouseAdsFail": 1 makes every house advertisement fail to load, so that the game can be tried
// without any advertisement to offer.
bool HouseAdsFail();

// "StoreAddress": the game's page in the application store; empty opens nothing.
std::string StoreAddress();
}  // namespace ServiceSettings
