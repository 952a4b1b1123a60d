// Rendered audio held in memory: interleaved signed 16-bit samples, ready for the mixer or a WAV file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PcmBuffer {
  int sampleRate = 44100;
  int channels = 2;
  std::vector<int16_t> samples;  // interleaved: left, right, left, right...

  std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  double seconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};
