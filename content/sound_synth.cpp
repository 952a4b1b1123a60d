// Voices, filters and room effects of the synthesiser; inner loops avoid per-sample transcendental calls so
// the whole sound bank renders in a fraction of a second at start-up.
#include "content/sound_synth.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace synth {
namespace {

// Turns voice descriptions into mono float samples, mixes those in stereo and converts the mix to
// 16-bit PCM. A Render overload sizes its buffer from seconds, then runs phases, envelopes and
// filters sample by sample and returns the buffer for StereoMix::Add to place in time and pan.
// Reverb and Echo then work on the mix in place, and TakePcm comes last because it empties the
// mix. Noise is passed by reference, so voices sharing a generator depend on the order in which
// they are rendered. Filters keep their memory between samples, so each signal needs its own.
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kSixtyDb = 6.907755f;  // ln(1000): an amplitude falls 60 dB over exp(-kSixtyDb)
constexpr int kSineTableSize = 4096;

// Taylor series folded into [-pi/2, pi/2]: exact to float precision, and computed by the compiler, so the
// table needs no start-up work and every build holds the same numbers.
constexpr double SeriesSin(double x) {
  while (x > std::numbers::pi) x -= kTwoPi;
  while (x < -std::numbers::pi) x += kTwoPi;
  // Reflection keeps the sine while shrinking the argument: 3pi/4 becomes pi/4. The smaller
  // argument is what lets the few terms below converge.
  if (x > std::numbers::pi / 2) x = std::numbers::pi - x;
  if (x < -std::numbers::pi / 2) x = -std::numbers::pi - x;
  double term = x;
  double sum = x;
  for (int k = 1; k < 12; ++k) {
    // Each term comes from the one before, so no factorial or power is computed: k = 1 turns x
    // into -x^3/6, k = 2 turns that into x^5/120.
    term *= -x * x / ((2.0 * k) * (2.0 * k + 1.0));
    sum += term;
  }
  return sum;
}

// The extra last entry repeats the start of the cycle, so interpolation from entry 4095 has a
// right-hand neighbour to read.
constexpr std::array<float, kSineTableSize + 1> MakeSineTable() {
  std::array<float, kSineTableSize + 1> t{};
  for (int i = 0; i <= kSineTableSize; ++i) t[i] = static_cast<float>(SeriesSin(kTwoPi * i / kSineTableSize));
  return t;
}

constexpr std::array<float, kSineTableSize + 1> kSineTable = MakeSineTable();

// Sine of a phase already in [0, 1): the hot loops keep their phases wrapped, so no floor is needed.
inline float WrappedSine(double phase) {
  // Phase 0.25 gives position 1024, the crest. A phase of exactly 1 would give index 4096 and read
  // entry 4097, past the end, so callers must wrap first.
  const double pos = phase * kSineTableSize;
  const int i = static_cast<int>(pos);
  const auto t = static_cast<float>(pos - i);
  return kSineTable[i] + (kSineTable[i + 1] - kSineTable[i]) * t;
}

// Rounds to the nearest frame, so 0.001 s gives 44; negative times give 0, which keeps the result
// usable as a buffer size.
int FramesFor(double seconds) { return std::max(0, static_cast<int>(std::lround(seconds * kSampleRate))); }

// The ceiling is 19845 Hz, below half the sample rate, where the tangent in
// StateVariableFilter::Set would blow up.
float ClampHz(float hz) { return std::clamp(hz, 10.0f, 0.45f * kSampleRate); }

// A few milliseconds of ramp at each end: voices never start or stop on a step.
void SoftenEdges(std::vector<float>& v, float attackSeconds, float releaseSeconds) {
  // The first and last samples become exactly zero when the ramps have at least one frame. In a
  // voice shorter than both ramps together they overlap and multiply. An empty voice or a zero
  // time skips the loop, so the division never sees zero.
  const int n = static_cast<int>(v.size());
  const int a = std::min(n, FramesFor(attackSeconds));
  for (int i = 0; i < a; ++i) v[i] *= static_cast<float>(i) / static_cast<float>(a);
  const int r = std::min(n, FramesFor(releaseSeconds));
  for (int i = 0; i < r; ++i) v[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(r);
}

// Per-sample multiplier that makes an amplitude fall 60 dB in `seconds`.
double DecayFactor(double seconds) {
  // For 1 s the factor is about 0.999843, which multiplied 44100 times gives 0.001. A time of zero
  // or less gives 0, so the amplitude is gone after one sample.
  return seconds <= 0.0 ? 0.0 : std::exp(-static_cast<double>(kSixtyDb) / (seconds * kSampleRate));
}

}  // namespace

// Twelve notes double the frequency: 81 gives 880 Hz and 57 gives 220 Hz.
double NoteHz(double midi) { return 440.0 * std::exp2((midi - 69.0) / 12.0); }

Noise::Noise(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
  // Zero is a fixed point of the shifts and xors in NextU32, so a generator starting there would
  // return zero for ever.
  if (state_ == 0) state_ = 0x6D2B79F5u;
  for (int i = 0; i < 4; ++i) NextU32();  // nearby seeds would otherwise start with similar values
}

uint32_t Noise::NextU32() {
  uint32_t x = state_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state_ = x;
  return x;
}

// The top 24 bits fit a float exactly, so the largest result is 16777215/16777216. Converting all
// 32 bits could round up to 1 and break the half-open range.
float Noise::Unit() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }

