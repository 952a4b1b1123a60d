// Writes every sound and music track to WAV files, so they can be listened to outside the game.
#pragma once

#include <ostream>
#include <string>

// Writes "<name>_<variant>.wav" for every sound variant and "music_<name>.wav" for every track into
// `folder`, creating it when missing; one line per file goes to `log`. Returns 0 when every file was
// written, 1 otherwise.
int RenderSoundTest(const std::string& folder, std::ostream& log);
