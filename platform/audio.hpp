// Audio clips and sources. A source keeps its own playback state on the frame clock, so the game
// and its tests see the same thing with or without a sound device; when the mixer is open, sources
// also play through SDL_mixer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/behaviour.hpp"
#include "platform/pcm_buffer.hpp"

class AudioClip {
 public:
  // A clip of 16-bit samples in memory (resampled on open if the device runs at another rate).
  static std::shared_ptr<AudioClip> FromPcm(std::string name, PcmBuffer pcm);
  // A clip whose samples `render` makes on the audio worker thread, in the order asked for, so that
  // nobody waits for synthesis at start-up. Its first use waits for it, or renders it on the spot
  // when the worker has not come to it yet.
  static std::shared_ptr<AudioClip> Rendered(std::string name, std::function<PcmBuffer()> render);
  // A clip loaded from a WAV or OGG file; none (with a logged warning) when it cannot be read.
  static std::shared_ptr<AudioClip> FromFile(const std::string& path);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  float length() const;
  // The samples (for a rendered clip, once rendered).
  const PcmBuffer& pcm() const;
  // Whether the samples are there without waiting.
  bool ready() const;
  // The mixer's chunk, made on first use while the device is open; null without a device.
  void* chunk();
  // Frees the chunk, if there is one; the device does it to every clip when it closes.
  void FreeChunk();

  struct Pending;

 private:
  AudioClip() = default;
  std::string name_;
  mutable float length_ = 0;
  mutable PcmBuffer pcm_;
  mutable std::shared_ptr<Pending> pending_;  // until the rendered samples are taken over
  void* chunk_ = nullptr;
};

class AudioSource : public Behaviour {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;

  float volume() const { return volume_; }
  void set_volume(float v);
  // Plays `clip` from its start (restarts it when it already plays).
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  float time() const { return time_; }
  // Plays `one` once on top of whatever this source plays; the plays overlap.
  void PlayOneShot(const std::shared_ptr<AudioClip>& one, float volumeScale = 1.0f);
  // One-shots still sounding.
  size_t oneShotCount() const { return oneShots_.size(); }

 protected:
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float time = 0;
    int channel = -1;
  };
  void HaltChannel(int& channel, const std::shared_ptr<AudioClip>& playedClip);
  float volume_ = 1;
  bool playing_ = false;
  float time_ = 0;
  int channel_ = -1;
  std::shared_ptr<AudioClip> playingClip_;
  std::vector<OneShot> oneShots_;
};

namespace AudioDevice {
// Opens the mixer (44.1 kHz stereo 16-bit). Returns false, with a warning, when no device could be
// opened; the game then runs silent.
bool Open();
void Close();
bool isOpen();
}  // namespace AudioDevice