float Noise::Bipolar() { return Unit() * 2.0f - 1.0f; }

float Sine(double phase) {
  double frac = phase - std::floor(phase);
  if (frac >= 1.0) frac = 0.0;  // a tiny negative phase rounds up to exactly 1
  return WrappedSine(frac);
}

namespace {

// Fraction of a non-negative phase.
inline double Frac(double x) { return x - static_cast<double>(static_cast<int64_t>(x)); }

// Starts at -1, crosses zero at 0.25, peaks at 1 at 0.5 and is back at zero at 0.75, so it runs a
// quarter cycle behind the sine.
inline float Triangle(double phase) { return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase); }

// `phase` in [0, 1).
inline float WrappedOscillate(Wave wave, double phase) {
  switch (wave) {
    case Wave::Sine:
      return WrappedSine(phase);
    case Wave::Triangle:
      return Triangle(phase);
    case Wave::SoftSquare:
      // Frac brings the tripled and fivefold phases back into the table's range. At phase 0.25 the
      // partials are 1, -1/3 and 1/5, and the scaling brings their sum to about 0.71.
      return (WrappedSine(phase) + WrappedSine(Frac(3.0 * phase)) / 3.0f + WrappedSine(Frac(5.0 * phase)) / 5.0f) *
             (0.9f / 1.1f);
  }
  return 0.0f;
}

}  // namespace

float Oscillate(Wave wave, double phase) {
  double frac = phase - std::floor(phase);
  if (frac >= 1.0) frac = 0.0;
  return WrappedOscillate(wave, frac);
}

// The attack is linear and the decay closes in on the sustain level. With the default times the
// level 0.1 s after the attack, half the decay time, is about 0.03.
float Adsr::Level(float t, float gate) const {
  if (t < 0.0f) return 0.0f;
  auto held = [this](float u) {
    if (u < attack) return attack > 0.0f ? u / attack : 1.0f;
    if (decay <= 0.0f) return sustain;
    return sustain + (1.0f - sustain) * std::exp(-kSixtyDb * (u - attack) / decay);
  };
  if (t <= gate) return held(t);
  if (release <= 0.0f) return 0.0f;
  const float r = (t - gate) / release;
  if (r >= 1.0f) return 0.0f;
  // Release starts from the level held at the gate's end, so a note let go during its attack does
  // not jump. The squared fall leaves a quarter of that level halfway through.
  return held(gate) * (1.0f - r) * (1.0f - r);
}

void StateVariableFilter::Set(float hz, float q) {
  // The tangent makes up for the frequency warping of the digital integrators, so the cutoff lands
  // on hz. Set changes coefficients but not the integrator state, which lets a sweep call it
  // mid-sound without a restart.
  g_ = static_cast<float>(std::tan(std::numbers::pi * ClampHz(hz) / kSampleRate));
  k_ = 1.0f / std::max(q, 0.05f);
  a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
  a2_ = g_ * a1_;
  a3_ = g_ * a2_;
}

// ic1_ and ic2_ are the memories of two trapezoidal integrators, and both new values are solved
// from the old ones before either is updated. The three outputs add up to the input.
StateVariableFilter::Out StateVariableFilter::Process(float x) {
  const float v3 = x - ic2_;
  const float v1 = a1_ * ic1_ + a2_ * v3;
  const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2.0f * v1 - ic1_;
  ic2_ = 2.0f * v2 - ic2_;
  // The band output is scaled by 1/Q so that a narrow band still peaks at unity.
  return {v2, k_ * v1, x - k_ * v1 - v2};
}

