// The game's one seedable source of random numbers (xoshiro256**), the same on every machine.
#pragma once

#include <cstdint>

class RandomSource {
 public:
  explicit RandomSource(uint64_t seed = 1) { InitState(seed); }
  void InitState(uint64_t seed);
  uint64_t NextBits();
  // Uniform integer in [min, max); min when the range is empty.
  int Range(int min, int max);
  // Uniform float in [0, 1], both ends included.
  float value();
  // Uniform float in [min, max].
  float Range(float min, float max) { return min + (max - min) * value(); }

 private:
  uint64_t s_[4];
};
