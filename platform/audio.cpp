// Clips and sources over SDL_mixer, with a device-free playback state for headless runs.
#include "platform/audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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
// `finished` is also read without the lock, so a source can look for it every frame.
struct AudioClip::Pending {
  std::function<PcmBuffer()> render;
  std::mutex mutex;
  std::condition_variable done;
  bool claimed = false;
  std::atomic<bool> finished = false;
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
    finished.store(true, std::memory_order_release);
    done.notify_all();
  }
  PcmBuffer Take() {
    if (Claim()) Run();
    std::unique_lock lock(mutex);
    done.wait(lock, [this] { return finished.load(); });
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
      bool last = false;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = jobs_.front().lock();
        jobs_.pop_front();
        last = jobs_.empty();
      }
      if (job && job->Claim()) {
        job->Run();
#if defined(__GLIBC__)
        // A render's working buffers (10 MB for a music track) are freed into this thread's heap,
        // which keeps them from the system; they go back once the queue is done.
        if (last) malloc_trim(0);
#endif
      }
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
  clip->loaded_ = true;
  LiveClips().push_back(clip.get());
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Rendered(std::string name, std::function<PcmBuffer()> render, bool preload) {
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->render_ = std::move(render);
  LiveClips().push_back(clip.get());
  if (preload) clip->Queue();
  return clip;
}

void AudioClip::Queue() {
  pending_ = std::make_shared<Pending>();
  pending_->render = render_;
  AudioWorker::instance().Add(pending_);
}

void AudioClip::LoadAudioData() {
  if (!loaded_ && !pending_ && render_) Queue();
}

void AudioClip::UnloadAudioData() {
  if (!render_) return;
  FreeChunk();
  pending_.reset();  // a render under way finishes on the worker and is thrown away
  pcm_ = PcmBuffer();
  length_ = 0;
  loaded_ = false;
}

const PcmBuffer& AudioClip::pcm() const {
  if (!loaded_ && render_) {
    if (!pending_) {
      pending_ = std::make_shared<Pending>();  // not queued: rendered here and now
      pending_->render = render_;
    }
    pcm_ = pending_->Take();
    pending_.reset();
  }
  if (!loaded_) length_ = float(pcm_.seconds());
  loaded_ = true;
  return pcm_;
}

float AudioClip::length() const {
  if (!ready()) return 0;
  pcm();
  return length_;
}

bool AudioClip::ready() const {
  return loaded_ || !render_ || (pending_ && pending_->finished.load(std::memory_order_acquire));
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

void AudioSource::HaltChannel(int& channel, void* chunk) {
  // Only halt the channel while it still plays our chunk: the mixer reuses finished channels.
  if (channel >= 0 && g_open && chunk != nullptr && Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == chunk)
    Mix_HaltChannel(channel);
  channel = -1;
}

void AudioSource::Play() {
  HaltChannel(channel_, chunk_);
  playingClip_ = clip;
  time_ = 0;
  waiting_ = false;
  playing_ = clip != nullptr;
  if (!playing_) return;
  if (clip->ready()) {
    StartClip();
  } else {
    clip->LoadAudioData();
    waiting_ = true;
  }
}

void AudioSource::StartClip() {
  waiting_ = false;
  time_ = 0;
  playing_ = playingClip_->length() > 0;
  if (!playing_) return;
  if (auto* chunk = static_cast<Mix_Chunk*>(playingClip_->chunk())) {
    channel_ = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    chunk_ = chunk;
    if (channel_ >= 0) Mix_Volume(channel_, MixVolume(volume_));
  }
}

void AudioSource::Stop() {
  HaltChannel(channel_, chunk_);
  playing_ = false;
  waiting_ = false;
  time_ = 0;
  playingClip_.reset();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& one, float volumeScale) {
  if (!one) return;
  OneShot shot{one, volumeScale};
  if (one->ready()) {
    if (one->length() <= 0) return;
    StartShot(shot);
  } else {
    one->LoadAudioData();
    shot.waiting = true;
  }
  oneShots_.push_back(std::move(shot));
}

void AudioSource::StartShot(OneShot& shot) {
  shot.waiting = false;
  shot.time = 0;
  if (auto* chunk = static_cast<Mix_Chunk*>(shot.clip->chunk())) {
    shot.channel = Mix_PlayChannel(-1, chunk, 0);
    shot.chunk = chunk;
    if (shot.channel >= 0) Mix_Volume(shot.channel, MixVolume(volume_ * shot.volumeScale));
  }
}

void AudioSource::Update() {
  // Playback follows real time: a paused game (time scale 0) keeps its music going.
  const float dt = Time::unscaledDeltaTime();
  if (waiting_) {
    if (playingClip_->ready())
      StartClip();
    else
      playingClip_->LoadAudioData();  // asked for again if it was dropped meanwhile
  } else if (playing_ && playingClip_) {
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
  for (OneShot& s : oneShots_) {
    s.time += dt;
    if (s.waiting && s.time <= kOneShotPatience && s.clip->ready()) StartShot(s);
  }
  std::erase_if(oneShots_,
                [](const OneShot& s) { return s.waiting ? s.time > kOneShotPatience : s.time >= s.clip->length(); });
}

void AudioSource::OnDisable() {
  Stop();
  for (OneShot& s : oneShots_) HaltChannel(s.channel, s.chunk);
  oneShots_.clear();
}

void AudioSource::OnDestroy() { OnDisable(); }