// The coefficient is the share of the remaining distance covered per sample: 3500 Hz gives about
// 0.39. Like the other filter, it keeps its state when retuned.
void OnePole::Set(float hz) { a_ = static_cast<float>(1.0 - std::exp(-kTwoPi * ClampHz(hz) / kSampleRate)); }

namespace modes {
// Ratios after tuned bars (marimba 1:4:10), a hollow wood block, a struck glass and a small bell.
const std::vector<Mode>& Marimba() {
  // The triples are ratio, level and decay, in Mode's field order. The static vector outlives the
  // call, so a ModalVoice may keep a pointer to it.
  static const std::vector<Mode> m = {{1.0f, 1.0f, 1.1f}, {3.93f, 0.22f, 0.22f}, {9.24f, 0.06f, 0.06f}};
  return m;
}
const std::vector<Mode>& Wood() {
  static const std::vector<Mode> m = {
      {1.0f, 1.0f, 0.09f}, {2.57f, 0.40f, 0.05f}, {4.21f, 0.20f, 0.03f}, {6.31f, 0.08f, 0.02f}};
  return m;
}
const std::vector<Mode>& Glass() {
  static const std::vector<Mode> m = {
      {1.0f, 1.0f, 0.9f}, {2.32f, 0.35f, 0.45f}, {4.25f, 0.18f, 0.25f}, {6.63f, 0.08f, 0.15f}};
  return m;
}
const std::vector<Mode>& Bell() {
  static const std::vector<Mode> m = {
      {1.0f, 1.0f, 1.4f}, {2.0f, 0.30f, 0.9f}, {3.0f, 0.10f, 0.5f}, {4.16f, 0.07f, 0.3f}, {5.43f, 0.04f, 0.2f}};
  return m;
}
}  // namespace modes

std::vector<float> Render(const ToneVoice& voice) {
  // The envelope reaches zero at gate plus release, so this length holds the whole note.
  const float length = voice.gate + voice.env.release;
  std::vector<float> out(FramesFor(length));
  const int n = static_cast<int>(out.size());
  double hz = voice.hz;
  const int glideFrames = std::max(1, FramesFor(voice.glide));
  // A constant factor per sample moves the pitch evenly in semitones: 440 to 880 Hz over 0.1 s
  // multiplies by 2^(1/4410) for 4410 frames. A glide of zero still takes one frame, so the new
  // pitch starts at the second sample. A glide needs a non-zero starting hz.
  const double glideStep = voice.endHz > 0.0 ? std::pow(voice.endHz / voice.hz, 1.0 / glideFrames) : 1.0;
  double phase = 0.0;
  double vibratoPhase = 0.0;
  OnePole lowPass;
  if (voice.lowPassHz > 0.0f) lowPass.Set(voice.lowPassHz);
  float* o = out.data();
  for (int i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    double f = hz;
    if (voice.vibratoSemitones > 0.0f) {
      vibratoPhase = Frac(vibratoPhase + voice.vibratoHz / kSampleRate);
      f *= 1.0 + 0.05946 * voice.vibratoSemitones * WrappedSine(vibratoPhase);  // 2^(1/12) - 1 per semitone
    }
    phase += f / kSampleRate;
    // One subtraction is enough while the pitch stays below the sample rate, and WrappedOscillate
    // relies on the result being under 1.
    if (phase >= 1.0) phase -= 1.0;
    float x = WrappedOscillate(voice.wave, phase) * voice.env.Level(t, voice.gate);
    if (voice.lowPassHz > 0.0f) x = lowPass.LowPass(x);
    o[i] = x;
    if (i < glideFrames) hz *= glideStep;
  }
  SoftenEdges(out, 0.001f, 0.003f);
  return out;
}

