// Recipes for every sound effect and music track. Everything is in C major, and the effects that repeat in
// cascades sit on its pentatonic notes, so a chain of crushes and hits plays like a little tune.
#include "content/sound_bank.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "content/sound_synth.hpp"

namespace {

using synth::Adsr;
using synth::CrunchVoice;
using synth::FilterKind;
using synth::FmVoice;
using synth::ModalVoice;
using synth::Mode;
using synth::NoiseVoice;
using synth::NoteHz;
using synth::PadVoice;
using synth::PluckVoice;
using synth::Render;
using synth::StereoMix;
using synth::ToneVoice;
using synth::Wave;
namespace modes = synth::modes;

using Voice = std::vector<float>;

// MIDI note of a step on the C major pentatonic scale; step 0 is middle C, five steps make an octave.
int Pentatonic(int step) {
  // Semitones above C for C, D, E, G and A.
  static constexpr int kDegrees[5] = {0, 2, 4, 7, 9};
  // Integer division rounds towards zero, so negative steps need their own branch to round down.
  // Step -1 gives octave -1 and degree 4, which is 60 - 12 + 9 = 57; plain division would give
  // octave 0 and read before the array.
  const int octave = step >= 0 ? step / 5 : -((4 - step) / 5);
  return 60 + 12 * octave + kDegrees[step - 5 * octave];
}

// The same name and variant give the same starting noise. The variant goes in as one last hash
// step, so two variants of one name get different seeds.
uint32_t Seed(const std::string& name, int variant) {
  uint32_t h = 2166136261u;  // FNV-1a: stable across platforms, unlike std::hash
  // Reading the bytes as unsigned keeps values above 127 from being sign-extended into the upper
  // bits of the hash.
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return (h ^ static_cast<uint32_t>(variant + 1)) * 16777619u;
}

// --- voice shorthands -------------------------------------------------------------------------------------

Voice Mallet(double midi, const std::vector<Mode>& m, float length, float decayScale, float click, synth::Noise& noise,
             float attack = 0.002f) {
  ModalVoice v;
  v.hz = NoteHz(midi);
  // Only the address is stored, so the mode table must stay alive until Render returns.
  v.modes = &m;
  v.length = length;
  v.decayScale = decayScale;
  v.click = click;
  // The click sits at three times the note's pitch, so it follows the melody, but stops at 6000
  // Hz. Note 79, about 784 Hz, clicks near 2350 Hz, while note 96, about 2093 Hz, reaches the cap.
  v.clickHz = static_cast<float>(std::min(6000.0, v.hz * 3.0));
  v.attack = attack;
  return Render(v, noise);
}

// Takes a MIDI note, unlike Glide, which wants Hz. Rendering draws from the noise generator the
// recipe passes in, so adding a pluck shifts the random values that later voices and pans receive.
Voice Pluck(double midi, float length, float decay, float brightness, synth::Noise& noise) {
  PluckVoice v;
  v.hz = NoteHz(midi);
  v.length = length;
  v.decay = decay;
  v.brightness = brightness;
  // Fixed for the whole bank, so plucked parts differ only in pitch, length, decay and brightness.
  v.pickPosition = 0.18f;
  return Render(v, noise);
}

// A pitch sweep between two frequencies in Hz: thumps, zips, boings.
Voice Glide(Wave wave, double fromHz, double toHz, float glide, float gate, Adsr env, float lowPassHz = 0.0f,
            float vibratoHz = 0.0f, float vibratoSemitones = 0.0f) {
  // This voice takes no noise generator, so adding or removing a glide leaves the random values of
  // the voices around it alone.
  ToneVoice v;
  v.wave = wave;
  v.hz = fromHz;
  v.endHz = toHz;
  v.glide = glide;
  v.gate = gate;
  v.env = env;
  v.lowPassHz = lowPassHz;
  v.vibratoHz = vibratoHz;
  v.vibratoSemitones = vibratoSemitones;
  return Render(v);
}

// Noise whose filter moves from one frequency to the other. Rising sweeps are used for things that
// lift or appear, falling ones for impacts; equal ends ask for no movement.
Voice Puff(FilterKind kind, float fromHz, float toHz, float q, Adsr env, float gate, synth::Noise& noise) {
  NoiseVoice v;
  v.filter = kind;
  v.startHz = fromHz;
  v.endHz = toHz;
  v.q = q;
  v.env = env;
  v.gate = gate;
  return Render(v, noise);
}

// Scattered short grains of noise. The two frequencies bound the band the grains come from, so low
// bounds with long grains suit stone and high bounds with short ones suit sugar.
Voice Crunch(float length, int grains, float spread, float lowHz, float highHz, float q, float grainLength,
             synth::Noise& noise) {
  CrunchVoice v;
  v.length = length;
  v.grains = grains;
  v.spread = spread;
  v.lowHz = lowHz;
  v.highHz = highHz;
  v.q = q;
  v.grainLength = grainLength;
  return Render(v, noise);
}

// Like Glide and Shimmer, it uses no noise. The sound outlasts the gate by the release, so a
// recipe has to leave room for both: gate 0.5 and release 0.6 need 1.1 seconds.
Voice Pad(double midi, float gate, float attack, float release, float lowPassHz) {
  PadVoice v;
  v.hz = NoteHz(midi);
  v.gate = gate;
  v.attack = attack;
  v.release = release;
  v.lowPassHz = lowPassHz;
  return Render(v);
}

// Frequency modulation: ratio sets the modulator's pitch against the note, index its depth. The
// index has a decay of its own, so the brightness can fade separately from the volume envelope.
Voice Shimmer(double midi, float ratio, float index, float indexDecay, float gate, Adsr env) {
  FmVoice v;
  v.hz = NoteHz(midi);
  v.ratio = ratio;
  v.index = index;
  v.indexDecay = indexDecay;
  v.gate = gate;
  v.env = env;
  return Render(v);
}

// Times are in seconds and sustain is a level. With sustain 0 the sound dies after its decay even
// while the gate is open, which is how the struck sounds here are shaped.
Adsr Env(float attack, float decay, float sustain, float release) { return Adsr{attack, decay, sustain, release}; }

// Low sine falling in pitch: the body of every explosion, kept round rather than loud.
Voice Thump(double fromHz, double toHz, float decay) {
  // The pitch falls during the first half of the decay, so the tail stays on the low note.
  // BombCrush passes 0.5: a sweep of 0.25 seconds and a release of 0.3.
  return Glide(Wave::Sine, fromHz, toHz, decay * 0.5f, 0.02f, Env(0.002f, decay, 0.0f, decay * 0.6f));
}

// Wing beats: band-passed noise chopped by a fast sine.
Voice Flutter(float fromHz, float toHz, float beatHz, float gate, synth::Noise& noise) {
  // The long decay and high sustain keep the noise nearly level while the gate is open, leaving
  // the rise and fall to the wing beats below.
  Voice v = Puff(FilterKind::BandPass, fromHz, toHz, 3.0f, Env(0.03f, 2.0f, 0.8f, 0.12f), gate, noise);
  synth::OnePole soft;
  // One filter runs through the whole voice and carries its state from sample to sample, so the
  // loop has to go in order.
  soft.Set(3000.0f);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double t = static_cast<double>(i) / synth::kSampleRate;
    // The phase is counted in cycles, so beatHz is beats a second. The factor swings from 0.2 to
    // 1.0, and squaring it below widens that to 0.04 to 1.0, which makes the beats more distinct
    // without ever cutting to silence.
    const float wing = 0.6f + 0.4f * synth::Sine(t * beatHz);
    v[i] = soft.LowPass(v[i] * wing * wing);
  }
  return v;
}

// A random place within width on either side of the centre. It advances the same generator the
// voices use, so a new call also changes what later voices sound like.
float Pan(synth::Noise& noise, float width) { return noise.Range(-width, width); }

// --- effects ----------------------------------------------------------------------------------------------

