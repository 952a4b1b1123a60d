// Writes rendered audio as a 16-bit PCM RIFF file, for listening to and inspecting what the synthesiser makes.
#pragma once

#include <string>

#include "platform/pcm_buffer.hpp"

// False when the file cannot be written or the buffer describes no valid format (no channels, no rate).
bool WriteWav(const std::string& path, const PcmBuffer& pcm);
