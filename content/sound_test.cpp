// The sound test: renders the whole sound bank to a folder of WAV files.
#include "content/sound_test.hpp"

#include <filesystem>
#include <system_error>

#include "content/sound_bank.hpp"
#include "platform/wav_file.hpp"

namespace {

// Renders every sound variant and every music track to PCM and writes each as a WAV file, with a
// log line per file. RenderSoundTest makes the folder first, since WriteOne only opens files
// inside it, then walks the sounds and after them the tracks. Each WriteOne result is folded into
// one flag that picks the closing log line and the return code. An empty buffer counts as a
// failure and never reaches WriteWav.
bool WriteOne(const std::filesystem::path& path, const PcmBuffer& pcm, std::ostream& log) {
  if (pcm.samples.empty() || !WriteWav(path.string(), pcm)) {
    log << "failed to write " << path.string() << "\n";
    return false;
  }
  log << "wrote " << path.string() << " (" << pcm.seconds() << " s)\n";
  return true;
}

}  // namespace

int RenderSoundTest(const std::string& folder, std::ostream& log) {
  const std::filesystem::path dir(folder);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error || !std::filesystem::is_directory(dir)) {
    log << "cannot create folder " << folder << ": " << error.message() << "\n";
    return 1;
  }
  bool ok = true;
  int files = 0;
  for (const SoundSpec& sound : SoundCatalog()) {
    for (int variant = 0; variant < sound.variants; ++variant) {
      const auto name = sound.name + "_" + std::to_string(variant) + ".wav";
      // WriteOne stands left of && so that it runs even after an earlier failure; the other way
      // round, the first failure would skip all later files.
      ok = WriteOne(dir / name, RenderSound(sound.name, variant), log) && ok;
      ++files;
    }
  }
  for (const std::string& track : MusicTracks()) {
    ok = WriteOne(dir / ("music_" + track + ".wav"), RenderMusic(track), log) && ok;
    ++files;
  }
  log << (ok ? "sound test: " : "sound test failed: ") << files << " files in " << folder << "\n";
  return ok ? 0 : 1;
}