std::vector<float> Render(const ModalVoice& voice, Noise& noise) {
  std::vector<float> out(FramesFor(voice.length));
  const int n = static_cast<int>(out.size());
  float* o = out.data();
  if (voice.modes != nullptr) {
    for (const Mode& mode : *voice.modes) {
      const double hz = voice.hz * mode.ratio;
      // A partial this high would fold back as a false lower tone. For a marimba at 2200 Hz the
      // third mode lies at 20328 Hz and is left out, while the second at 8646 Hz stays.
      if (hz >= 0.45 * kSampleRate) continue;
      const double w = kTwoPi * hz / kSampleRate;
      const double r = DecayFactor(mode.decay * voice.decayScale);
      const double c = std::cos(w) * r;
      const double s = std::sin(w) * r;
      // A decaying phasor turned by one complex multiply per sample: a sine with no table and no exp.
      double re = 1.0;
      double im = 0.0;
      const double amp = mode.amp;
      // Past -90 dB a mode is inaudible under the others; skipping it there saves most of the work.
      const int audible = std::min(n, FramesFor(1.5 * mode.decay * voice.decayScale));
      for (int i = 0; i < audible; ++i) {
        o[i] += static_cast<float>(amp * im);
        // The new real part waits in nre because the next line still needs the old one.
        const double nre = re * c - im * s;
        im = re * s + im * c;
        re = nre;
      }
    }
  }
  if (voice.click > 0.0f) {
    StateVariableFilter bp;
    bp.Set(voice.clickHz, 1.5f);
    // The click loses 60 dB in 12 ms, so at the 20 ms cut it is 100 dB down and the stop is not
    // heard. Noise is drawn only when there is a click, so turning one on changes what later
    // voices get from the same generator.
    const int clickFrames = std::min(n, FramesFor(0.02));
    const auto decay = static_cast<float>(DecayFactor(0.012));
    float e = voice.click;
    for (int i = 0; i < clickFrames; ++i) {
      o[i] += bp.Process(noise.Bipolar()).band * e;
      e *= decay;
    }
  }
  SoftenEdges(out, voice.attack, 0.004f);
  return out;
}

std::vector<float> Render(const PluckVoice& voice, Noise& noise) {
  std::vector<float> out(FramesFor(voice.length));
  const int n = static_cast<int>(out.size());
  // Loop delay: integer line plus half a sample for the averaging filter plus an all-pass for the fraction.
  const double d = kSampleRate / voice.hz - 0.5;
  int lineLength = static_cast<int>(std::floor(d));
  double frac = d - lineLength;
  // A tiny fraction would put the all-pass coefficient near 1, where it rings. Borrowing a sample
  // from the line turns 0.05 into 1.05 and the coefficient from 0.90 into -0.02, with the same
  // total delay.
  if (frac < 0.1) {
    lineLength -= 1;
    frac += 1.0;
  }
  // The pick position below is clamped between 1 and lineLength - 1, which needs at least two
  // samples. Pitches that would need a shorter line no longer sound in tune.
  lineLength = std::max(lineLength, 2);
  const auto apC = static_cast<float>((1.0 - frac) / (1.0 + frac));
  // A sample goes round about hz times a second, so decay * hz trips must multiply to 0.001. For
  // 1.5 s at 220 Hz that is 330 trips at about 0.979 each.
  const auto loopGain = static_cast<float>(std::pow(10.0, -3.0 / (voice.decay * voice.hz)));

  std::vector<float> excitation(lineLength);
  OnePole tone;
  tone.Set(300.0f + voice.brightness * voice.brightness * 9000.0f);
  for (float& x : excitation) x = tone.LowPass(noise.Bipolar());
  // Plucking at a point along the string silences the partials that have a node there.
  const int pick = std::clamp(static_cast<int>(std::lround(voice.pickPosition * lineLength)), 1, lineLength - 1);
  std::vector<float> line(lineLength);
  float mean = 0.0f;
  for (int i = 0; i < lineLength; ++i) {
    line[i] = excitation[i] - (i >= pick ? excitation[i - pick] : 0.0f);
    mean += line[i];
  }
  mean /= static_cast<float>(lineLength);
  for (float& x : line) x -= mean;  // a string holds no offset

  OnePole body;
  body.Set(1200.0f + voice.brightness * 7000.0f);
  float last = 0.0f;
  float apIn = 0.0f;
  float apOut = 0.0f;
  int pos = 0;
  float* l = line.data();
  float* o = out.data();
  // Each slot is read, averaged with its predecessor, delayed by the all-pass and written back for
  // the next trip. The averaging dulls high partials a little more on each trip. The body filter
  // shapes only the output, so it does not alter tuning or decay.
  for (int i = 0; i < n; ++i) {
    const float x = l[pos];
    const float avg = 0.5f * (x + last);
    last = x;
    const float ap = apC * avg + apIn - apC * apOut;
    apIn = avg;
    apOut = ap;
    l[pos] = loopGain * ap;
    if (++pos == lineLength) pos = 0;
    o[i] = body.LowPass(x);
  }
  SoftenEdges(out, 0.0015f, 0.01f);
  return out;
}

