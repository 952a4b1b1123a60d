// Small deterministic synthesiser the game's effects and music are rendered with, so no recorded audio ships.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pcm_buffer.hpp"

namespace synth {

constexpr int kSampleRate = 44100;

// Equal-tempered pitch of a MIDI note number (69 is A4 at 440 Hz; fractions bend between notes).
double NoteHz(double midi);

// Seeded xorshift noise: every render owns its generator, so the same seed always gives the same sound.
class Noise {
 public:
  explicit Noise(uint32_t seed);
  uint32_t NextU32();
  float Bipolar();  // uniform in [-1, 1)
  float Unit();     // uniform in [0, 1)
  float Range(float low, float high) { return low + (high - low) * Unit(); }

 private:
  uint32_t state_;
};

// Sine by table lookup, `phase` in cycles (any value; only the fraction counts).
float Sine(double phase);

enum class Wave { Sine, Triangle, SoftSquare };

// One sample of `wave` at `phase` cycles; the soft square has only three odd partials, so it stays round.
float Oscillate(Wave wave, double phase);

// Attack, decay, sustain, release; the decay falls exponentially (the time is its -60 dB point).
struct Adsr {
  float attack = 0.005f;
  float decay = 0.2f;
  float sustain = 0.0f;
  float release = 0.05f;

  // Level at `t` seconds for a note whose gate stays open `gate` seconds.
  float Level(float t, float gate) const;
};

// Topology-preserving state-variable filter: low, band and high pass from one stable, sweepable core.
class StateVariableFilter {
 public:
  struct Out {
    float low;
    float band;
    float high;
  };
  void Set(float hz, float q);
  Out Process(float x);

 private:
  float g_ = 0.1f, k_ = 1.0f, a1_ = 0.0f, a2_ = 0.0f, a3_ = 0.0f;
  float ic1_ = 0.0f, ic2_ = 0.0f;
};

// One-pole low pass; its high-pass output is the input minus the low pass.
class OnePole {
 public:
  void Set(float hz);
  float LowPass(float x) {
    z_ += a_ * (x - z_);
    return z_;
  }
  float HighPass(float x) { return x - LowPass(x); }

 private:
  float a_ = 1.0f;
  float z_ = 0.0f;
};

// A partial of a struck bar or bell: frequency ratio to the fundamental, level, and -60 dB decay in seconds.
struct Mode {
  float ratio;
  float amp;
  float decay;
};

namespace modes {
const std::vector<Mode>& Marimba();
const std::vector<Mode>& Wood();
const std::vector<Mode>& Glass();
const std::vector<Mode>& Bell();
}  // namespace modes

// A sine that may glide to another pitch, wobble (vibrato) and pass a gentle low pass.
struct ToneVoice {
  Wave wave = Wave::Sine;
  double hz = 440.0;
  double endHz = 0.0;  // 0 keeps the pitch
  float glide = 0.1f;  // seconds to reach endHz (exponential in pitch)
  float vibratoHz = 0.0f;
  float vibratoSemitones = 0.0f;
  float gate = 0.1f;
  Adsr env;
  float lowPassHz = 0.0f;  // 0 leaves the tone unfiltered
};

// A struck resonator: decaying sines at the mode ratios, with a short noise click for the mallet.
struct ModalVoice {
  double hz = 440.0;
  const std::vector<Mode>* modes = nullptr;
  float length = 0.5f;
  float attack = 0.002f;  // a softer mallet takes longer
  float click = 0.0f;     // level of the mallet noise
  float clickHz = 3000.0f;
  float decayScale = 1.0f;  // stretches or shortens every mode's ring
};

// Karplus-Strong string: a noise burst circulating in a tuned, damped delay line.
struct PluckVoice {
  double hz = 220.0;
  float length = 1.0f;
  float decay = 1.5f;         // seconds for the fundamental to fall 60 dB
  float brightness = 0.5f;    // 0 is a thumb, 1 a pick
  float pickPosition = 0.2f;  // fraction of the string; notches the partials a real pluck would not excite
};

enum class FilterKind { LowPass, BandPass, HighPass };

// Filtered noise with an envelope and a sweeping filter: swishes, puffs, booms.
struct NoiseVoice {
  float gate = 0.05f;
  Adsr env;
  FilterKind filter = FilterKind::BandPass;
  float startHz = 2000.0f;
  float endHz = 2000.0f;
  float q = 1.0f;
};

// Many tiny noise grains through resonant band passes: the crunch of something brittle breaking.
struct CrunchVoice {
  float length = 0.2f;
  int grains = 20;
  float spread = 0.1f;  // seconds over which the grains fall (more at the start)
  float lowHz = 800.0f;
  float highHz = 4000.0f;
  float q = 4.0f;
  float grainLength = 0.012f;
};

// Two-operator FM: bright at the strike, mellowing as the index decays.
struct FmVoice {
  double hz = 440.0;
  float ratio = 2.0f;
  float index = 2.0f;
  float indexDecay = 0.3f;  // seconds for the index to fall 60 dB
  float gate = 0.2f;
  Adsr env;
};

// Soft pad: two detuned triangles and a sine under them, low-passed, slow in and out.
struct PadVoice {
  double hz = 220.0;
  float gate = 2.0f;
  float attack = 0.5f;
  float release = 1.0f;
  float detuneCents = 7.0f;
  float lowPassHz = 1500.0f;
};

std::vector<float> Render(const ToneVoice& voice);
std::vector<float> Render(const ModalVoice& voice, Noise& noise);
std::vector<float> Render(const PluckVoice& voice, Noise& noise);
std::vector<float> Render(const NoiseVoice& voice, Noise& noise);
std::vector<float> Render(const CrunchVoice& voice, Noise& noise);
std::vector<float> Render(const FmVoice& voice);
std::vector<float> Render(const PadVoice& voice);

// Stereo float bus that voices are mixed into before the effects and the conversion to 16 bits.
class StereoMix {
 public:
  explicit StereoMix(double seconds);