using Recipe = void (*)(StereoMix& mix, int variant, synth::Noise& noise);

// Recipes only place voices in the mix: after the voice come its start in seconds, its gain and,
// where wanted, its pan. Gains matter relative to each other, because RenderSound rescales the
// finished mix to the loudness in the Effects table.
void UIButton(StereoMix& m, int v, synth::Noise& n) {
  const int note = v == 0 ? 79 : 81;  // G5, A5
  m.Add(Mallet(note, modes::Wood(), 0.14f, 1.0f, 0.2f, n, 0.0015f), 0.0, 0.8f);
  m.Add(Mallet(note - 12, modes::Wood(), 0.12f, 0.8f, 0.0f, n), 0.0, 0.35f);  // hollow body under the tap
}

// Three notes climb E6, A6, C7 at 0.07 second steps, moving from left to right and back to the
// centre. The shimmer doubles the last one. The final bell ends at 0.14 + 0.3 = 0.44, inside the
// 0.48 seconds of its table row.
void Buy(StereoMix& m, int, synth::Noise& n) {
  m.Add(Mallet(88, modes::Glass(), 0.4f, 0.5f, 0.08f, n), 0.0, 0.55f, -0.25f);
  m.Add(Mallet(93, modes::Glass(), 0.38f, 0.5f, 0.08f, n), 0.07, 0.55f, 0.25f);
  m.Add(Mallet(96, modes::Bell(), 0.3f, 0.3f, 0.0f, n), 0.14, 0.3f);
  m.Add(Shimmer(96, 3.5f, 1.5f, 0.1f, 0.02f, Env(0.004f, 0.25f, 0.0f, 0.05f)), 0.14, 0.12f);
}

void SwapSuccess(StereoMix& m, int v, synth::Noise& n) {
  const int step = 5 + v;  // C5, D5, E5
  m.Add(Puff(FilterKind::BandPass, 700.0f, 2200.0f, 1.6f, Env(0.03f, 0.3f, 0.5f, 0.08f), 0.06f, n), 0.0, 0.35f,
        Pan(n, 0.2f));
  // Slides up from the step below, so variant 0 goes from A4 to C5.
  m.Add(Glide(Wave::Triangle, NoteHz(Pentatonic(step - 1)), NoteHz(Pentatonic(step)), 0.07f, 0.06f,
              Env(0.01f, 0.12f, 0.0f, 0.04f), 2500.0f),
        0.0, 0.2f);
  // Five steps are one octave, so variant 0 strikes C6. It starts at 0.07, just as the slide
  // arrives.
  m.Add(Mallet(Pentatonic(step + 5), modes::Marimba(), 0.24f, 0.45f, 0.08f, n), 0.07, 0.5f, Pan(n, 0.2f));
}

// The mirror of SwapSuccess: the noise sweeps down and the second note is lower than the first, so
// the ear hears a refusal.
void SwapFailed(StereoMix& m, int v, synth::Noise& n) {
  const int first = v == 0 ? 64 : 62;   // E4 / D4
  const int second = v == 0 ? 60 : 57;  // C4 / A3
  m.Add(Puff(FilterKind::BandPass, 1800.0f, 700.0f, 0.9f, Env(0.02f, 0.3f, 0.5f, 0.1f), 0.06f, n), 0.0, 0.3f);
  m.Add(Mallet(first, modes::Marimba(), 0.2f, 0.35f, 0.12f, n), 0.0, 0.6f, -0.15f);
  m.Add(Mallet(second, modes::Marimba(), 0.24f, 0.45f, 0.12f, n), 0.13, 0.6f, 0.15f);
  // A quiet slide joins the two knocks, reaching the second pitch at 0.2, shortly after that note
  // is struck at 0.13.
  m.Add(Glide(Wave::SoftSquare, NoteHz(first), NoteHz(second), 0.2f, 0.15f, Env(0.01f, 0.4f, 0.2f, 0.08f), 900.0f), 0.0,
        0.12f);
}

void Shuffle(StereoMix& m, int, synth::Noise& n) {
  for (int i = 0; i < 14; ++i) {
    // The jitter is smaller than the 0.042 spacing, so the knocks stay in order. The last starts
    // by 0.561, ahead of the closing pair at 0.62.
    const double at = i * 0.042 + n.Range(0.0f, 0.015f);
    // The cast drops the fraction, so the steps run from 6 to 12, D5 to E6. Staying on the scale
    // keeps even random knocks in tune.
    const int step = 6 + static_cast<int>(n.Unit() * 7.0f);
    m.Add(Mallet(Pentatonic(step), modes::Wood(), 0.12f, 0.8f, 0.1f, n), at, n.Range(0.25f, 0.4f), Pan(n, 0.7f));
  }
  // Two overlapping swishes, one rising on the left and one falling on the right, suggest the
  // field being stirred across and back.
  m.Add(Puff(FilterKind::BandPass, 500.0f, 3000.0f, 0.8f, Env(0.12f, 1.0f, 0.6f, 0.25f), 0.22f, n), 0.0, 0.3f, -0.3f);
  m.Add(Puff(FilterKind::BandPass, 3000.0f, 800.0f, 0.8f, Env(0.08f, 1.0f, 0.6f, 0.2f), 0.15f, n), 0.3, 0.25f, 0.3f);
  m.Add(Mallet(72, modes::Marimba(), 0.3f, 0.5f, 0.05f, n), 0.62, 0.4f, -0.1f);
  m.Add(Mallet(79, modes::Marimba(), 0.28f, 0.5f, 0.05f, n), 0.62, 0.35f, 0.1f);
}

void TargetIsReached(StereoMix& m, int, synth::Noise& n) {
  // Scale steps, not MIDI notes; step 7 becomes 60 + 12 + 4 = 76.
  static constexpr int kSteps[5] = {5, 7, 8, 10, 12};  // C5 E5 G5 C6 E6
  for (int i = 0; i < 5; ++i) {
    const double at = i * 0.09;
    const float pan = -0.4f + 0.2f * static_cast<float>(i);
    m.Add(Mallet(Pentatonic(kSteps[i]), modes::Glass(), 1.0f, 1.0f, 0.05f, n), at, 0.45f, pan);
    // An octave lower at the same place and time, so it thickens the glass note without sounding
    // like a second tune.
    m.Add(Mallet(Pentatonic(kSteps[i]) - 12, modes::Marimba(), 0.6f, 0.7f, 0.0f, n), at, 0.25f, pan);
  }
  // The chord waits for the run, whose last note starts at 0.36. Its bells end at 0.5 + 1.1 = 1.6
  // seconds, exactly the length in the table, so longer ones need a longer row too.
  for (int note : {84, 88, 91}) m.Add(Mallet(note, modes::Bell(), 1.1f, 0.9f, 0.0f, n), 0.5, 0.25f, Pan(n, 0.5f));
  for (int note : {60, 64, 67}) m.Add(Pad(note, 0.5f, 0.3f, 0.6f, 1800.0f), 0.3, 0.12f, Pan(n, 0.5f));
}

// A falling A minor figure, A4, E4, C4, with the gaps widening from 0.2 to 0.25 seconds so that it
// seems to run down. A wavering slide from A4 to E4 lies underneath.
void NoMoreMoves(StereoMix& m, int, synth::Noise& n) {
  m.Add(
      Glide(Wave::SoftSquare, NoteHz(69), NoteHz(64), 0.35f, 0.5f, Env(0.03f, 1.2f, 0.3f, 0.3f), 1200.0f, 5.0f, 0.15f),
      0.0, 0.2f);
  m.Add(Mallet(69, modes::Marimba(), 0.6f, 0.8f, 0.05f, n), 0.0, 0.5f, -0.2f);
  m.Add(Mallet(64, modes::Marimba(), 0.6f, 0.8f, 0.05f, n), 0.2, 0.5f, 0.0f);
  m.Add(Mallet(60, modes::Marimba(), 0.55f, 0.9f, 0.05f, n), 0.45, 0.55f, 0.2f);
}

