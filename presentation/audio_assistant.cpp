// Effects through the mix window, music through cross-fades, and the mute toggle.
#include "presentation/audio_assistant.hpp"

#include <algorithm>

#include "platform/published.hpp"
#include "platform/scene_object.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace {
struct MixStatics {
  std::vector<std::string> buffer;
  float clearDelay = 0.05f;
};
MixStatics& Mix() { return World::current().statics<MixStatics>(); }
constexpr float kFade = 0.3f;
}  // namespace

AudioAssistant* AudioAssistant::main() { return MainOf<AudioAssistant>(); }
std::vector<std::string>& AudioAssistant::mixBuffer() { return Mix().buffer; }
float& AudioAssistant::mixBufferClearDelay() { return Mix().clearDelay; }

void AudioAssistant::Awake() {
  Publish(this);
  std::vector<AudioSource*> sources = sceneObject()->GetBehaviours<AudioSource>();
  music = sources.size() > 0 ? sources[0] : nullptr;
  sfx = sources.size() > 1 ? sources[1] : nullptr;
  if (music) music->loop = true;
  StartRoutine(MixBufferRoutine());
}

Routine AudioAssistant::MixBufferRoutine() {
  float timer = 0;
  while (true) {
    if (timer >= mixBufferClearDelay()) {
      mixBuffer().clear();
      timer = 0;
    }
    timer += Time::unscaledDeltaTime();
    co_await NextFrame{};
  }
}

const Sound* AudioAssistant::GetSoundByName(const std::string& name) const {
  for (const Sound& s : sounds)
    if (s.name == name) return &s;
  return nullptr;
}

void AudioAssistant::Shot(const std::string& clip) {
  AudioAssistant* player = main();
  if (player == nullptr) return;
  const Sound* sound = player->GetSoundByName(clip);
  if (sound == nullptr) return;
  auto& buffer = mixBuffer();
  if (std::find(buffer.begin(), buffer.end(), clip) != buffer.end()) return;
  if (sound->clips.empty()) return;
  buffer.push_back(clip);
  const auto& variant = sound->clips[size_t(Random::Range(0, int(sound->clips.size())))];
  if (player->sfx) player->sfx->PlayOneShot(variant, 1.0f);
}

void AudioAssistant::PlayMusic(const std::string& trackName) {
  if (!trackName.empty()) currentTrack = trackName;
  std::shared_ptr<AudioClip> clip;
  if (!trackName.empty())
    for (const MusicTrack& t : tracks)
      if (t.name == trackName) clip = t.track;  // the last entry of that name wins
  if (clip) clip->LoadAudioData();              // rendered while the old track fades out
  StartRoutine(CrossFade(clip));
}

Routine AudioAssistant::CrossFade(std::shared_ptr<AudioClip> to) {
  if (!music) co_return;
  float d = kFade;
  if (music->clip) {
    while (d > 0) {
      if (music) music->set_volume(d * musicVolume);
      d -= Time::unscaledDeltaTime();
      co_await NextFrame{};
    }
  }
  if (!music) co_return;
  std::shared_ptr<AudioClip> from = music->clip;
  music->Stop();  // a source given another clip stops, as players do
  music->clip = to;
  // A track that stopped gives its samples back; it is rendered again when a page wants it.
  if (from && from != to) from->UnloadAudioData();
  if (!to || mute) {
    music->Stop();
    co_return;
  }
  d = 0;
  if (!music->isPlaying()) music->Play();
  if (music->isWaiting()) {
    // The fade starts with the track, not while its samples are still being made.
    music->set_volume(0);
    while (music && music->isWaiting()) co_await NextFrame{};
  }
  while (d < kFade) {
    if (music) music->set_volume(d * musicVolume);
    d += Time::unscaledDeltaTime();
    co_await NextFrame{};
  }
  if (music) music->set_volume(musicVolume);
}

void AudioAssistant::MuteButton() {
  mute = !mute;
  if (SettingsStore* store = World::current().settings()) {
    store->SetInt("Mute", mute ? 1 : 0);
    store->Save();
  }
  PlayMusic(mute ? std::string() : currentTrack);
}