std::vector<float> Render(const NoiseVoice& voice, Noise& noise) {
  const float length = voice.gate + voice.env.release;
  std::vector<float> out(FramesFor(length));
  const int n = static_cast<int>(out.size());
  StateVariableFilter filter;
  constexpr int kControl = 32;
  // The sweep spans the release too and is even in pitch: 2000 to 500 Hz passes 1000 halfway. If
  // either end is not positive, the filter stays at startHz.
  const double sweep = voice.endHz > 0.0f && voice.startHz > 0.0f
                           ? std::pow(static_cast<double>(voice.endHz) / voice.startHz, 1.0 / std::max(1, n))
                           : 1.0;
  double hz = voice.startHz;
  float* o = out.data();
  for (int i = 0; i < n; ++i) {
    // Setting the filter costs a tangent, so it happens about every 0.7 ms, while hz moves on
    // every sample to keep the sweep's timing.
    if (i % kControl == 0) filter.Set(static_cast<float>(hz), voice.q);
    const auto f = filter.Process(noise.Bipolar());
    const float x = voice.filter == FilterKind::LowPass    ? f.low
                    : voice.filter == FilterKind::BandPass ? f.band
                                                           : f.high;
    o[i] = x * voice.env.Level(static_cast<float>(i) / kSampleRate, voice.gate);
    hz *= sweep;
  }
  SoftenEdges(out, 0.001f, 0.003f);
  return out;
}

std::vector<float> Render(const CrunchVoice& voice, Noise& noise) {
  std::vector<float> out(FramesFor(voice.length));
  const int n = static_cast<int>(out.size());
  float* o = out.data();
  const float logLow = std::log(voice.lowHz);
  const float logHigh = std::log(voice.highHz);
  // A narrow band passes little of white noise's power; making up for it keeps crunches equally loud
  // whatever their resonance.
  const float makeUp = std::sqrt(std::max(voice.q, 1.0f));
  for (int g = 0; g < voice.grains; ++g) {
    // The same u sets a grain's time and its loudness, so later grains are also weaker on average.
    // The order of these draws is part of the sound: swapping them changes the result for a given
    // seed.
    const float u = noise.Unit();
    // With u = 0.25 the grain falls at an eighth of the spread, so a quarter of the grains land
    // there on average.
    const float at = voice.spread * u * std::sqrt(u);  // crowded at the start, thinning out like crumbs
    // Even in pitch rather than in hertz: a draw of 0.5 between 800 and 4000 Hz gives about 1789
    // Hz. Both limits must be above zero for the logarithms.
    const float hz = std::exp(logLow + (logHigh - logLow) * noise.Unit());
    const float amp = (1.0f - 0.6f * u) * noise.Range(0.4f, 1.0f) * makeUp;
    const float grainLength = voice.grainLength * noise.Range(0.5f, 1.5f);
    StateVariableFilter bp;
    bp.Set(hz, voice.q);
    const int start = FramesFor(at);
    // Two grain lengths take the level down 120 dB, so the grain ends without a step.
    const int frames = FramesFor(grainLength * 2.0f);
    const int attack = std::max(1, FramesFor(0.0008));
    const auto decay = static_cast<float>(DecayFactor(grainLength));
    float e = amp;
    for (int j = 0; j < frames && start + j < n; ++j) {
      const float ramp = j < attack ? static_cast<float>(j) / attack : 1.0f;
      o[start + j] += bp.Process(noise.Bipolar()).band * e * ramp;
      e *= decay;
    }
  }
  SoftenEdges(out, 0.0005f, 0.004f);
  return out;
}

std::vector<float> Render(const FmVoice& voice) {
  const float length = voice.gate + voice.env.release;
  std::vector<float> out(FramesFor(length));
  const int n = static_cast<int>(out.size());
  const double carrierStep = voice.hz / kSampleRate;
  const double modStep = voice.hz * voice.ratio / kSampleRate;
  const double indexDecay = DecayFactor(voice.indexDecay);
  double index = voice.index / kTwoPi;  // in cycles of phase
  double carrier = 0.0;
  double modulator = 0.0;
  float* o = out.data();
  for (int i = 0; i < n; ++i) {
    // The modulated phase can go below 0 or above 1, so it needs Sine, which wraps; the
    // modulator's own phase is already wrapped. Dividing the index by 2 pi above puts it in the
    // cycles that Sine expects.
    o[i] = Sine(carrier + index * WrappedSine(modulator)) *
           voice.env.Level(static_cast<float>(i) / kSampleRate, voice.gate);
    carrier = Frac(carrier + carrierStep);
    modulator = Frac(modulator + modStep);
    index *= indexDecay;
  }
  SoftenEdges(out, 0.001f, 0.003f);
  return out;
}