// Both notes are A, an octave apart, struck together: the glass carries the pitch and the wood
// gives the tick its edge. It is kept short because a warning may repeat.
void TimeWarrning(StereoMix& m, int, synth::Noise& n) {
  m.Add(Mallet(93, modes::Glass(), 0.3f, 0.25f, 0.2f, n), 0.0, 0.5f);
  m.Add(Mallet(81, modes::Wood(), 0.1f, 0.6f, 0.3f, n), 0.0, 0.5f);
}

void YouWin(StereoMix& m, int, synth::Noise& n) {
  // A C major chord taken note by note, starting 0.11 seconds apart.
  static constexpr int kRise[4] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) {
    const double at = i * 0.11;
    m.Add(Pluck(kRise[i], 1.2f, 1.5f, 0.55f, n), at, 0.4f, -0.3f + 0.2f * static_cast<float>(i));
    m.Add(Mallet(kRise[i], modes::Marimba(), 0.8f, 0.8f, 0.0f, n), at, 0.3f, 0.2f);
  }
  // The run's last note starts at 0.33, so a short breath is left before everything lands together
  // here.
  const double chord = 0.5;
  for (int note : {84, 88, 91}) m.Add(Mallet(note, modes::Bell(), 1.8f, 1.2f, 0.0f, n), chord, 0.22f, Pan(n, 0.5f));
  int strum = 0;
  for (int note : {60, 64, 67, 72}) {
    // Strings start 15 milliseconds apart from low to high, like a hand across a guitar, and
    // spread from left to right. The last starts at 0.545 and ends at 2.345, within the 2.4
    // seconds of the row.
    m.Add(Pluck(note, 1.8f, 2.0f, 0.45f, n), chord + 0.015 * strum, 0.3f, -0.4f + 0.25f * static_cast<float>(strum));
    ++strum;
  }
  m.Add(Pluck(48, 1.8f, 2.0f, 0.25f, n), chord, 0.5f);
  for (int note : {60, 64, 67, 72}) m.Add(Pad(note, 1.0f, 0.3f, 0.7f, 2000.0f), chord, 0.09f, Pan(n, 0.6f));
  for (int i = 0; i < 10; ++i) {
    const double at = chord + 0.1 + n.Range(0.0f, 1.0f);
    // Random high sparkles on steps 12 to 17, E6 to E7. They start between 0.6 and 1.6 seconds, so
    // they fill the chord's decay and finish before the effect does.
    m.Add(Mallet(Pentatonic(12 + static_cast<int>(n.Unit() * 6.0f)), modes::Glass(), 0.4f, 0.3f, 0.0f, n), at, 0.12f,
          Pan(n, 0.8f));
  }
}

void YouLose(StereoMix& m, int, synth::Noise& n) {
  static constexpr int kFall[4] = {64, 62, 60, 57};  // E4 D4 C4, down to A3
  // The last gap is slightly longer than the others, so the tune slows into its final note.
  static constexpr double kAt[4] = {0.0, 0.3, 0.6, 0.95};
  for (int i = 0; i < 4; ++i) {
    // The final note rings longest and ends at 0.95 + 0.95 = 1.9 seconds, the full length of the
    // row.
    const float length = i == 3 ? 0.95f : 0.8f;
    m.Add(Pluck(kFall[i], length, 1.5f, 0.3f, n), kAt[i], 0.4f, 0.2f - 0.1f * static_cast<float>(i));
    m.Add(Mallet(kFall[i], modes::Marimba(), length, 1.2f, 0.0f, n), kAt[i], 0.25f, -0.2f);
  }
  // An A minor chord enters just before the last melody note and closes with it at about 1.9
  // seconds.
  for (int note : {57, 60, 64}) m.Add(Pad(note, 0.5f, 0.4f, 0.5f, 1200.0f), 0.9, 0.1f, Pan(n, 0.5f));
  m.Add(Pluck(45, 0.95f, 1.5f, 0.2f, n), 0.95, 0.35f);
}

// A chip landing in its holder: the most frequent sound of all, so a soft low tock with a glint on top.
void ChipHit(StereoMix& m, int v, synth::Noise& n) {
  const int note = Pentatonic(7 + v);  // E5, G5, A5
  m.Add(Mallet(note, modes::Wood(), 0.14f, 0.8f, 0.12f, n, 0.0015f), 0.0, 0.6f, Pan(n, 0.2f));
  m.Add(Mallet(note + 12, modes::Glass(), 0.1f, 0.1f, 0.0f, n), 0.0, 0.2f);
}

// The grains carry the sound, while the note under them makes a cascade of crushes tuneful.
void ChipCrush(StereoMix& m, int v, synth::Noise& n) {
  const int note = Pentatonic(8 + v);  // G5, A5, C6
  // A gain above 1 is fine here: it only sets the balance against the note and the pop, since the
  // finished mix is rescaled.
  m.Add(Crunch(0.22f, 28, 0.09f, 900.0f, 7000.0f, 5.0f, 0.007f, n), 0.0, 2.0f, Pan(n, 0.2f));
  m.Add(Mallet(note, modes::Marimba(), 0.27f, 0.25f, 0.0f, n), 0.005, 0.35f);
  // A quick pop: the pitch drops an octave in 0.05 seconds around the note, for variant 0 from C6
  // to C5.
  m.Add(Glide(Wave::Sine, NoteHz(note + 5), NoteHz(note - 7), 0.05f, 0.01f, Env(0.002f, 0.08f, 0.0f, 0.02f)), 0.0,
        0.25f);
}

// Heavier than ChipCrush: lower and longer grains, a falling thump beneath and a low wooden knock.
// The variants move only the knock, from C3 to D3; the grains differ through their seed.
void StoneCrush(StereoMix& m, int v, synth::Noise& n) {
  m.Add(Crunch(0.35f, 34, 0.14f, 300.0f, 2500.0f, 4.0f, 0.014f, n), 0.0, 1.6f, Pan(n, 0.2f));
  m.Add(Thump(140.0, 50.0, 0.25f), 0.0, 0.6f);
  m.Add(Mallet(v == 0 ? 48 : 50, modes::Wood(), 0.3f, 1.2f, 0.4f, n), 0.0, 0.5f);
}

// G6 then C7, close enough to sound like one sparkle, over a faint C6 shimmer.
void SugarCreate(StereoMix& m, int, synth::Noise& n) {
  m.Add(Mallet(91, modes::Bell(), 0.4f, 0.35f, 0.05f, n), 0.0, 0.4f, -0.2f);
  m.Add(Mallet(96, modes::Bell(), 0.35f, 0.35f, 0.05f, n), 0.06, 0.4f, 0.2f);
  m.Add(Shimmer(84, 2.0f, 1.2f, 0.2f, 0.03f, Env(0.005f, 0.3f, 0.0f, 0.1f)), 0.0, 0.15f);
}

void SugarCrush(StereoMix& m, int v, synth::Noise& n) {
  const int note = v == 0 ? 88 : 91;  // E6 / G6, each with the pentatonic note a fourth above
  m.Add(Crunch(0.3f, 20, 0.08f, 2500.0f, 9000.0f, 8.0f, 0.006f, n), 0.0, 1.1f, Pan(n, 0.2f));
  m.Add(Mallet(note, modes::Glass(), 0.4f, 0.4f, 0.0f, n), 0.0, 0.35f, -0.15f);
  m.Add(Mallet(note + 5, modes::Glass(), 0.35f, 0.4f, 0.0f, n), 0.05, 0.25f, 0.15f);
}

