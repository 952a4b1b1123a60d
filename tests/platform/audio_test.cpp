// Audio sources: playback state on the frame clock, overlapping one-shots, and the mixer device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/audio.hpp"
#include "platform/world.hpp"

namespace {

std::shared_ptr<AudioClip> Tone(const std::string& name, double seconds) {
  PcmBuffer pcm;
  size_t frames = size_t(seconds * pcm.sampleRate);
  for (size_t i = 0; i < frames; ++i) {
    auto v = int16_t(8000 * std::sin(double(i) * 0.05));
    pcm.samples.push_back(v);
    pcm.samples.push_back(v);
  }
  return AudioClip::FromPcm(name, std::move(pcm));
}

void Frames(World& w, int n) {
  for (int i = 0; i < n; ++i) w.Step(0.1);
}

TEST(AudioSource, OnceEndsAfterItsLengthAndLoopGoesOn) {
  World world;
  auto* once = SceneObject::Create("once")->AddBehaviour<AudioSource>();
  auto* looped = SceneObject::Create("looped")->AddBehaviour<AudioSource>();
  once->clip = Tone("a", 0.25);
  looped->clip = Tone("b", 0.25);
  looped->loop = true;
  once->Play();
  looped->Play();
  Frames(world, 2);
  EXPECT_TRUE(once->isPlaying());
  Frames(world, 1);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_TRUE(looped->isPlaying());
  EXPECT_NEAR(looped->time(), 0.05f, 1e-4f);
  Time::set_timeScale(0);  // real time still passes for sound
  Frames(world, 1);
  EXPECT_NEAR(looped->time(), 0.15f, 1e-4f);
  looped->Stop();
  EXPECT_FALSE(looped->isPlaying());
}

TEST(AudioSource, OneShotsOverlapAndEndOnTheirOwn) {
  World world;
  auto* sfx = SceneObject::Create("sfx")->AddBehaviour<AudioSource>();
  auto shortClip = Tone("s", 0.15);
  auto longClip = Tone("l", 0.35);
  sfx->PlayOneShot(shortClip);
  sfx->PlayOneShot(longClip);
  sfx->PlayOneShot(shortClip);
  EXPECT_EQ(sfx->oneShotCount(), 3u);
  Frames(world, 2);
  EXPECT_EQ(sfx->oneShotCount(), 1u);
  Frames(world, 2);
  EXPECT_EQ(sfx->oneShotCount(), 0u);
  sfx->PlayOneShot(nullptr);
  EXPECT_EQ(sfx->oneShotCount(), 0u);
}

TEST(AudioDevice, PlaysThroughTheMixerOnTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  World world;
  ASSERT_TRUE(AudioDevice::Open());
  {
    auto clip = Tone("t", 0.2);
    EXPECT_NE(clip->chunk(), nullptr);
    auto* src = SceneObject::Create("src")->AddBehaviour<AudioSource>();
    src->clip = clip;
    src->Play();
    src->PlayOneShot(clip, 0.5f);
    Frames(world, 1);
    EXPECT_TRUE(src->isPlaying());
    src->sceneObject()->Destroy();
    Frames(world, 1);
  }
  AudioDevice::Close();
  EXPECT_FALSE(AudioDevice::isOpen());
}

}  // namespace