  int frames() const { return static_cast<int>(left_.size()); }
  std::vector<float>& left() { return left_; }
  std::vector<float>& right() { return right_; }
  const std::vector<float>& left() const { return left_; }
  const std::vector<float>& right() const { return right_; }

  // Adds a mono voice starting `at` seconds, equal-power panned (-1 left, 0 centre, 1 right); whatever
  // would fall past the end is dropped.
  void Add(const std::vector<float>& voice, double at, float gain, float pan = 0.0f);
  // Gentle one-pole low pass over both sides: takes the edge off the top octave.
  void LowPass(float hz);
  // One-pole high pass over both sides: drops the offset a falling thump leaves behind.
  void HighPass(float hz);
  // Fades the last `seconds` linearly to silence, so a cut tail ends without a click.
  void FadeOut(double seconds);
  // Folds everything after `loopFrames` back onto the start and keeps `loopFrames`: played in a loop, the
  // tails of the last notes then ring on into the first ones exactly as they would in one long take.
  void FoldTail(int loopFrames);
  float Peak() const;
  // Loudest root-mean-square level over any `window` seconds, both sides together: closer to how loud a
  // short sound seems than its peak, which a single click can set.
  float Loudness(double window) const;
  // Scales so the loudest sample lands at `peak` of full scale (a silent mix stays silent). The mix is
  // used up: the samples are converted in its own memory, which never holds both in full at once.
  PcmBuffer TakePcm(float peak);

 private:
  std::vector<float> left_;
  std::vector<float> right_;
};

// Freeverb-style room: eight damped combs and four all-passes per side, the right side slightly longer.
class Reverb {
 public:
  Reverb(float roomSize, float damping);
  // Adds the reverberated signal at `wet` on top of the dry one.
  void Apply(StereoMix& mix, float wet);

 private:
  struct Comb {
    std::vector<float> line;
    int pos = 0;
    float store = 0.0f;
  };
  struct AllPass {
    std::vector<float> line;
    int pos = 0;
  };
  // Runs one side's combs and all-passes over `n` frames of `in` and adds the result at `wet` to `out`.
  void ApplyBlock(const float* in, float* acc, int n, int side, float wet, float* out);
  float feedback_;
  float damping_;
  Comb combs_[2][8];
  AllPass allPasses_[2][4];
};

// Ping-pong echo with a darkening feedback path.
void Echo(StereoMix& mix, float delaySeconds, float feedback, float wet);

}  // namespace synth