// The glide and the glass are timed together: the slide takes 0.22 seconds to rise from C4 to C5,
// and the first glass note strikes as it arrives.
void CreateBomb(StereoMix& m, int, synth::Noise& n) {
  m.Add(Glide(Wave::Triangle, NoteHz(60), NoteHz(72), 0.22f, 0.22f, Env(0.03f, 1.0f, 0.6f, 0.1f), 1800.0f), 0.0, 0.35f);
  m.Add(Puff(FilterKind::BandPass, 400.0f, 2500.0f, 1.5f, Env(0.1f, 1.0f, 0.7f, 0.05f), 0.2f, n), 0.0, 0.15f);
  m.Add(Mallet(79, modes::Glass(), 0.27f, 0.5f, 0.05f, n), 0.22, 0.35f, -0.2f);
  m.Add(Mallet(84, modes::Glass(), 0.25f, 0.5f, 0.05f, n), 0.25, 0.3f, 0.2f);
}

void BombCrush(StereoMix& m, int v, synth::Noise& n) {
  // The second variant starts and ends a little lower, in keeping with its lower root below.
  m.Add(Thump(v == 0 ? 120.0 : 100.0, v == 0 ? 40.0 : 38.0, 0.5f), 0.0, 0.9f);
  m.Add(Puff(FilterKind::LowPass, 2000.0f, 150.0f, 0.7f, Env(0.003f, 0.7f, 0.0f, 0.3f), 0.05f, n), 0.0, 0.6f);
  // Starts 10 milliseconds after the boom and spreads over a longer time than the other crunches,
  // so debris seems to follow the blast.
  m.Add(Crunch(0.8f, 40, 0.35f, 400.0f, 3000.0f, 3.0f, 0.015f, n), 0.01, 0.7f, Pan(n, 0.3f));
  const int root = v == 0 ? 48 : 45;  // C3 + G3, or A2 + E3
  m.Add(Mallet(root, modes::Marimba(), 1.0f, 0.9f, 0.0f, n), 0.0, 0.35f, -0.2f);
  m.Add(Mallet(root + 7, modes::Marimba(), 1.0f, 0.9f, 0.0f, n), 0.0, 0.3f, 0.2f);
}

// Two upward zips, left then right, trace the two directions of a cross, each rising an octave;
// the pluck on C6 at 0.2 ties them together.
void CreateCrossBomb(StereoMix& m, int, synth::Noise& n) {
  m.Add(Glide(Wave::Sine, NoteHz(74), NoteHz(86), 0.09f, 0.08f, Env(0.005f, 0.15f, 0.0f, 0.05f)), 0.0, 0.3f, -0.6f);
  m.Add(Glide(Wave::Sine, NoteHz(76), NoteHz(88), 0.09f, 0.08f, Env(0.005f, 0.15f, 0.0f, 0.05f)), 0.1, 0.3f, 0.6f);
  m.Add(Pluck(84, 0.28f, 0.6f, 0.6f, n), 0.2, 0.3f);
}

void CrossBombCrush(StereoMix& m, int v, synth::Noise& n) {
  // Two swishes flying out to the sides and one up the middle, as the lines clear.
  m.Add(Puff(FilterKind::BandPass, 4500.0f, 600.0f, 2.5f, Env(0.005f, 0.6f, 0.0f, 0.25f), 0.1f, n), 0.0, 0.45f, -0.8f);
  m.Add(Puff(FilterKind::BandPass, 4500.0f, 600.0f, 2.5f, Env(0.005f, 0.6f, 0.0f, 0.25f), 0.1f, n), 0.0, 0.45f, 0.8f);
  m.Add(Puff(FilterKind::BandPass, 600.0f, 4000.0f, 2.5f, Env(0.005f, 0.5f, 0.0f, 0.2f), 0.1f, n), 0.03, 0.3f);
  m.Add(Thump(110.0, 45.0, 0.4f), 0.0, 0.6f);
  const int root = v == 0 ? 72 : 74;  // C5 + G5, or D5 + A5
  m.Add(Pluck(root, 0.8f, 1.0f, 0.7f, n), 0.02, 0.25f, -0.3f);
  // A fifth higher and 15 milliseconds later than the root, so the two strings read as a quick
  // strum.
  m.Add(Pluck(root + 7, 0.8f, 1.0f, 0.7f, n), 0.035, 0.25f, 0.3f);
}

void CreateColorBomb(StereoMix& m, int, synth::Noise& n) {
  for (int i = 0; i < 10; ++i) {
    // Ten neighbouring steps, C5 up to A6, alternate between left and right so that the run seems
    // to swirl.
    m.Add(Mallet(Pentatonic(5 + i), modes::Glass(), 0.45f, 0.35f, 0.0f, n), i * 0.035, 0.25f,
          (i % 2 == 0 ? -0.4f : 0.4f));
  }
  // A ratio just off a whole number keeps the overtones from lining up exactly, which gives the
  // tone a slow shimmer.
  m.Add(Shimmer(72, 3.01f, 2.5f, 0.4f, 0.35f, Env(0.1f, 1.0f, 0.6f, 0.2f)), 0.0, 0.12f);
}

void ColorBombCrush(StereoMix& m, int v, synth::Noise& n) {
  for (int i = 0; i < 14; ++i) {
    // Variant 0 walks down evenly from step 17 to step 4. Variant 1 follows the same line but
    // strays up to one step either way, and draws an extra random value per note.
    const int step = v == 0 ? 17 - i : 16 - i + static_cast<int>(n.Unit() * 3.0f);
    m.Add(Mallet(Pentatonic(step), modes::Glass(), 0.6f, 0.4f, 0.0f, n), i * 0.05, 0.22f, Pan(n, 0.8f));
  }
  m.Add(Thump(110.0, 40.0, 0.5f), 0.0, 0.7f);
  m.Add(Puff(FilterKind::LowPass, 2500.0f, 200.0f, 0.7f, Env(0.003f, 0.6f, 0.0f, 0.3f), 0.05f, n), 0.0, 0.4f);
  // C major for variant 0, A minor for variant 1. Both chords use notes of the pentatonic scale,
  // so the falling glass notes fit over either.
  for (int note : {v == 0 ? 60 : 57, v == 0 ? 64 : 60, v == 0 ? 67 : 64}) {
    m.Add(Pad(note, 0.4f, 0.15f, 0.7f, 2200.0f), 0.05, 0.1f, Pan(n, 0.5f));
  }
  m.Add(Shimmer(84, 3.5f, 3.0f, 0.6f, 0.3f, Env(0.05f, 1.0f, 0.4f, 0.4f)), 0.0, 0.08f);
}

// A swarm sets off many at once; the variants chirp a step apart so that they do not ring in unison.
void LadybirdCreate(StereoMix& m, int v, synth::Noise& n) {
  const double low = v == 0 ? 91 : 88;
  const double mid = v == 0 ? 93 : 91;
  const double top = v == 0 ? 96 : 93;
  // The wings stay at one pitch and beat 38 times a second. The chirps come in at 0.18, as the
  // gate closes, so the two do not hide each other.
  m.Add(Flutter(1800.0f, 1800.0f, 38.0f, 0.2f, n), 0.0, 0.35f);
  const Adsr chirp = Env(0.004f, 0.1f, 0.0f, 0.03f);
  // Both chirps slide up to the same top note, the second from nearer by, like a question
  // repeated.
  m.Add(Glide(Wave::Sine, NoteHz(low), NoteHz(top), 0.06f, 0.05f, chirp), 0.18, 0.22f, 0.2f);
  m.Add(Glide(Wave::Sine, NoteHz(mid), NoteHz(top), 0.05f, 0.04f, chirp), 0.27, 0.18f, 0.3f);
}

