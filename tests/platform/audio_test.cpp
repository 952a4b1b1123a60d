// Audio sources: playback state on the frame clock, overlapping one-shots, and the mixer device.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/audio.hpp"
#include "platform/world.hpp"

namespace {

PcmBuffer TonePcm(double seconds) {
  PcmBuffer pcm;
  size_t frames = size_t(seconds * pcm.sampleRate);
  for (size_t i = 0; i < frames; ++i) {
    auto v = int16_t(8000 * std::sin(double(i) * 0.05));
    pcm.samples.push_back(v);
    pcm.samples.push_back(v);
  }
  return pcm;
}

std::shared_ptr<AudioClip> Tone(const std::string& name, double seconds) {
  return AudioClip::FromPcm(name, TonePcm(seconds));
}

// Holds the audio worker inside a render until released, so a test can ask for a clip that the
// worker has not come to yet.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool open = false;
  void Hold() {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [this] { return open; });
  }
  void WaitEntered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return entered; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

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

TEST(RenderedClip, HasTheSamplesAndLengthOfItsRender) {
  auto clip = AudioClip::Rendered("tone", [] { return TonePcm(0.5); });
  EXPECT_EQ(clip->name(), "tone");
  EXPECT_NEAR(clip->length(), 0.5, 1e-3);
  EXPECT_TRUE(clip->ready());
  EXPECT_EQ(clip->pcm().samples, TonePcm(0.5).samples);
}

TEST(RenderedClip, AClipAskedForBeforeTheWorkerComesToItIsRenderedOnTheSpot) {
  Gate gate;
  auto busy = AudioClip::Rendered("busy", [&gate] {
    gate.Hold();
    return TonePcm(0.1);
  });
  const std::thread::id main = std::this_thread::get_id();
  std::thread::id renderedOn;
  auto later = AudioClip::Rendered("later", [&renderedOn] {
    renderedOn = std::this_thread::get_id();
    return TonePcm(0.2);
  });
  gate.WaitEntered();
  EXPECT_FALSE(busy->ready());
  EXPECT_NEAR(later->length(), 0.2, 1e-3) << "no wait for the worker, which is still held";
  EXPECT_EQ(renderedOn, main);
  gate.Open();
  EXPECT_NEAR(busy->length(), 0.1, 1e-3);
}

TEST(RenderedClip, AClipDroppedBeforeItsTurnIsNeverRendered) {
  Gate gate;
  auto busy = AudioClip::Rendered("busy", [&gate] {
    gate.Hold();
    return TonePcm(0.1);
  });
  bool rendered = false;
  AudioClip::Rendered("dropped", [&rendered] {
    rendered = true;
    return TonePcm(0.1);
  });
  gate.WaitEntered();
  gate.Open();
  busy->pcm();
  // A third clip is rendered after the dropped one would have been: once it is ready, the worker
  // has passed the dropped one's place in the queue.
  auto after = AudioClip::Rendered("after", [] { return TonePcm(0.1); });
  while (!after->ready()) std::this_thread::yield();
  EXPECT_FALSE(rendered);
}

TEST(AudioDevice, ClosingRendersNoClipThatIsStillWaiting) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Gate gate;
  auto busy = AudioClip::Rendered("busy", [&gate] {
    gate.Hold();
    return TonePcm(0.1);
  });
  bool rendered = false;
  auto waiting = AudioClip::Rendered("waiting", [&rendered] {
    rendered = true;
    return TonePcm(0.1);
  });
  gate.WaitEntered();
  ASSERT_TRUE(AudioDevice::Open());
  AudioDevice::Close();
  EXPECT_FALSE(rendered);
  gate.Open();
  busy->pcm();
  EXPECT_NEAR(waiting->length(), 0.1, 1e-3);
}

TEST(AudioDevice, PlaysThroughTheMixerOnTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  World world;
  ASSERT_TRUE(AudioDevice::Open());
  {
    auto clip = Tone("t", 0.2);
    EXPECT_NE(clip->chunk(), nullptr);
    auto rendered = AudioClip::Rendered("r", [] { return TonePcm(0.2); });
    EXPECT_NE(rendered->chunk(), nullptr);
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
