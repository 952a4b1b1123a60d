// Start-up cost of the synthesised audio: each effect variant, all effects together, and each music track,
// in time and in memory: the heap a render holds at its busiest, and what it keeps.
#include "content/sound_bank.hpp"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
// Live heap bytes of this process, and the most since the last Reset; this bench runs one thread.
struct Heap {
  static inline std::size_t live = 0;
  static inline std::size_t peak = 0;
  static void Reset() { peak = live; }
};

void* Allocate(std::size_t n) {
  void* p = std::malloc(std::max<std::size_t>(n, 1));
  if (p == nullptr) throw std::bad_alloc();
  Heap::live += malloc_usable_size(p);
  Heap::peak = std::max(Heap::peak, Heap::live);
  return p;
}

void Free(void* p) {
  if (p == nullptr) return;
  Heap::live -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// Heap held at the busiest moment of `render` beyond what was live before it, and the bytes of the samples
// it returns, in MiB.
template <class Render>
void CountMemory(benchmark::State& state, Render render) {
  const std::size_t before = Heap::live;
  Heap::Reset();
  const std::vector<PcmBuffer> kept = render();
  state.counters["peak_MiB"] = double(Heap::peak - before) / kMiB;
  double bytes = 0;
  for (const PcmBuffer& pcm : kept) bytes += double(pcm.samples.size() * sizeof(pcm.samples[0]));
  state.counters["kept_MiB"] = bytes / kMiB;
}

std::vector<PcmBuffer> AllSounds() {
  std::vector<PcmBuffer> all;
  for (const SoundSpec& sound : SoundCatalog()) {
    for (int v = 0; v < sound.variants; ++v) all.push_back(RenderSound(sound.name, v));
  }
  return all;
}

void BM_Sound(benchmark::State& state, const std::string& name, int variant) {
  for (auto _ : state) {
    PcmBuffer pcm = RenderSound(name, variant);
    benchmark::DoNotOptimize(pcm.samples.data());
  }
  CountMemory(state, [&] { return std::vector{RenderSound(name, variant)}; });
}

void BM_AllSounds(benchmark::State& state) {
  double seconds = 0.0;
  for (auto _ : state) {
    seconds = 0.0;
    for (const SoundSpec& sound : SoundCatalog()) {
      for (int v = 0; v < sound.variants; ++v) {
        PcmBuffer pcm = RenderSound(sound.name, v);
        seconds += pcm.seconds();
        benchmark::DoNotOptimize(pcm.samples.data());
      }
    }
  }
  state.counters["audio_s"] = seconds;
  CountMemory(state, AllSounds);
}

void BM_Music(benchmark::State& state, const std::string& name) {
  for (auto _ : state) {
    PcmBuffer pcm = RenderMusic(name);
    benchmark::DoNotOptimize(pcm.samples.data());
  }
  CountMemory(state, [&] { return std::vector{RenderMusic(name)}; });
}

// The catalogue is only known at run time, so the per-sound cases are registered from it.
const bool kRegistered = [] {
  for (const SoundSpec& sound : SoundCatalog()) {
    for (int v = 0; v < sound.variants; ++v) {
      benchmark::RegisterBenchmark(("Sound/" + sound.name + "_" + std::to_string(v)).c_str(), BM_Sound, sound.name, v)
          ->Unit(benchmark::kMicrosecond);
    }
  }
  benchmark::RegisterBenchmark("Sound/All", BM_AllSounds)->Unit(benchmark::kMillisecond);
  for (const std::string& track : MusicTracks()) {
    benchmark::RegisterBenchmark(("Music/" + track).c_str(), BM_Music, track)->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