void LadybirdCrush(StereoMix& m, int v, synth::Noise& n) {
  // Counted in scale steps: the closing notes are G5 and C6 for variant 0, C6 and E6 for variant
  // 1.
  const int up = v == 0 ? 0 : 2;
  // The flight comes first: the wings rise in pitch for 0.4 seconds, then the pop, thump and two
  // notes mark the landing. The sounds also move from left to right, so changing this gate means
  // moving the later starts as well.
  m.Add(Flutter(1200.0f, 3500.0f, 42.0f, 0.4f, n), 0.0, 0.35f, -0.2f);
  m.Add(Glide(Wave::Sine, 600.0, 1200.0, 0.04f, 0.02f, Env(0.002f, 0.1f, 0.0f, 0.03f)), 0.4, 0.3f, 0.2f);
  m.Add(Mallet(Pentatonic(8 + up), modes::Marimba(), 0.35f, 0.5f, 0.0f, n), 0.45, 0.35f, 0.2f);
  m.Add(Mallet(Pentatonic(10 + up), modes::Marimba(), 0.3f, 0.5f, 0.0f, n), 0.55, 0.35f, 0.4f);
  m.Add(Thump(140.0, 60.0, 0.25f), 0.42, 0.35f);
}

// Soft pads make a bed on C, E, G and A, and three bells climb over it from left to right, with
// slightly widening gaps.
void RainbowHeartCreate(StereoMix& m, int, synth::Noise& n) {
  for (int note : {72, 76, 79, 81}) m.Add(Pad(note, 0.25f, 0.12f, 0.4f, 2500.0f), 0.0, 0.08f, Pan(n, 0.6f));
  m.Add(Mallet(76, modes::Bell(), 0.6f, 0.6f, 0.0f, n), 0.05, 0.3f, -0.3f);
  m.Add(Mallet(81, modes::Bell(), 0.55f, 0.6f, 0.0f, n), 0.12, 0.3f, 0.0f);
  m.Add(Mallet(88, modes::Bell(), 0.5f, 0.6f, 0.0f, n), 0.2, 0.3f, 0.3f);
}

void RainbowHeartCrush(StereoMix& m, int, synth::Noise& n) {
  for (int i = 0; i < 12; ++i) {
    // Twelve scale steps from C4 to D6 sweep across the stereo field, from -0.6 to about 0.6, as a
    // rainbow would. The last starts at 0.44, just before the closing chord at 0.5.
    m.Add(Pluck(Pentatonic(i), 1.0f, 1.2f, 0.55f, n), i * 0.04, 0.25f, -0.6f + 0.11f * static_cast<float>(i));
  }
  m.Add(Thump(100.0, 45.0, 0.4f), 0.0, 0.5f);
  m.Add(Puff(FilterKind::LowPass, 1800.0f, 200.0f, 0.7f, Env(0.003f, 0.5f, 0.0f, 0.2f), 0.04f, n), 0.0, 0.3f);
  for (int note : {84, 88, 91}) m.Add(Mallet(note, modes::Glass(), 0.9f, 0.8f, 0.0f, n), 0.5, 0.2f, Pan(n, 0.5f));
}

void JellyrHit(StereoMix& m, int v, synth::Noise& n) {
  const int note = v == 0 ? 67 : 69;  // G4 / A4
  // Falls a fifth onto the note in 0.05 seconds, then the fast, wide vibrato gives the wobble of
  // jelly.
  m.Add(Glide(Wave::Sine, NoteHz(note + 7), NoteHz(note), 0.05f, 0.05f, Env(0.003f, 0.3f, 0.0f, 0.05f), 0.0f, 13.0f,
              0.8f),
        0.0, 0.5f);
  m.Add(Puff(FilterKind::LowPass, 1200.0f, 1200.0f, 0.7f, Env(0.001f, 0.04f, 0.0f, 0.04f), 0.01f, n), 0.0, 0.25f);
}

// The wet burst comes from low-passed noise falling in pitch, the wobble from the vibrato on the
// glide. The few low grains are kept quiet so that it does not sound brittle.
void JellyCrush(StereoMix& m, int v, synth::Noise& n) {
  const int note = v == 0 ? 76 : 74;  // E5 / D5, wobbling down an octave
  m.Add(Puff(FilterKind::LowPass, 2500.0f, 300.0f, 1.5f, Env(0.002f, 0.25f, 0.0f, 0.2f), 0.04f, n), 0.0, 0.5f);
  m.Add(Glide(Wave::Sine, NoteHz(note), NoteHz(note - 12), 0.2f, 0.15f, Env(0.005f, 0.3f, 0.0f, 0.1f), 1500.0f, 16.0f,
              1.0f),
        0.0, 0.35f);
  m.Add(Crunch(0.2f, 10, 0.06f, 300.0f, 1500.0f, 2.0f, 0.01f, n), 0.0, 0.2f);
}

void BlockHit(StereoMix& m, int v, synth::Noise& n) {
  const int note = v == 0 ? 60 : 62;  // C4 / D4
  // The variants differ in pitch by a whole tone, and the strong click makes the blow feel hard.
  // The quieter octave above adds definition without making it ring.
  m.Add(Mallet(note, modes::Wood(), 0.22f, 1.3f, 0.5f, n), 0.0, 0.7f, Pan(n, 0.15f));
  m.Add(Mallet(note + 12, modes::Wood(), 0.1f, 0.6f, 0.0f, n), 0.0, 0.25f);
}

void BlockCrush(StereoMix& m, int v, synth::Noise& n) {
  // One row of falling knocks per variant, picked directly by v, so the rows must cover the
  // variant count in the Effects table.
  static constexpr int kKnocks[2][3] = {{60, 57, 55}, {62, 60, 57}};
  m.Add(Crunch(0.4f, 26, 0.15f, 500.0f, 3500.0f, 3.5f, 0.012f, n), 0.0, 1.2f, Pan(n, 0.2f));
  static constexpr float kGain[3] = {0.45f, 0.35f, 0.3f};
  for (int i = 0; i < 3; ++i) {
    // The knocks come 0.075 seconds apart, each quieter than the last and at its own random place,
    // like pieces tumbling away.
    m.Add(Mallet(kKnocks[v][i], modes::Wood(), 0.2f, 1.0f, 0.3f, n), i * 0.075, kGain[i], Pan(n, 0.5f));
  }
  m.Add(Thump(150.0, 60.0, 0.2f), 0.0, 0.3f);
}

// Grains spread over much of the sound make a rustle rather than a snap; a dull low string and a
// small note suggest something pushing up.
void WeedCreate(StereoMix& m, int, synth::Noise& n) {
  m.Add(Crunch(0.35f, 30, 0.25f, 2500.0f, 8000.0f, 1.5f, 0.02f, n), 0.0, 0.5f, Pan(n, 0.3f));
  m.Add(Pluck(55, 0.4f, 0.6f, 0.2f, n), 0.02, 0.3f);
  m.Add(Mallet(67, modes::Marimba(), 0.3f, 0.4f, 0.0f, n), 0.08, 0.2f, 0.2f);
}

void WeedCrush(StereoMix& m, int v, synth::Noise& n) {
  // Less spread out than in WeedCreate and with shorter grains, so the leaves tear instead of
  // rustling.
  m.Add(Crunch(0.3f, 24, 0.15f, 3000.0f, 9000.0f, 2.0f, 0.012f, n), 0.0, 0.8f, Pan(n, 0.3f));
  m.Add(Mallet(v == 0 ? 84 : 86, modes::Wood(), 0.08f, 0.4f, 0.6f, n), 0.0, 0.45f);  // the twig snapping
  m.Add(Pluck(v == 0 ? 67 : 69, 0.35f, 0.5f, 0.4f, n), 0.01, 0.25f);
}

void MagicFinger(StereoMix& m, int, synth::Noise& n) {
  static constexpr int kSteps[4] = {5, 7, 8, 10};  // C5 E5 G5 C6
  for (int i = 0; i < 4; ++i) {
    // The metallic notes climb a C major chord from left to right, 0.12 seconds apart.
    m.Add(Shimmer(Pentatonic(kSteps[i]), 2.0f, 1.5f, 0.4f, 0.05f, Env(0.004f, 0.9f, 0.0f, 0.2f)), i * 0.12, 0.2f,
          -0.3f + 0.2f * static_cast<float>(i));
  }
  for (int i = 0; i < 12; ++i) {
    // Sparkles start between 0.1 and 0.9 seconds and last 0.3, so they end by 1.2, within the 1.3
    // of the row.
    const double at = n.Range(0.1f, 0.9f);
    m.Add(Mallet(Pentatonic(13 + static_cast<int>(n.Unit() * 5.0f)), modes::Glass(), 0.3f, 0.25f, 0.0f, n), at, 0.1f,
          Pan(n, 0.8f));
  }
  for (int note : {72, 79}) m.Add(Pad(note, 0.5f, 0.3f, 0.5f, 2000.0f), 0.0, 0.06f, Pan(n, 0.4f));
}

