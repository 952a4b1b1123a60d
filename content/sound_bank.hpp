// The game's sound effects and music tracks by name, rendered by the synthesiser when asked.
#pragma once

#include <string>
#include <vector>

#include "platform/pcm_buffer.hpp"

struct SoundSpec {
  std::string name;
  int variants = 1;  // several where a sound repeats often, so repeats do not sound mechanical
};

// Every sound name the game plays, with its number of variants.
const std::vector<SoundSpec>& SoundCatalog();

// The music track names a page can ask for: "Map" is calm, for the level map and menus; "Level" is
// livelier, for play.
const std::vector<std::string>& MusicTracks();

// Variant `variant` (0 to variants - 1) of the sound `name`, stereo at 44100 Hz. Empty for an unknown
// name or a variant out of range, so a typo plays nothing rather than the wrong sound.
PcmBuffer RenderSound(const std::string& name, int variant);

// One loop of the track `name`; played end to start it has no seam. Empty for an unknown name.
PcmBuffer RenderMusic(const std::string& name);