std::vector<float> Render(const PadVoice& voice) {
  std::vector<float> out(FramesFor(voice.gate + voice.release));
  const int n = static_cast<int>(out.size());
  // Seven cents puts the triangles at about 220.9 and 219.1 Hz around 220, so their fundamentals
  // beat slowly, about 1.8 times a second.
  const double spread = std::exp2(voice.detuneCents / 1200.0);
  const double stepA = voice.hz * spread / kSampleRate;
  const double stepB = voice.hz / spread / kSampleRate;
  const double stepC = voice.hz / kSampleRate;
  double pa = 0.0;
  double pb = 0.37;  // detuned partners start apart so they do not begin in phase
  double pc = 0.0;
  OnePole lp1;
  OnePole lp2;
  lp1.Set(voice.lowPassHz);
  lp2.Set(voice.lowPassHz);
  const int attack = std::max(1, FramesFor(voice.attack));
  const int gate = FramesFor(voice.gate);
  // Taken from the buffer's real length, not from the release time, so rounding cannot leave the
  // fade unfinished at the last frame.
  const int release = std::max(1, n - gate);
  float* o = out.data();
  for (int i = 0; i < n; ++i) {
    const float x = 0.35f * (Triangle(pa) + Triangle(pb)) + 0.4f * WrappedSine(pc);
    float env = 1.0f;
    // A quarter-cycle offset turns the sine into a cosine, so the level rises from 0 through 0.5
    // halfway to 1 with no corner at either end. The release mirrors it and multiplies, so a gate
    // shorter than the attack fades from the level reached.
    if (i < attack) env = 0.5f - 0.5f * WrappedSine(0.25 + 0.5 * i / attack);
    if (i >= gate) env *= 0.5f + 0.5f * WrappedSine(0.25 + 0.5 * (i - gate) / release);
    o[i] = lp2.LowPass(lp1.LowPass(x)) * env;
    pa += stepA;
    pb += stepB;
    pc += stepC;
    if (pa >= 1.0) pa -= 1.0;
    if (pb >= 1.0) pb -= 1.0;
    if (pc >= 1.0) pc -= 1.0;
  }
  return out;
}

StereoMix::StereoMix(double seconds) : left_(FramesFor(seconds)), right_(FramesFor(seconds)) {}

void StereoMix::Add(const std::vector<float>& voice, double at, float gain, float pan) {
  // The angle runs from 0 to a quarter turn, so the squared gains keep a constant sum. The root of
  // two makes the centre exactly unity on both sides, and hard left gives 1.41 and 0.
  const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * std::numbers::pi / 4.0;
  const auto gl = static_cast<float>(std::cos(angle) * std::numbers::sqrt2 * gain);
  const auto gr = static_cast<float>(std::sin(angle) * std::numbers::sqrt2 * gain);
  const int start = static_cast<int>(std::lround(at * kSampleRate));
  const int total = frames();
  // A voice starting before the mix loses its beginning: 0.01 s early skips 441 samples. One
  // starting past the end makes last negative, so nothing is written.
  const int first = std::max(0, -start);
  const int last = std::min(static_cast<int>(voice.size()), total - start);
  float* l = left_.data();
  float* r = right_.data();
  const float* v = voice.data();
  for (int i = first; i < last; ++i) {
    l[start + i] += v[i] * gl;
    r[start + i] += v[i] * gr;
  }
}

void StereoMix::LowPass(float hz) {
  // One filter per side, because sharing the memory would let the end of the left side leak into
  // the start of the right.
  OnePole l;
  OnePole r;
  l.Set(hz);
  r.Set(hz);
  for (float& x : left_) x = l.LowPass(x);
  for (float& x : right_) x = r.LowPass(x);
}

void StereoMix::HighPass(float hz) {
  OnePole l;
  OnePole r;
  l.Set(hz);
  r.Set(hz);
  for (float& x : left_) x = l.HighPass(x);
  for (float& x : right_) x = r.HighPass(x);
}

void StereoMix::FadeOut(double seconds) {
  const int n = frames();
  const int f = std::min(n, FramesFor(seconds));
  for (int i = 0; i < f; ++i) {
    const float g = static_cast<float>(i) / static_cast<float>(f);
    left_[n - 1 - i] *= g;
    right_[n - 1 - i] *= g;
  }
}