// Loudness tiers (loudest 50 ms, root-mean-square of full scale): the landing tock that plays all the time
// sits lowest, the big moments highest.
constexpr float kTap = 0.063f;   // -24 dB
constexpr float kUi = 0.11f;     // -19 dB
constexpr float kSmall = 0.16f;  // -16 dB
constexpr float kMedium = 0.2f;  // -14 dB
constexpr float kBig = 0.28f;    // -11 dB
// Ceiling for the highest sample of an effect. A sharp, brief sound may reach it before its
// loudness tier, and then stays quieter than the tier asks.
constexpr float kPeakLimit = 0.9f;

// One row of the effects table: what the recipe needs and how RenderSound finishes the result.
struct Effect {
  const char* name;
  // Variants are numbered from 0, so 3 allows 0, 1 and 2. A recipe must handle each of them.
  int variants;
  // Length of the whole buffer, reverb included. Voices and their tails have to fit, since the end
  // is faded out.
  double seconds;
  float loudness;
  float room;
  float wet;
  // A plain function pointer, so a recipe keeps no state of its own and gets everything through
  // its arguments.
  Recipe recipe;
  // Rows may leave this out. ChipCrush and SugarCrush raise it to 12000 so that their bright
  // grains are not dulled.
  float toneHz = 9000.0f;  // final low pass: everything stays soft
};

// The order of this table is the catalogue's order.
const std::vector<Effect>& Effects() {
  // The name is both the lookup key and part of the noise seed, so renaming a row also changes its
  // random details.
  static const std::vector<Effect> effects = {
      {"UIButton", 2, 0.16, kUi, 0.3f, 0.05f, UIButton},
      {"Buy", 1, 0.48, kSmall, 0.5f, 0.12f, Buy},
      {"SwapSuccess", 3, 0.32, kSmall, 0.4f, 0.08f, SwapSuccess},
      {"SwapFailed", 2, 0.42, kSmall, 0.4f, 0.08f, SwapFailed},
      {"Shuffle", 1, 0.95, kMedium, 0.5f, 0.12f, Shuffle},
      {"TargetIsReached", 1, 1.6, kMedium, 0.7f, 0.25f, TargetIsReached},
      {"NoMoreMoves", 1, 1.05, kMedium, 0.6f, 0.18f, NoMoreMoves},
      {"TimeWarrning", 1, 0.32, kUi, 0.4f, 0.08f, TimeWarrning},
      {"YouWin", 1, 2.4, kBig, 0.75f, 0.28f, YouWin},
      {"YouLose", 1, 1.9, kBig, 0.7f, 0.25f, YouLose},
      {"ChipHit", 3, 0.16, kTap, 0.3f, 0.05f, ChipHit},
      {"ChipCrush", 3, 0.3, kSmall, 0.4f, 0.08f, ChipCrush, 12000.0f},
      {"StoneCrush", 2, 0.45, kSmall, 0.5f, 0.1f, StoneCrush},
      {"SugarCreate", 1, 0.45, kSmall, 0.5f, 0.12f, SugarCreate},
      {"SugarCrush", 2, 0.45, kSmall, 0.5f, 0.1f, SugarCrush, 12000.0f},
      {"CreateBomb", 1, 0.5, kSmall, 0.5f, 0.12f, CreateBomb},
      {"BombCrush", 2, 1.1, kBig, 0.8f, 0.2f, BombCrush},
      {"CreateCrossBomb", 1, 0.5, kSmall, 0.5f, 0.12f, CreateCrossBomb},
      {"CrossBombCrush", 2, 0.9, kBig, 0.7f, 0.18f, CrossBombCrush},
      {"CreateColorBomb", 1, 0.75, kMedium, 0.6f, 0.18f, CreateColorBomb},
      {"ColorBombCrush", 2, 1.5, kBig, 0.8f, 0.22f, ColorBombCrush},
      {"LadybirdCreate", 2, 0.45, kSmall, 0.5f, 0.1f, LadybirdCreate},
      {"LadybirdCrush", 2, 0.85, kMedium, 0.6f, 0.15f, LadybirdCrush},
      {"RainbowHeartCreate", 1, 0.8, kMedium, 0.6f, 0.18f, RainbowHeartCreate},
      {"RainbowHeartCrush", 1, 1.5, kBig, 0.75f, 0.22f, RainbowHeartCrush},
      {"JellyrHit", 2, 0.35, kSmall, 0.4f, 0.08f, JellyrHit},
      {"JellyCrush", 2, 0.45, kSmall, 0.4f, 0.1f, JellyCrush},
      {"BlockHit", 2, 0.25, kUi, 0.4f, 0.06f, BlockHit},
      {"BlockCrush", 2, 0.5, kSmall, 0.5f, 0.1f, BlockCrush},
      {"WeedCreate", 1, 0.45, kSmall, 0.5f, 0.1f, WeedCreate},
      {"WeedCrush", 2, 0.45, kSmall, 0.5f, 0.1f, WeedCrush},
      {"MagicFinger", 1, 1.3, kMedium, 0.7f, 0.22f, MagicFinger},
  };
  return effects;
}

// --- music ------------------------------------------------------------------------------------------------

struct Chord {
  int bass;                // root in the bass octave
  int third;               // 4 major, 3 minor
  std::array<int, 3> pad;  // close voicing around middle C, so chords move by small steps
};

// The voicings keep common notes where they can: from C to A minor only the lowest pad note moves,
// from 55 to 57.
const Chord kC{48, 4, {55, 60, 64}};
const Chord kAm{45, 3, {57, 60, 64}};
const Chord kF{41, 4, {57, 60, 65}};
const Chord kG{43, 4, {55, 59, 62}};
const Chord kEm{40, 3, {55, 59, 64}};

// One melody note. Bars and beats count from 0 and both beat fields are in quarter notes: {1, 2,
// 72, 1} is C5 on the third beat of the second bar, one beat long.
struct Note {
  int bar;
  double beat;
  int midi;
  double beats;
};

// A loop of whole 4/4 bars rendered with a tail long enough for the reverb to die away; the tail is folded
// back onto the start, so the loop's seam sounds like any other moment of the track.
class Arrangement {
 public:
  // The loop length is worked out first because the mix is sized from it. MapTrack has 8 * 4 * 60
  // / 80 = 24 seconds, LevelTrack 12 * 4 * 60 / 120 = 24 too, and each mix gets 4 more for the
  // tail.
  Arrangement(double bpm, int bars, uint32_t seed)
      : bpm_(bpm), loopSeconds_(bars * 4 * 60.0 / bpm), mix_(loopSeconds_ + kTailSeconds), noise_(seed) {}

  // At 80 beats a minute, bar 3 beat 2 is (12 + 2) * 0.75 = 10.5 seconds.
  double At(int bar, double beat) const { return (bar * 4 + beat) * 60.0 / bpm_; }
  double Beats(double beats) const { return beats * 60.0 / bpm_; }
  // Hands out the arrangement's own mix, so voices added through it are what Finish processes.
  StereoMix& mix() { return mix_; }
  synth::Noise& noise() { return noise_; }

