// xoshiro256** seeded through splitmix64; integer ranges without modulo bias.
#include "platform/random_source.hpp"

namespace {
// InitState stretches one seed into four state words through SplitMix, and NextBits steps them for
// both Range and value. They share that state, so an added or dropped draw shifts the results that
// follow.
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void RandomSource::InitState(uint64_t seed) {
  for (uint64_t& s : s_) s = SplitMix(seed);
}

uint64_t RandomSource::NextBits() {
  uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

int RandomSource::Range(int min, int max) {
  if (max <= min) return min;
  uint64_t span = uint64_t(int64_t(max) - int64_t(min));
  // The limit is a multiple of span, so remainders come up equally often. In 8 bits with span 10
  // it would be 250, and 250 to 255 would be drawn again.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t x;
  do {
    x = NextBits();
  } while (x >= limit);
  return int(int64_t(min) + int64_t(x % span));
}

float RandomSource::value() {
  constexpr uint64_t kSteps = (1u << 24) - 1;
  return float(NextBits() >> 40) / float(kSteps);
}
