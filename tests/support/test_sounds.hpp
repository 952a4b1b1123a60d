// Sound controllers for tests: named sounds are short clips that stay in the mix window, so a test can
// ask which sounds played.
#pragma once

#include <initializer_list>

#include "platform/audio.hpp"
#include "platform/pcm_buffer.hpp"
#include "platform/scene_object.hpp"
#include "presentation/audio_assistant.hpp"

namespace test_support {

inline void AddTestSounds(AudioAssistant* audio, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    PcmBuffer pcm;
    pcm.samples.assign(400, 100);
    audio->sounds.push_back({name, {AudioClip::FromPcm(name, pcm)}});
  }
}

// An "AudioAssistant" object with its two sources and the given sounds.
inline AudioAssistant* TestAudio(std::initializer_list<const char*> names) {
  SceneObject* audioObject = SceneObject::Create("AudioAssistant");
  audioObject->SetActive(false);
  audioObject->AddBehaviour<AudioSource>();
  audioObject->AddBehaviour<AudioSource>();
  auto* audio = audioObject->AddBehaviour<AudioAssistant>();
  AddTestSounds(audio, names);
  audioObject->SetActive(true);
  AudioAssistant::mixBufferClearDelay() = 1e6f;
  return audio;
}

}  // namespace test_support