  // Both tracks end up equally loud, so a page change does not jump in level.
  PcmBuffer Finish(float room, float damping, float wet) {
    // The order matters: the reverb must spread into the tail before the tail is folded, or its
    // echoes would break off at the seam.
    synth::Reverb(room, damping).Apply(mix_, wet);
    mix_.HighPass(25.0f);
    mix_.FadeOut(0.5);  // whatever still rings at the very end of the tail is far below hearing
    // Rounded to the nearest sample, because a tiny error in the floating-point product could
    // otherwise lose one.
    mix_.FoldTail(static_cast<int>(std::lround(loopSeconds_ * synth::kSampleRate)));
    // Measured over the whole loop after folding, so the overlapped tail counts and short accents
    // do not decide the level.
    const float rms = mix_.Loudness(loopSeconds_);
    // Turns the wanted loudness into a wanted peak. A loop at 0.16 with peak 0.8 needs 0.08 / 0.16
    // * 0.8 = 0.4. A spiky one stops at 0.6, and silence takes the 0 branch instead of dividing by
    // zero.
    const float peak = rms > 0.0f ? std::min(kMusicPeakLimit, kMusicLoudness / rms * mix_.Peak()) : 0.0f;
    return mix_.TakePcm(peak);
  }

 private:
  static constexpr double kTailSeconds = 4.0;
  static constexpr float kMusicLoudness = 0.08f;  // -22 dB: a bed under the effects
  static constexpr float kMusicPeakLimit = 0.6f;
  double bpm_;
  // Must stay declared before mix_, since members are initialised in this order and the mix's
  // length uses it.
  double loopSeconds_;
  StereoMix mix_;
  synth::Noise noise_;
};

// Calm, for the map: nylon arpeggios, a marimba tune, a soft pad; 80 beats a minute, eight bars.
PcmBuffer MapTrack() {
  Arrangement a(80.0, 8, Seed("Map", 0));
  synth::Noise& n = a.noise();
  // One chord a bar, so the list must match the bar count given above and the bars of the tune
  // below.
  const Chord chords[8] = {kC, kAm, kF, kG, kC, kEm, kF, kG};
  static constexpr float kAccent[8] = {1.0f, 0.7f, 0.85f, 0.7f, 0.9f, 0.7f, 0.8f, 0.7f};
  for (int bar = 0; bar < 8; ++bar) {
    const Chord& c = chords[bar];
    const int root = c.bass + 12;
    const int third = c.third;
    // Up and back down over root, fifth, octave, third and high fifth. In C this is 60, 67, 72,
    // 76, 79, 76, 72, 67; in A minor the third is one semitone narrower.
    const int arp[8] = {root,      root + 7,          root + 12, root + 12 + third,
                        root + 19, root + 12 + third, root + 12, root + 7};
    for (int i = 0; i < 8; ++i) {
      // Eighth notes are 0.375 seconds apart but ring for 2.2, so they blur into one another. The
      // accents stop the pattern from sounding mechanical.
      a.mix().Add(Pluck(arp[i], 2.2f, 2.2f, 0.3f, n), a.At(bar, i * 0.5), 0.18f * kAccent[i], -0.35f);
    }
    // Root on the first beat, fifth on the third, both left to ring into what follows.
    a.mix().Add(Pluck(c.bass, 3.0f, 3.0f, 0.12f, n), a.At(bar, 0), 0.5f, 0.0f);
    a.mix().Add(Pluck(c.bass + 7, 2.5f, 2.5f, 0.12f, n), a.At(bar, 2), 0.35f, 0.0f);
    static constexpr float kPadPan[3] = {-0.4f, 0.0f, 0.4f};
    for (int i = 0; i < 3; ++i) {
      // Held for the bar's 3 seconds plus 0.2, with a slow release, so neighbouring chords melt
      // together. The last bar's pad runs past the loop and comes back at the start through the
      // fold.
      a.mix().Add(Pad(c.pad[i], static_cast<float>(a.Beats(4.0)) + 0.2f, 1.0f, 1.4f, 1000.0f), a.At(bar, 0), 0.035f,
                  kPadPan[i]);
    }
  }
  static const Note kTune[] = {
      {0, 0, 76, 1.5}, {0, 1.5, 79, 0.5}, {0, 2, 81, 1}, {0, 3, 79, 1},  // C
      {1, 0, 76, 2},   {1, 2, 72, 1},     {1, 3, 74, 1},                 // Am
      {2, 0, 72, 1.5}, {2, 1.5, 74, 0.5}, {2, 2, 69, 2},                 // F
      {3, 0, 67, 1},   {3, 1, 69, 1},     {3, 2, 74, 2},                 // G
      {4, 0, 76, 1.5}, {4, 1.5, 79, 0.5}, {4, 2, 84, 1}, {4, 3, 81, 1},  // C
      {5, 0, 79, 2},   {5, 2, 76, 1},     {5, 3, 74, 1},                 // Em
      {6, 0, 72, 1},   {6, 1, 69, 1},     {6, 2, 72, 1}, {6, 3, 74, 1},  // F
      {7, 0, 74, 1.5}, {7, 1.5, 76, 0.5}, {7, 2, 74, 1}, {7, 3, 71, 1},  // G
  };
  for (const Note& note : kTune) {
    // Lets a note ring a second beyond its written length, up to 2.2: one beat gives 0.75 + 1 =
    // 1.75, two beats would give 2.5 and are cut to 2.2.
    const auto length = static_cast<float>(std::min(a.Beats(note.beats) + 1.0, 2.2));
    a.mix().Add(Mallet(note.midi, modes::Marimba(), length, 1.3f, 0.0f, n, 0.005f), a.At(note.bar, note.beat), 0.16f,
                0.25f);
    if (note.bar >= 4) {  // the second half sparkles a little more
      a.mix().Add(Mallet(note.midi + 12, modes::Bell(), length, 0.8f, 0.0f, n, 0.004f), a.At(note.bar, note.beat),
                  0.05f, 0.4f);
    }
  }
  return a.Finish(0.8f, 0.5f, 0.32f);
}

