// Clips and sources over SDL_mixer, with a device-free playback state for headless runs.
#include "platform/audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/log.hpp"
#include "platform/world.hpp"

namespace {
bool g_open = false;
int g_rate = 44100;
int g_channels = 2;
constexpr int kMixChannels = 48;

// Chunks must not outlive the mixer: live clips are tracked so Close can free their chunks.
std::vector<AudioClip*>& LiveClips() {
  static std::vector<AudioClip*> clips;
  return clips;
}

int MixVolume(float v) { return std::clamp(int(v * MIX_MAX_VOLUME + 0.5f), 0, MIX_MAX_VOLUME); }
}  // namespace

// One clip's rendering, shared by the clip and the worker: whoever claims it first renders it.
struct AudioClip::Pending {
  std::function<PcmBuffer()> render;
  std::mutex mutex;
  std::condition_variable done;
  bool claimed = false;
  bool finished = false;
  PcmBuffer result;

  bool Claim() {
    std::lock_guard lock(mutex);
    if (claimed) return false;
    claimed = true;
    return true;
  }
  void Run() {
    PcmBuffer pcm = render();
    std::lock_guard lock(mutex);
    result = std::move(pcm);
    render = nullptr;
    finished = true;
    done.notify_all();
  }
  PcmBuffer Take() {
    if (Claim()) Run();
    std::unique_lock lock(mutex);
    done.wait(lock, [this] { return finished; });
    return std::move(result);
  }
};

namespace {
// The thread that renders clips in the background, one at a time, first asked first done. It stops
// with the process; a clip dropped before its turn is skipped.
class AudioWorker {
 public:
  static AudioWorker& instance() {
    static AudioWorker worker;
    return worker;
  }
  void Add(std::weak_ptr<AudioClip::Pending> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    }
    wake_.notify_one();
  }
  ~AudioWorker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      jobs_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  AudioWorker() = default;
  void Loop() {
    while (true) {
      std::shared_ptr<AudioClip::Pending> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = jobs_.front().lock();
        jobs_.pop_front();
      }
      if (job && job->Claim()) job->Run();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::weak_ptr<AudioClip::Pending>> jobs_;
  std::thread thread_;
  bool stop_ = false;
};
}  // namespace

namespace AudioDevice {
bool Open() {
  if (g_open) return true;
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("No sound: ") + SDL_GetError());
    return false;
  }
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    Log::Warning(std::string("No sound: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Uint16 format = 0;
  Mix_QuerySpec(&g_rate, &format, &g_channels);
  Mix_AllocateChannels(kMixChannels);
  g_open = true;
  return true;
}

void Close() {
  if (!g_open) return;
  Mix_HaltChannel(-1);
  // Only the chunks that exist: asking every clip for one would render the clips still waiting.
  for (AudioClip* c : LiveClips()) c->FreeChunk();
  g_open = false;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool isOpen() { return g_open; }
}  // namespace AudioDevice

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, PcmBuffer pcm) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->length_ = float(pcm.seconds());
  clip->pcm_ = std::move(pcm);
  LiveClips().push_back(clip.get());
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Rendered(std::string name, std::function<PcmBuffer()> render) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->pending_ = std::make_shared<Pending>();
  clip->pending_->render = std::move(render);
  LiveClips().push_back(clip.get());
  AudioWorker::instance().Add(clip->pending_);
  return clip;
}

const PcmBuffer& AudioClip::pcm() const {
  if (pending_) {
    pcm_ = pending_->Take();
    length_ = float(pcm_.seconds());
    pending_.reset();
  }
  return pcm_;
}

float AudioClip::length() const {
  pcm();
  return length_;
}

bool AudioClip::ready() const {
  if (!pending_) return true;
  std::lock_guard lock(pending_->mutex);
  return pending_->finished;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(const std::string& path) {
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (rw == nullptr) {
    Log::Warning("Sound file not found: " + path);
    return nullptr;
  }
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 bytes = 0;
  if (SDL_LoadWAV_RW(rw, 1, &spec, &buffer, &bytes) == nullptr) {
    Log::Warning("Sound file unreadable: " + path + ": " + SDL_GetError());
    return nullptr;
  }
  PcmBuffer pcm;
  pcm.sampleRate = spec.freq;
  pcm.channels = spec.channels;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, spec.channels, spec.freq) < 0) {
    SDL_FreeWAV(buffer);
    Log::Warning("Sound file in an unknown format: " + path);
    return nullptr;
  }
  std::vector<Uint8> work(size_t(bytes) * size_t(std::max(1, cvt.len_mult)));
  std::copy(buffer, buffer + bytes, work.begin());
  SDL_FreeWAV(buffer);
  cvt.len = int(bytes);
  cvt.buf = work.data();
  if (cvt.needed != 0) SDL_ConvertAudio(&cvt);
  size_t outBytes = cvt.needed != 0 ? size_t(cvt.len_cvt) : size_t(bytes);
  pcm.samples.resize(outBytes / 2);
  std::memcpy(pcm.samples.data(), work.data(), pcm.samples.size() * 2);
  return FromPcm(path, std::move(pcm));
}

