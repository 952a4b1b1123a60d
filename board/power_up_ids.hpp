// The bomb kinds a level may place at the start, keyed by the number level files use for them.
#pragma once

#include <array>
#include <cstdint>

struct PowerUpKind {
  int32_t levelEditorID;        // the value of the level's power-up layer
  const char* name;             // the kind's name in the session's power-up registry
  const char* levelEditorName;  // how level authors call it
};

// One table for the level checker and the session's registry, so the two cannot drift apart.
namespace PowerUpIds {

inline constexpr std::array<PowerUpKind, 6> all{{
    {1, "SimpleBomb", "Bomb"},
    {2, "CrossBomb", "Cross bomb"},
    {3, "ColorBomb", "Color bomb"},
    {4, "RainbowHeart", "Rainbow heart"},
    {5, "Ladybird", "Ladybird"},
    {6, "UltraColorBomb", "Ultra color bomb"},
}};

// The kind placed by `levelEditorID`, or nullptr when no kind has that number.
const PowerUpKind* Find(int levelEditorID);

}  // namespace PowerUpIds
