// Start-up cost of the synthesised audio: each effect variant, all effects together, and each music track.
#include "content/sound_bank.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_Sound(benchmark::State& state, const std::string& name, int variant) {
  for (auto _ : state) {
    PcmBuffer pcm = RenderSound(name, variant);
    benchmark::DoNotOptimize(pcm.samples.data());
  }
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
}

void BM_Music(benchmark::State& state, const std::string& name) {
  for (auto _ : state) {
    PcmBuffer pcm = RenderMusic(name);
    benchmark::DoNotOptimize(pcm.samples.data());
  }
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