// Livelier, for play: bouncing bass, a marimba ostinato, a plucked tune, light percussion; 120 beats a
// minute, twelve bars.
PcmBuffer LevelTrack() {
  Arrangement a(120.0, 12, Seed("Level", 0));
  synth::Noise& n = a.noise();
  // Twelve chords for twelve bars; the tune below is written over this order, so change them
  // together.
  const Chord chords[12] = {kC, kG, kAm, kF, kC, kG, kF, kG, kAm, kF, kC, kG};

  // Percussion repeats identically, so each hit is rendered once.
  const Voice kick = Thump(110.0, 48.0, 0.25f);
  // Rendering this and the shakers draws from the shared noise before the loop starts, so moving
  // them changes the notes that follow.
  const Voice rim = Mallet(74, modes::Wood(), 0.1f, 0.5f, 0.4f, n);
  const Voice shaker[2] = {
      Puff(FilterKind::HighPass, 6000.0f, 6000.0f, 0.7f, Env(0.004f, 0.05f, 0.0f, 0.03f), 0.015f, n),
      Puff(FilterKind::HighPass, 7000.0f, 5000.0f, 0.7f, Env(0.008f, 0.06f, 0.0f, 0.03f), 0.02f, n)};

  for (int bar = 0; bar < 12; ++bar) {
    const Chord& c = chords[bar];
    // Kick on the first and third beats, rim on the second and fourth, with the opening beat a
    // little stronger.
    a.mix().Add(kick, a.At(bar, 0), 0.22f);
    a.mix().Add(kick, a.At(bar, 2), 0.18f);
    a.mix().Add(rim, a.At(bar, 1), 0.1f, 0.2f);
    a.mix().Add(rim, a.At(bar, 3), 0.1f, 0.2f);
    // The second shaker falls between the beats and is the louder one, which gives the track its
    // lift.
    for (int i = 0; i < 8; ++i) a.mix().Add(shaker[i % 2], a.At(bar, i * 0.5), i % 2 == 1 ? 0.06f : 0.035f, 0.5f);

    static constexpr double kBassBeat[5] = {0.0, 1.5, 2.0, 3.0, 3.5};
    // Semitones above the chord's root: root, root, fifth, octave, fifth. In C that is 48, 48, 55,
    // 60, 55.
    static constexpr int kBassStep[5] = {0, 0, 7, 12, 7};
    for (int i = 0; i < 5; ++i) {
      a.mix().Add(Pluck(c.bass + kBassStep[i], 0.9f, 0.9f, 0.2f, n), a.At(bar, kBassBeat[i]), i == 0 ? 0.32f : 0.25f);
    }
    // Rocks through the pad's notes in eighths, with the fifth one lifted an octave to mark the
    // middle of the bar. In C: 55, 60, 64, 60, 67, 60, 64, 60.
    const int ostinato[8] = {c.pad[0], c.pad[1], c.pad[2], c.pad[1], c.pad[0] + 12, c.pad[1], c.pad[2], c.pad[1]};
    for (int i = 0; i < 8; ++i) {
      a.mix().Add(Mallet(ostinato[i], modes::Marimba(), 0.8f, 0.6f, 0.0f, n, 0.004f), a.At(bar, i * 0.5),
                  i % 2 == 0 ? 0.1f : 0.08f, 0.35f);
    }
    static constexpr float kPadPan[3] = {-0.5f, 0.0f, 0.5f};
    for (int i = 0; i < 3; ++i) {
      a.mix().Add(Pad(c.pad[i], static_cast<float>(a.Beats(4.0)), 0.3f, 0.8f, 1400.0f), a.At(bar, 0), 0.03f,
                  kPadPan[i]);
    }
  }
  // One bar a line, over the chords above.
  // clang-format off
  static const Note kTune[] = {
      {0, 0, 79, .5},  {0, .5, 76, .5},  {0, 1, 79, .5},  {0, 1.5, 81, .5},  {0, 2, 79, 1},  {0, 3, 76, .5},
      {0, 3.5, 74, .5},
      {1, 0, 74, 1},   {1, 1, 67, .5},   {1, 1.5, 71, .5}, {1, 2, 74, 1},    {1, 3, 76, .5}, {1, 3.5, 74, .5},
      {2, 0, 72, 1},   {2, 1, 76, .5},   {2, 1.5, 81, .5}, {2, 2, 79, 1},    {2, 3, 76, 1},
      {3, 0, 69, .5},  {3, .5, 72, .5},  {3, 1, 77, 1},   {3, 2, 76, 1},     {3, 3, 72, .5}, {3, 3.5, 74, .5},
      {4, 0, 79, .5},  {4, .5, 76, .5},  {4, 1, 79, .5},  {4, 1.5, 81, .5},  {4, 2, 84, 1},  {4, 3, 81, .5},
      {4, 3.5, 79, .5},
      {5, 0, 79, 1},   {5, 1, 74, .5},   {5, 1.5, 76, .5}, {5, 2, 74, 1},    {5, 3, 71, 1},
      {6, 0, 69, .5},  {6, .5, 72, .5},  {6, 1, 77, .5},  {6, 1.5, 76, .5},  {6, 2, 72, 1},  {6, 3, 69, 1},
      {7, 0, 67, 1},   {7, 1, 71, .5},   {7, 1.5, 74, .5}, {7, 2, 79, 2},
      {8, 0, 76, 1.5}, {8, 1.5, 81, .5}, {8, 2, 84, .5},  {8, 2.5, 81, .5},  {8, 3, 76, 1},
      {9, 0, 77, 1},   {9, 1, 72, .5},   {9, 1.5, 69, .5}, {9, 2, 72, 1},    {9, 3, 74, 1},
      {10, 0, 76, .5}, {10, .5, 79, .5}, {10, 1, 84, 1},  {10, 2, 79, .5},   {10, 2.5, 76, .5}, {10, 3, 72, 1},
      {11, 0, 74, 1.5}, {11, 1.5, 76, .5}, {11, 2, 74, .5}, {11, 2.5, 71, .5}, {11, 3, 67, 1},
  };
  // clang-format on

  for (const Note& note : kTune) {
    // A shorter ring than on the map, to keep the quicker tune clear: one beat gives 0.5 + 0.6 =
    // 1.1 seconds, two beats are held to 1.4.
    const auto length = static_cast<float>(std::min(a.Beats(note.beats) + 0.6, 1.4));
    a.mix().Add(Pluck(note.midi, length, 1.0f, 0.6f, n), a.At(note.bar, note.beat), 0.3f, -0.15f);
    if (note.bar >= 8) {  // the last phrase doubles the tune with a bell an octave up
      a.mix().Add(Mallet(note.midi + 12, modes::Bell(), length, 0.6f, 0.0f, n, 0.003f), a.At(note.bar, note.beat),
                  0.05f, -0.4f);
    }
  }
  // A smaller room and less reverb than the map track, so the faster rhythm stays crisp.
  return a.Finish(0.7f, 0.5f, 0.25f);
}

// Pairs a track's name with the function that renders it, so MusicTracks can list names without
// rendering.
struct Track {
  const char* name;
  PcmBuffer (*render)();
};

const std::vector<Track>& Tracks() {
  // Both MusicTracks and RenderMusic read this table, so a new track needs its function and one
  // row here.
  static const std::vector<Track> tracks = {{"Map", MapTrack}, {"Level", LevelTrack}};
  return tracks;
}

}  // namespace

// Copies just the names and variant counts out of Effects on the first call, then returns the same
// list, so what callers see cannot drift from what RenderSound accepts.
const std::vector<SoundSpec>& SoundCatalog() {
  static const std::vector<SoundSpec> catalog = [] {
    std::vector<SoundSpec> specs;
    for (const Effect& e : Effects()) specs.push_back({e.name, e.variants});
    return specs;
  }();
  return catalog;
}

// Built once from Tracks, in its order; the returned reference stays valid between calls.
const std::vector<std::string>& MusicTracks() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const Track& t : Tracks()) list.emplace_back(t.name);
    return list;
  }();
  return names;
}

// Finds the row by name, lets its recipe fill a mix, then filters, adds the room, fades and levels
// it. It renders afresh on each call and stores nothing, so a caller that plays a sound often
// should keep the buffer.
PcmBuffer RenderSound(const std::string& name, int variant) {
  for (const Effect& e : Effects()) {
    if (name != e.name) continue;
    // An out-of-range variant gives an empty buffer. The check must come before the recipe,
    // because BlockCrush indexes an array with the variant.
    if (variant < 0 || variant >= e.variants) return {};
    StereoMix mix(e.seconds);
    synth::Noise noise(Seed(name, variant));
    e.recipe(mix, variant, noise);
    // Both filters run before the reverb, so the room only echoes the softened sound.
    mix.LowPass(e.toneHz);
    mix.HighPass(25.0f);
    synth::Reverb(e.room, 0.5f).Apply(mix, e.wet);
    // The buffer may end while the reverb still sounds, so it is faded to avoid a click. UIButton
    // gets 0.16 * 0.15 = 0.024 seconds; sounds of 0.2 seconds or more get the full 0.03.
    mix.FadeOut(std::min(0.03, e.seconds * 0.15));
    // Judged by the loudest 50 milliseconds, so a short tock and a long fanfare can be compared;
    // an average over the whole length would make long tails seem quiet.
    const float loudness = mix.Loudness(0.05);
    // The peak is scaled by wanted over measured loudness. At tier 0.16, a measured 0.08 with peak
    // 0.3 gives 0.6; with peak 0.5 it would give 1.0 and is held to 0.9. A silent mix gives 0.
    const float peak = loudness > 0.0f ? std::min(kPeakLimit, e.loudness / loudness * mix.Peak()) : 0.0f;
    return mix.TakePcm(peak);
  }
  // An unknown name gives an empty buffer too, so callers cannot tell it from a bad variant.
  return {};
}

// Renders the whole loop at each call, and gives an empty buffer for a name that is not in Tracks.
PcmBuffer RenderMusic(const std::string& name) {
  for (const Track& t : Tracks()) {
    if (name == t.name) return t.render();
  }
  return {};
}