void StereoMix::FoldTail(int loopFrames) {
  if (loopFrames <= 0 || loopFrames >= frames()) return;
  for (int i = loopFrames; i < frames(); ++i) {
    // With 250 frames and a loop of 100, frames 100 to 199 land on 0 to 99 and frames 200 to 249
    // on 0 to 49. Sources lie past the loop and targets inside it, so no folded sample is read
    // again.
    const int target = (i - loopFrames) % loopFrames;
    left_[target] += left_[i];
    right_[target] += right_[i];
  }
  left_.resize(loopFrames);
  right_.resize(loopFrames);
}

float StereoMix::Peak() const {
  float peak = 0.0f;
  for (float x : left_) peak = std::max(peak, std::fabs(x));
  for (float x : right_) peak = std::max(peak, std::fabs(x));
  return peak;
}

float StereoMix::Loudness(double window) const {
  const int n = frames();
  // A mix shorter than the window is measured over its whole length, and an empty one still gets a
  // window of 1, so the division below is defined.
  const int w = std::clamp(FramesFor(window), 1, std::max(1, n));
  double sum = 0.0;
  double loudest = 0.0;
  for (int i = 0; i < n; ++i) {
    sum += static_cast<double>(left_[i]) * left_[i] + static_cast<double>(right_[i]) * right_[i];
    // The sum slides: the frame leaving the window is taken off instead of the window being added
    // up again. Rounding in this may leave a tiny negative value, hence the floor before the root.
    if (i >= w) {
      sum -= static_cast<double>(left_[i - w]) * left_[i - w] + static_cast<double>(right_[i - w]) * right_[i - w];
    }
    if (i >= w - 1) loudest = std::max(loudest, sum);
  }
  return static_cast<float>(std::sqrt(std::max(0.0, loudest) / (2.0 * w)));
}

PcmBuffer StereoMix::TakePcm(float peak) {
  const float loudest = Peak();
  // One scale serves both sides, which keeps the panning. With a loudest sample of 2.0 and a peak
  // of 0.8 it is 13106.8, and that sample becomes 26214.
  const float scale = loudest > 0.0f ? std::clamp(peak, 0.0f, 1.0f) * 32767.0f / loudest : 0.0f;
  auto convert = [scale](float x) {
    const float y = std::clamp(x * scale, -32767.0f, 32767.0f);
    // The cast cuts towards zero, so half a step is added away from zero first to round to
    // nearest.
    return static_cast<int16_t>(y >= 0.0f ? y + 0.5f : y - 0.5f);
  };
  // A frame of two 16-bit samples takes the bytes of one float: frame i is written over left_[i], which
  // has been read by then, so the right side can go before the samples are copied out.
  static_assert(sizeof(float) == 2 * sizeof(int16_t));
  const std::size_t frames = left_.size();
  for (std::size_t i = 0; i < frames; ++i) {
    const int16_t pair[2] = {convert(left_[i]), convert(right_[i])};
    std::memcpy(&left_[i], pair, sizeof pair);
  }
  // Swapping with an empty vector gives the memory back, where clear() would keep it. This has to
  // precede the resize of pcm.samples to keep peak memory low.
  std::vector<float>().swap(right_);
  PcmBuffer pcm;
  pcm.sampleRate = kSampleRate;
  pcm.channels = 2;
  pcm.samples.resize(frames * 2);
  std::memcpy(pcm.samples.data(), left_.data(), frames * sizeof(float));
  std::vector<float>().swap(left_);
  return pcm;
}

namespace {
// Line lengths in samples, from about 25 to 37 ms for the combs. They differ so that the repeats
// do not pile up at one spacing, and the spread on the right side makes the two sides differ from
// the same input.
constexpr std::array<int, 8> kCombTuning = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<int, 4> kAllPassTuning = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
}  // namespace

// Feedback runs from 0.70 to 0.98 and stays below 1, so the tail dies away even in the largest
// room.
Reverb::Reverb(float roomSize, float damping)
    : feedback_(0.7f + 0.28f * std::clamp(roomSize, 0.0f, 1.0f)), damping_(0.4f * std::clamp(damping, 0.0f, 1.0f)) {
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 8; ++i) combs_[side][i].line.assign(kCombTuning[i] + side * kStereoSpread, 0.0f);
    for (int i = 0; i < 4; ++i) allPasses_[side][i].line.assign(kAllPassTuning[i] + side * kStereoSpread, 0.0f);
  }
}

