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
  // nobody waits for synthesis at start-up. With `preload` the render is queued at once; without,
  // when the clip is first played or LoadAudioData() asks for it. Sources start it once it is ready;
  // pcm() waits for it, or renders it on the spot when the worker has not come to it yet.
  static std::shared_ptr<AudioClip> Rendered(std::string name, std::function<PcmBuffer()> render, bool preload = true);
  // A clip loaded from a WAV or OGG file; none (with a logged warning) when it cannot be read.
  static std::shared_ptr<AudioClip> FromFile(const std::string& path);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  // Seconds; 0 while a rendered clip is not ready, so asking never waits.
  float length() const;
  // The samples (for a rendered clip, once rendered: this waits).
  const PcmBuffer& pcm() const;
  // Whether the samples are there without waiting; cheap enough to ask every frame.
  bool ready() const;
  // Queues the render of a rendered clip whose samples are not there nor on their way.
  void LoadAudioData();
  // Drops a rendered clip's samples and chunk (a later play or LoadAudioData renders them again).
  // Clips of given samples keep theirs.
  void UnloadAudioData();
  // The mixer's chunk, made on first use while the device is open (waiting for the samples); null
  // without a device.
  void* chunk();
  // Frees the chunk, if there is one; the device does it to every clip when it closes.
  void FreeChunk();

  struct Pending;

 private:
  AudioClip() = default;
  void Queue();
  std::string name_;
  std::function<PcmBuffer()> render_;  // for rendered clips
  mutable bool loaded_ = false;        // pcm_ holds the samples
  mutable float length_ = 0;
  mutable PcmBuffer pcm_;
  mutable std::shared_ptr<Pending> pending_;  // a render asked for, until its samples are taken over
  void* chunk_ = nullptr;
};

class AudioSource : public Behaviour {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;

  // How long a one-shot whose clip is still being rendered may wait before it starts late; past
  // that it is dropped, since a sound heard well after what made it seems to belong to nothing.
  static constexpr float kOneShotPatience = 0.25f;

  float volume() const { return volume_; }
  void set_volume(float v);
  // Plays `clip` from its start (restarts it when it already plays). A clip that is not rendered yet
  // starts, and its clock with it, on the first frame that finds it ready; it counts as playing
  // meanwhile.
  void Play();
  void Stop();
  bool isPlaying() const { return playing_; }
  // Asked to play, and waiting for its clip's samples.
  bool isWaiting() const { return waiting_; }
  float time() const { return time_; }
  // Plays `one` once on top of whatever this source plays; the plays overlap. A clip not rendered
  // yet plays when it is ready, unless that takes longer than kOneShotPatience.
  void PlayOneShot(const std::shared_ptr<AudioClip>& one, float volumeScale = 1.0f);
  // One-shots still sounding or waiting to.
  size_t oneShotCount() const { return oneShots_.size(); }

 protected:
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float volumeScale = 1;
    bool waiting = false;
    float time = 0;  // since it started, or while waiting since it was asked for
    int channel = -1;
    void* chunk = nullptr;
  };
  void StartClip();
  void StartShot(OneShot& shot);
  static void HaltChannel(int& channel, void* chunk);
  float volume_ = 1;
  bool playing_ = false;
  bool waiting_ = false;
  float time_ = 0;
  int channel_ = -1;
  void* chunk_ = nullptr;  // what channel_ was given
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