AudioClip::~AudioClip() {
  if (chunk_ != nullptr && g_open) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
  std::erase(LiveClips(), this);
}

void AudioClip::FreeChunk() {
  if (chunk_ != nullptr) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
  chunk_ = nullptr;
}

void* AudioClip::chunk() {
  if (!g_open) {
    chunk_ = nullptr;
    return nullptr;
  }
  if (chunk_ != nullptr || pcm().samples.empty()) return chunk_;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, Uint8(pcm_.channels), pcm_.sampleRate, AUDIO_S16SYS, Uint8(g_channels),
                        g_rate) < 0) {
    Log::Warning("Sound \"" + name_ + "\" cannot be converted for the device");
    return nullptr;
  }
  size_t bytes = pcm_.samples.size() * 2;
  if (cvt.needed == 0) {
    // Already in the device's format: the chunk plays our samples, which never change, without a copy.
    chunk_ = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm_.samples.data()), Uint32(bytes));
    return chunk_;
  }
  // Converted once; the chunk owns its converted copy.
  Uint8* data = static_cast<Uint8*>(SDL_malloc(bytes * size_t(std::max(1, cvt.len_mult))));
  std::memcpy(data, pcm_.samples.data(), bytes);
  cvt.buf = data;
  cvt.len = int(bytes);
  SDL_ConvertAudio(&cvt);
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(data, Uint32(cvt.len_cvt));
  if (chunk == nullptr) {
    SDL_free(data);
    return nullptr;
  }
  chunk->allocated = 1;  // Mix_FreeChunk frees `data` too
  chunk_ = chunk;
  return chunk_;
}

void AudioSource::set_volume(float v) {
  volume_ = std::clamp(v, 0.0f, 1.0f);
  if (channel_ >= 0 && g_open) Mix_Volume(channel_, MixVolume(volume_));
}

void AudioSource::HaltChannel(int& channel, const std::shared_ptr<AudioClip>& playedClip) {
  // Only halt the channel while it still plays our chunk: the mixer reuses finished channels.
  if (channel >= 0 && g_open && playedClip && Mix_Playing(channel) != 0 &&
      Mix_GetChunk(channel) == playedClip->chunk())
    Mix_HaltChannel(channel);
  channel = -1;
}

void AudioSource::Play() {
  HaltChannel(channel_, playingClip_);
  playingClip_ = clip;
  time_ = 0;
  playing_ = clip != nullptr && clip->length() > 0;
  if (!playing_) return;
  if (auto* chunk = static_cast<Mix_Chunk*>(clip->chunk())) {
    channel_ = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel_ >= 0) Mix_Volume(channel_, MixVolume(volume_));
  }
}

void AudioSource::Stop() {
  HaltChannel(channel_, playingClip_);
  playing_ = false;
  time_ = 0;
  playingClip_.reset();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& one, float volumeScale) {
  if (!one || one->length() <= 0) return;
  OneShot shot{one, 0, -1};
  if (auto* chunk = static_cast<Mix_Chunk*>(one->chunk())) {
    shot.channel = Mix_PlayChannel(-1, chunk, 0);
    if (shot.channel >= 0) Mix_Volume(shot.channel, MixVolume(volume_ * volumeScale));
  }
  oneShots_.push_back(std::move(shot));
}

void AudioSource::Update() {
  // Playback follows real time: a paused game (time scale 0) keeps its music going.
  const float dt = Time::unscaledDeltaTime();
  if (playing_ && playingClip_) {
    time_ += dt;
    if (time_ >= playingClip_->length()) {
      if (loop) {
        time_ = std::fmod(time_, playingClip_->length());
      } else {
        playing_ = false;
        channel_ = -1;
      }
    }
  }
  for (OneShot& s : oneShots_) s.time += dt;
  std::erase_if(oneShots_, [](const OneShot& s) { return s.time >= s.clip->length(); });
}

void AudioSource::OnDisable() {
  Stop();
  for (OneShot& s : oneShots_) HaltChannel(s.channel, s.clip);
  oneShots_.clear();
}

void AudioSource::OnDestroy() { OnDisable(); }
