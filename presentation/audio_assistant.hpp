// The sound player: named effects with variants and a mix window, and one music track with fades.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/behaviour.hpp"

struct MusicTrack {
  std::string name;
  std::shared_ptr<AudioClip> track;
};

struct Sound {
  std::string name;
  std::vector<std::shared_ptr<AudioClip>> clips;  // the variants
};

class AudioAssistant : public Behaviour {
 public:
  static AudioAssistant* main();

  Ref<AudioSource> music;
  Ref<AudioSource> sfx;
  float musicVolume = 1.0f;
  std::vector<MusicTrack> tracks;
  std::vector<Sound> sounds;
  bool mute = false;
  bool quiet_mode = false;
  std::string currentTrack;

  // Names started in the current mix window, and the window's length in unscaled seconds.
  static std::vector<std::string>& mixBuffer();
  static float& mixBufferClearDelay();

  // Plays the sound named `clip` once, unless it already started in this mix window.
  static void Shot(const std::string& clip);
  const Sound* GetSoundByName(const std::string& name) const;
  void PlayMusic(const std::string& trackName);
  Routine CrossFade(std::shared_ptr<AudioClip> to);
  void MuteButton();

 protected:
  void Awake() override;

 private:
  Routine MixBufferRoutine();
};

// Lets animation clip events play sounds.
class AudioEvent : public Behaviour {
 public:
  AudioEvent() { OnMessage("SoundShot", &AudioEvent::SoundShot); }
  void SoundShot(std::string clip) { AudioAssistant::Shot(clip); }
};
