// The sound bank: every played name exists, renders audible unclipped audio of the right length, the same
// every time; tracks loop without a seam; WAV files carry correct sizes.
#include "content/sound_bank.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/sound_test.hpp"
#include "platform/wav_file.hpp"

namespace {

// Every sound name the game's code plays, in the order the audio design lists them.
// clang-format off
const std::vector<std::string> kPlayedNames = {
    "UIButton", "Buy", "SwapSuccess", "SwapFailed", "Shuffle", "TargetIsReached", "NoMoreMoves", "TimeWarrning",
    "YouWin", "YouLose", "ChipHit", "ChipCrush", "StoneCrush", "SugarCreate", "SugarCrush", "CreateBomb", "BombCrush",
    "CreateCrossBomb", "CrossBombCrush", "CreateColorBomb", "ColorBombCrush", "LadybirdCreate", "LadybirdCrush",
    "RainbowHeartCreate", "RainbowHeartCrush", "JellyrHit", "JellyCrush", "BlockHit", "BlockCrush", "WeedCreate",
    "WeedCrush", "MagicFinger"};
// clang-format on

// Bombs, mixes, wins and other big moments may ring longer than the half second every other effect keeps to.
const std::set<std::string> kBigEvents = {
    "Shuffle",        "TargetIsReached", "NoMoreMoves",        "YouWin",
    "YouLose",        "BombCrush",       "CrossBombCrush",     "CreateColorBomb",
    "ColorBombCrush", "LadybirdCrush",   "RainbowHeartCreate", "RainbowHeartCrush",
    "MagicFinger"};

// Sounds that fire many times in a cascade; one recording repeated would sound like a machine gun.
const std::vector<std::string> kRepeating = {"ChipCrush", "ChipHit", "SwapSuccess"};

// The size of the lowest 16-bit sample, 2 to the 15th. Loudness limits below are fractions of it:
// 0.95 of full scale is 31129.6, so a peak of 31129 is the highest that passes.
constexpr double kFullScale = 32768.0;

// The largest distance from zero over both channels, or 0 for an empty buffer. It is kept as an
// int because the size of -32768 does not fit in 16 bits.
int Peak(const PcmBuffer& pcm) {
  int peak = 0;
  for (int16_t s : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// Takes a range in frames, not samples, and pools the channels into one level. A range that runs
// past the end is cut short, and one that holds no samples gives 0 instead of dividing by zero.
double Rms(const PcmBuffer& pcm, std::size_t firstFrame, std::size_t frames) {
  double sum = 0.0;
  std::size_t count = 0;
  for (std::size_t f = firstFrame; f < firstFrame + frames && f < pcm.frames(); ++f) {
    for (int c = 0; c < pcm.channels; ++c) {
      // Samples are interleaved, so channel c of frame f sits at f * channels + c; in stereo,
      // frame 3 starts at sample 6.
      const double s = pcm.samples[f * pcm.channels + c];
      sum += s * s;
      ++count;
    }
  }
  return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
}

// Root-mean-square of the difference of two buffers, relative to the louder one's level.
double RelativeDifference(const PcmBuffer& a, const PcmBuffer& b) {
  // The shorter buffer is treated as padded with silence, so a difference in length counts as a
  // difference in sound.
  const std::size_t n = std::max(a.samples.size(), b.samples.size());
  double diff = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double x = i < a.samples.size() ? a.samples[i] : 0.0;
    const double y = i < b.samples.size() ? b.samples[i] : 0.0;
    diff += (x - y) * (x - y);
  }
  const double level = std::max(Rms(a, 0, a.frames()), Rms(b, 0, b.frames()));
  // Dividing by the louder level makes the result independent of volume and of argument order; a
  // buffer compared with silence of equal length gives 1. At least one of the two must hold some
  // sound, or the level is zero.
  return std::sqrt(diff / static_cast<double>(n)) / level;
}

// Gives a path unique to the tag, the running test and the process, and clears what an earlier run
// left there. The folder itself is not created: some callers make it and others depend on its
// absence. It must be called from inside a test, because outside one there is no current test to
// name.
std::filesystem::path FreshFolder(const std::string& tag) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  auto dir = std::filesystem::temp_directory_path() /
             ("m3_sound_" + tag + "_" + info->name() + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

// Stream buffer iterators copy raw bytes, whitespace included. A file that cannot be opened gives
// an empty vector, so callers check the size before they read fields.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

uint32_t U32(const std::vector<unsigned char>& b, std::size_t at) {
  // WAV numbers are little-endian, lowest byte first. The top byte is made unsigned before the
  // shift, because a value of 128 or more moved up by 24 bits does not fit in a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<unsigned char>& b, std::size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
std::string Tag(const std::vector<unsigned char>& b, std::size_t at) {
  // The length is given explicitly because chunk tags have no terminating zero.
  return std::string(reinterpret_cast<const char*>(b.data()) + at, 4);
}

TEST(SoundCatalog, HoldsEveryPlayedNameExactlyOnce) {
  std::multiset<std::string> names;
  for (const SoundSpec& sound : SoundCatalog()) names.insert(sound.name);
  for (const std::string& name : kPlayedNames) EXPECT_EQ(names.count(name), 1u) << name;
  // The loop above checks only the names the game plays. This also catches a duplicate among other
  // catalogue entries, which are allowed to exist.
  EXPECT_EQ(names.size(), std::set<std::string>(names.begin(), names.end()).size()) << "a name is listed twice";
}

TEST(SoundCatalog, RepeatingSoundsHaveTwoOrThreeVariants) {
  for (const std::string& name : kRepeating) {
    const auto it =
        std::find_if(SoundCatalog().begin(), SoundCatalog().end(), [&](const SoundSpec& s) { return s.name == name; });
    ASSERT_NE(it, SoundCatalog().end()) << name;
    EXPECT_GE(it->variants, 2) << name;
    EXPECT_LE(it->variants, 3) << name;
  }
}

TEST(SoundBank, EveryVariantIsAudibleUnclippedAndWithinItsLength) {
  for (const SoundSpec& sound : SoundCatalog()) {
    ASSERT_GE(sound.variants, 1) << sound.name;
    // The limit depends on the name alone, so a new long effect also has to be added to the big
    // events.
    const double longest = kBigEvents.count(sound.name) != 0 ? 2.5 : 0.5;
    for (int v = 0; v < sound.variants; ++v) {
      SCOPED_TRACE(sound.name + " variant " + std::to_string(v));
      const PcmBuffer pcm = RenderSound(sound.name, v);
      ASSERT_EQ(pcm.channels, 2);
      ASSERT_EQ(pcm.sampleRate, 44100);
      // An odd count would mean a last frame with only one of its two channels.
      ASSERT_EQ(pcm.samples.size() % 2, 0u);
      EXPECT_GE(pcm.seconds(), 0.05);
      EXPECT_LE(pcm.seconds(), longest);
      // The peak has to lie between 6553.6 and 31129.6. The level check after these two catches a
      // sound that is one loud spike in near silence.
      EXPECT_GT(Peak(pcm), 0.2 * kFullScale) << "too quiet to hear over the music";
      EXPECT_LT(Peak(pcm), 0.95 * kFullScale) << "no headroom left";
      EXPECT_GT(Rms(pcm, 0, pcm.frames()), 0.01 * kFullScale);
      // A sound that starts or stops away from zero clicks.
      for (int c = 0; c < 2; ++c) {
        EXPECT_LT(std::abs(pcm.samples[c]), 0.01 * kFullScale);
        // The last frame's two samples start at size - 2, so both channels are checked at each
        // end, against 327.68.
        EXPECT_LT(std::abs(pcm.samples[pcm.samples.size() - 2 + c]), 0.01 * kFullScale);
      }
    }
  }
}

TEST(SoundBank, RenderingTheSameSoundTwiceGivesTheSameSamples) {
  for (const SoundSpec& sound : SoundCatalog()) {
    for (int v = 0; v < sound.variants; ++v) {
      // Two separate renders have to agree sample for sample, so a generator that carries random
      // state from one call to the next fails.
      EXPECT_EQ(RenderSound(sound.name, v).samples, RenderSound(sound.name, v).samples) << sound.name << " " << v;
    }
  }
  const std::string& track = MusicTracks().front();
  EXPECT_EQ(RenderMusic(track).samples, RenderMusic(track).samples) << track;
}

TEST(SoundBank, VariantsOfOneNameAudiblyDiffer) {
  for (const SoundSpec& sound : SoundCatalog()) {
    std::vector<PcmBuffer> variants;
    for (int v = 0; v < sound.variants; ++v) variants.push_back(RenderSound(sound.name, v));
    for (std::size_t a = 0; a < variants.size(); ++a) {
      // Starting at a + 1 compares each pair once and never a variant with itself. A sound with a
      // single variant has no pairs.
      for (std::size_t b = a + 1; b < variants.size(); ++b) {
        EXPECT_GT(RelativeDifference(variants[a], variants[b]), 0.2) << sound.name << " " << a << " vs " << b;
      }
    }
  }
}

TEST(SoundBank, UnknownNameOrVariantRendersNothing) {
  EXPECT_TRUE(RenderSound("NoSuchSound", 0).samples.empty());
  EXPECT_TRUE(RenderSound("chipcrush", 0).samples.empty());  // names are exact, casing included
  EXPECT_TRUE(RenderSound("ChipCrush", -1).samples.empty());
  const auto& crush = *std::find_if(SoundCatalog().begin(), SoundCatalog().end(),
                                    [](const SoundSpec& s) { return s.name == "ChipCrush"; });
  // Variants count from 0, so the count itself is the first invalid index. Reading it from the
  // catalogue keeps this right if variants are added.
  EXPECT_TRUE(RenderSound("ChipCrush", crush.variants).samples.empty());
  EXPECT_TRUE(RenderMusic("NoSuchTrack").samples.empty());
  EXPECT_TRUE(RenderMusic("").samples.empty());
}

TEST(MusicTracks, ACalmAndALivelyTrackOfLoopLength) {
  const auto& tracks = MusicTracks();
  EXPECT_NE(std::find(tracks.begin(), tracks.end(), "Map"), tracks.end());
  EXPECT_NE(std::find(tracks.begin(), tracks.end(), "Level"), tracks.end());
  for (const std::string& track : tracks) {
    SCOPED_TRACE(track);
    const PcmBuffer pcm = RenderMusic(track);
    ASSERT_EQ(pcm.channels, 2);
    ASSERT_EQ(pcm.sampleRate, 44100);
    EXPECT_GE(pcm.seconds(), 16.0);
    EXPECT_LE(pcm.seconds(), 40.0);
    EXPECT_LT(Peak(pcm), 0.95 * kFullScale);
    EXPECT_GT(Rms(pcm, 0, pcm.frames()), 0.03 * kFullScale);

    // No click: the step from the last sample back to the first is one the track takes all the time.
    const std::size_t frames = pcm.frames();
    for (int c = 0; c < 2; ++c) {
      std::vector<int> steps;
      steps.reserve(frames);
      for (std::size_t f = 1; f < frames; ++f) {
        // The samples are widened to int before the subtraction, so even a jump from one extreme
        // to the other, 65535, fits.
        steps.push_back(std::abs(pcm.samples[f * 2 + c] - pcm.samples[(f - 1) * 2 + c]));
      }
      std::sort(steps.begin(), steps.end());
      // The 99th percentile of the steps, so a few sharp attacks do not set the limit. A track of
      // 16 seconds has 705599 steps and takes the one at index 698543. Multiplying before dividing
      // matters, since 99 / 100 is 0 in integers.
      const int typical = steps[steps.size() * 99 / 100];
      const int seam = std::abs(pcm.samples[c] - pcm.samples[(frames - 1) * 2 + c]);
      EXPECT_LE(seam, typical) << "channel " << c;
    }
    // No gap: the music is as present around the seam as anywhere else.
    const double overall = Rms(pcm, 0, frames);
    // In frames: a tenth of a second at the 44100 asserted above. The first and last tenth must
    // each keep more than a fifth of the track's overall level.
    const std::size_t tenth = 4410;
    EXPECT_GT(Rms(pcm, 0, tenth), 0.2 * overall);
    EXPECT_GT(Rms(pcm, frames - tenth, tenth), 0.2 * overall);
  }
}

struct WavCase {
  int sampleRate;
  int channels;
  std::vector<int16_t> samples;
};

TEST(WavFile, HeaderSizesAndFieldsMatchTheData) {
  // The cases cover both extremes of a 16-bit sample, a mono buffer with an odd number of samples,
  // and an empty buffer, which still has to produce a full header.
  const std::vector<WavCase> cases = {
      {44100, 2, {0, 1, -1, 32767, -32768, 1234}},
      {22050, 1, {5, -5, 300}},
      {48000, 2, {}},
  };
  const auto dir = FreshFolder("wav");
  std::filesystem::create_directories(dir);
  for (const WavCase& c : cases) {
    PcmBuffer pcm;
    pcm.sampleRate = c.sampleRate;
    pcm.channels = c.channels;
    pcm.samples = c.samples;
    const auto path = dir / ("case_" + std::to_string(c.sampleRate) + ".wav");
    ASSERT_TRUE(WriteWav(path.string(), pcm));

    const auto b = ReadBytes(path);
    const uint32_t dataBytes = static_cast<uint32_t>(c.samples.size() * 2);
    ASSERT_EQ(b.size(), 44u + dataBytes);
    EXPECT_EQ(Tag(b, 0), "RIFF");
    // The size field leaves out the 8 bytes of the tag and of the field itself. Six samples make
    // 12 data bytes, so a file of 56 bytes stores 48 here.
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(Tag(b, 8), "WAVE");
    EXPECT_EQ(Tag(b, 12), "fmt ");
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(U16(b, 20), 1u);  // integer PCM
    EXPECT_EQ(U16(b, 22), c.channels);
    EXPECT_EQ(U32(b, 24), static_cast<uint32_t>(c.sampleRate));
    // Bytes per second: 44100 * 2 channels * 2 bytes = 176400. The next field is the size of one
    // frame, 4 bytes in stereo.
    EXPECT_EQ(U32(b, 28), static_cast<uint32_t>(c.sampleRate * c.channels * 2));
    EXPECT_EQ(U16(b, 32), c.channels * 2);
    EXPECT_EQ(U16(b, 34), 16u);
    EXPECT_EQ(Tag(b, 36), "data");
    EXPECT_EQ(U32(b, 40), dataBytes);
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
      // The cast back to signed restores negative samples: -1 is stored as 65535 and reads as -1
      // again.
      EXPECT_EQ(static_cast<int16_t>(U16(b, 44 + 2 * i)), c.samples[i]) << "sample " << i;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(WavFile, RefusesAnUnwritablePathOrAFormatlessBuffer) {
  PcmBuffer pcm;
  pcm.samples = {1, 2};
  // The parent folder was never created, so the file cannot be opened and the writer has to report
  // it.
  EXPECT_FALSE(WriteWav((FreshFolder("missing") / "x.wav").string(), pcm));
  const auto dir = FreshFolder("bad");
  std::filesystem::create_directories(dir);
  pcm.channels = 0;
  EXPECT_FALSE(WriteWav((dir / "none.wav").string(), pcm));
  // The channel count is valid again, which leaves the zero sample rate as the only reason to
  // refuse.
  pcm.channels = 2;
  pcm.sampleRate = 0;
  EXPECT_FALSE(WriteWav((dir / "none.wav").string(), pcm));
  std::filesystem::remove_all(dir);
}

TEST(SoundTest, WritesEveryVariantAndTrackAsAWavFile) {
  const auto dir = FreshFolder("all") / "nested";  // the folder is created, parents included
  std::ostringstream log;
  ASSERT_EQ(RenderSoundTest(dir.string(), log), 0) << log.str();

  std::vector<std::string> expected;
  for (const SoundSpec& sound : SoundCatalog()) {
    // File names carry the variant index even for sounds with just one, as in Buy_0.wav, while
    // tracks get a prefix and no index.
    for (int v = 0; v < sound.variants; ++v) expected.push_back(sound.name + "_" + std::to_string(v) + ".wav");
  }
  for (const std::string& track : MusicTracks()) expected.push_back("music_" + track + ".wav");
  for (const std::string& file : expected) {
    const auto b = ReadBytes(dir / file);
    // More than 44 bytes means that samples follow the header.
    ASSERT_GT(b.size(), 44u) << file;
    EXPECT_EQ(Tag(b, 0), "RIFF") << file;
    EXPECT_EQ(U32(b, 4), b.size() - 8) << file;
  }
  std::size_t written = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) written += entry.is_regular_file() ? 1 : 0;
  // Each expected file was read above, so an equal count shows that nothing else was written. Two
  // sounds sharing a name would overwrite each other and make the count fall short.
  EXPECT_EQ(written, expected.size());
  // The test's own folder is the parent of the nested one, so that is what has to be removed.
  std::filesystem::remove_all(dir.parent_path());
}

TEST(SoundTest, FailsWhenTheFolderCannotBeMade) {
  const auto dir = FreshFolder("blocked");
  std::filesystem::create_directories(dir);
  const auto file = dir / "occupied";
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // call. A regular file in the way blocks the folder whatever the user's permissions are.
  std::ofstream(file) << "x";
  std::ostringstream log;
  EXPECT_EQ(RenderSoundTest(file.string(), log), 1);
  EXPECT_NE(log.str().find("cannot create folder"), std::string::npos) << log.str();
  std::filesystem::remove_all(dir);
}

}  // namespace