// The mix is not lengthened, so a tail running past its end is cut. The lines are not cleared
// afterwards either: a second Apply on the same object starts with what is left of the first tail.
void Reverb::Apply(StereoMix& mix, float wet) {
  // A block at a time, so the working buffers stay small however long the mix; the combs and
  // all-passes carry their state from block to block, so the result is that of one pass.
  constexpr int kBlock = 4096;
  const int n = mix.frames();
  float* l = mix.left().data();
  float* r = mix.right().data();
  float in[kBlock];
  float acc[kBlock];
  for (int begin = 0; begin < n; begin += kBlock) {
    const int count = std::min(kBlock, n - begin);
    // Both sides are fed from this sum, which must be taken before the first ApplyBlock adds
    // reverb to the left samples.
    for (int i = 0; i < count; ++i) in[i] = (l[begin + i] + r[begin + i]) * 0.015f;
    ApplyBlock(in, acc, count, 0, wet, l + begin);
    ApplyBlock(in, acc, count, 1, wet, r + begin);
  }
}

void Reverb::ApplyBlock(const float* in, float* acc, int n, int side, float wet, float* out) {
  const float feedback = feedback_;
  const float damp = damping_;
  const float undamp = 1.0f - damping_;
  std::fill(acc, acc + n, 0.0f);
  // Two combs per pass: their feedback chains are independent, so the processor overlaps them, and the
  // state lives in registers rather than behind the comb objects.
  for (int k = 0; k < 8; k += 2) {
    Comb& ca = combs_[side][k];
    Comb& cb = combs_[side][k + 1];
    float* la = ca.line.data();
    float* lb = cb.line.data();
    const int sa = static_cast<int>(ca.line.size());
    const int sb = static_cast<int>(cb.line.size());
    int pa = ca.pos;
    int pb = cb.pos;
    float za = ca.store;
    float zb = cb.store;
    for (int i = 0; i < n; ++i) {
      const float x = in[i];
      const float ya = la[pa];
      const float yb = lb[pb];
      // This low pass sits inside the feedback path, so highs fade faster with each trip. The
      // comb's output is the undamped line value.
      za = ya * undamp + za * damp;
      zb = yb * undamp + zb * damp;
      la[pa] = x + za * feedback;
      lb[pb] = x + zb * feedback;
      if (++pa == sa) pa = 0;
      if (++pb == sb) pb = 0;
      acc[i] += ya + yb;
    }
    ca.pos = pa;
    cb.pos = pb;
    ca.store = za;
    cb.store = zb;
  }
  for (AllPass& ap : allPasses_[side]) {
    float* line = ap.line.data();
    const int size = static_cast<int>(ap.line.size());
    int pos = ap.pos;
    for (int i = 0; i < n; ++i) {
      const float y = line[pos];
      // The line must take acc[i] before it is overwritten two lines below. Each all-pass feeds
      // the next through acc, unlike the combs, which run side by side and are summed.
      line[pos] = acc[i] + y * 0.5f;
      if (++pos == size) pos = 0;
      acc[i] = y - acc[i];
    }
    ap.pos = pos;
  }
  for (int i = 0; i < n; ++i) out[i] += acc[i] * wet;
}

// With a 0.25 s delay and feedback 0.4, a hit repeats on the left at 0.25 s, on the right at 0.5 s
// at 0.4 of that, then on the left at 0.75 s at 0.16, before filtering. The low pass is met on
// entry and once per round trip. The mix keeps its length, so later repeats are dropped.
void Echo(StereoMix& mix, float delaySeconds, float feedback, float wet) {
  const int d = std::max(1, FramesFor(delaySeconds));
  std::vector<float> lineL(d, 0.0f);
  std::vector<float> lineR(d, 0.0f);
  OnePole darken;
  darken.Set(3500.0f);
  float* l = mix.left().data();
  float* r = mix.right().data();
  int pos = 0;
  for (int i = 0; i < mix.frames(); ++i) {
    // Both lines are read before either is written, and the dry input is taken before the wet
    // signal is added, so the echo is not fed back a second time through the mix.
    const float yl = lineL[pos];
    const float yr = lineR[pos];
    // Input enters on the left only and crosses sides on every repeat: ping-pong.
    lineL[pos] = darken.LowPass(0.5f * (l[i] + r[i]) + yr * feedback);
    lineR[pos] = yl * feedback;
    if (++pos == d) pos = 0;
    l[i] += yl * wet;
    r[i] += yr * wet;
  }
}

}  // namespace synth
