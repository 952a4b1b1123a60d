// Audio sources: playback state on the frame clock, overlapping one-shots, and the mixer device.
#include "platform/audio.hpp"

#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

#include "platform/world.hpp"
#include "tests/support/held_render.hpp"

namespace {

using test_support::Gate;
using test_support::HeldClip;

// Each frame adds the same value twice, once per stereo channel. The wave depends on nothing but
// the frame index, so two calls with the same length give equal samples, which the render tests
// rely on when they compare buffers. The peak of 8000 fits well within 16 bits.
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

// Built from finished samples, so it needs no render and can be played at once.
std::shared_ptr<AudioClip> Tone(const std::string& name, double seconds) {
  return AudioClip::FromPcm(name, TonePcm(seconds));
}

// Frames last 0.1 s, while the clips compared against them last 0.15, 0.25 or 0.35 s. Their ends
// fall between frames, which keeps rounding from deciding a result.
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
  // The third frame brings the clock to 0.3 s, past the 0.25 s clip; the looped source wraps to
  // 0.3 - 0.25 = 0.05.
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
  // Lengths of 0.15, 0.35 and 0.15 s: after 0.2 s the long shot alone is left, and after 0.4 s
  // none.
  sfx->PlayOneShot(shortClip);
  sfx->PlayOneShot(longClip);
  sfx->PlayOneShot(shortClip);
  EXPECT_EQ(sfx->oneShotCount(), 3u);
  Frames(world, 2);
  EXPECT_EQ(sfx->oneShotCount(), 1u);
  Frames(world, 2);
  EXPECT_EQ(sfx->oneShotCount(), 0u);
  // A null clip is ignored and adds no entry to the count.
  sfx->PlayOneShot(nullptr);
  EXPECT_EQ(sfx->oneShotCount(), 0u);
}

TEST(AudioSource, AClipStillRenderingStartsWhenReadyAndItsClockCountsFromThen) {
  for (bool preload : {true, false}) {
    SCOPED_TRACE(preload ? "queued when made" : "queued by the play");
    World world;
    // The gate keeps the render from finishing. With preload the clip is queued on creation,
    // without it the play has to queue it.
    HeldClip held("held", TonePcm(0.25), preload);
    auto* src = SceneObject::Create("src")->AddBehaviour<AudioSource>();
    src->clip = held.clip;
    src->Play();  // returns although the render is held
    held.gate.WaitEntered();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_TRUE(src->isWaiting());
    Frames(world, 5);  // longer than the clip: waiting is not playing it
    EXPECT_TRUE(src->isWaiting());
    EXPECT_EQ(src->time(), 0.0f);
    held.Release();
    // The first frame after the release starts the clip at time 0. Two more give 0.2 s, still
    // playing, and a third passes the 0.25 s length.
    Frames(world, 1);
    EXPECT_FALSE(src->isWaiting());
    EXPECT_EQ(src->time(), 0.0f);
    Frames(world, 2);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.2f, 1e-4f);
    Frames(world, 1);
    EXPECT_FALSE(src->isPlaying());
  }
}

TEST(AudioSource, StoppingASourceThatWaitsMeansItNeverStarts) {
  World world;
  HeldClip held("held", TonePcm(0.25));
  auto* src = SceneObject::Create("src")->AddBehaviour<AudioSource>();
  src->clip = held.clip;
  src->Play();
  // Stopping has to withdraw the pending start as well, otherwise the finished render would begin
  // to sound on the next frame.
  src->Stop();
  held.Release();
  Frames(world, 1);
  EXPECT_FALSE(src->isPlaying());
  EXPECT_FALSE(src->isWaiting());
}

TEST(AudioSource, AOneShotStillRenderingPlaysIfReadySoonAndIsDroppedIfLate) {
  struct Case {
    int framesBeforeReady;  // of 0.1 s
    bool plays;
  };
  // The release comes just before the numbered frame. Case 2 is picked up at 0.2 s, within the
  // quarter second; case 3 still waits at 0.2 s, but its next frame is at 0.3 s and drops it.
  for (Case c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{6, false}}) {
    SCOPED_TRACE(c.framesBeforeReady);
    World world;
    HeldClip held("held", TonePcm(0.25));
    auto* sfx = SceneObject::Create("sfx")->AddBehaviour<AudioSource>();
    sfx->PlayOneShot(held.clip);
    EXPECT_EQ(sfx->oneShotCount(), 1u);
    Frames(world, c.framesBeforeReady - 1);
    EXPECT_EQ(sfx->oneShotCount(), c.framesBeforeReady - 1 <= 2 ? 1u : 0u) << "waits a quarter second at most";
    held.Release();
    Frames(world, 1);
    EXPECT_EQ(sfx->oneShotCount(), c.plays ? 1u : 0u);
    Frames(world, 2);  // 0.2 s after it started it still sounds, 0.3 s after it has ended
    EXPECT_EQ(sfx->oneShotCount(), c.plays ? 1u : 0u);
    Frames(world, 1);
    EXPECT_EQ(sfx->oneShotCount(), 0u);
  }
}

TEST(RenderedClip, HasTheSamplesAndLengthOfItsRender) {
  auto clip = AudioClip::Rendered("tone", [] { return TonePcm(0.5); });
  EXPECT_EQ(clip->name(), "tone");
  // Asking for the samples completes the render, so the clip is ready and has its length from here
  // on.
  EXPECT_EQ(clip->pcm().samples, TonePcm(0.5).samples);
  EXPECT_TRUE(clip->ready());
  EXPECT_NEAR(clip->length(), 0.5, 1e-3);
}

TEST(RenderedClip, AskingTheLengthOfAClipStillRenderingDoesNotWait) {
  HeldClip held("held", TonePcm(0.5));
  // Makes sure the worker is inside the render, so the length is asked for while the result is
  // still on its way; the answer is 0 instead of a wait.
  held.gate.WaitEntered();
  EXPECT_FALSE(held.clip->ready());
  EXPECT_EQ(held.clip->length(), 0.0f);
  held.Release();
  EXPECT_NEAR(held.clip->length(), 0.5, 1e-3);
}

TEST(RenderedClip, RendersOnlyWhenAskedAndAgainAfterItsSamplesWereDropped) {
  // Counts how often the samples are really produced, which readiness and length cannot tell.
  int renders = 0;
  auto clip = test_support::CountedClip("track", TonePcm(0.3), renders);
  // A preloaded clip queued after it is done only after the worker passed the other's place.
  auto marker = AudioClip::Rendered("marker", [] { return TonePcm(0.1); });
  test_support::WaitReady(marker);
  EXPECT_EQ(renders, 0);
  EXPECT_FALSE(clip->ready());

  clip->LoadAudioData();
  clip->LoadAudioData();  // already on its way: not queued twice
  test_support::WaitReady(clip);
  EXPECT_NEAR(clip->length(), 0.3, 1e-3);
  clip->UnloadAudioData();
  EXPECT_FALSE(clip->ready());
  EXPECT_EQ(clip->length(), 0.0f);
  EXPECT_TRUE(clip->pcm().samples == TonePcm(0.3).samples) << "rendered again, on the spot";
  // One render for the two load requests together, and one for the samples asked for after the
  // unload.
  EXPECT_EQ(renders, 2);

  auto given = Tone("given", 0.2);
  given->UnloadAudioData();  // nothing could make them again: they stay
  EXPECT_TRUE(given->ready());
  EXPECT_NEAR(given->length(), 0.2, 1e-3);
}

TEST(RenderedClip, AClipAskedForBeforeTheWorkerComesToItIsRenderedOnTheSpot) {
  // Declared ahead of the clips, so it is destroyed after them; the render function refers to it.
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
  // The worker is held in the first clip, so waiting for it here would hang. The calling thread
  // has to take the queued clip and render it itself.
  EXPECT_NEAR(later->pcm().seconds(), 0.2, 1e-3) << "no wait for the worker, which is still held";
  EXPECT_EQ(renderedOn, main);
  // Has to come before the samples of the busy clip are asked for, as its render cannot finish
  // with the gate shut.
  gate.Open();
  EXPECT_NEAR(busy->pcm().seconds(), 0.1, 1e-3);
}

TEST(RenderedClip, AClipDroppedBeforeItsTurnIsNeverRendered) {
  Gate gate;
  auto busy = AudioClip::Rendered("busy", [&gate] {
    gate.Hold();
    return TonePcm(0.1);
  });
  bool rendered = false;
  // The returned pointer is not kept, so the clip is gone after this statement, while the one
  // queued ahead of it is still held.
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
  // The last argument keeps a driver that the environment already names; otherwise SDL's dummy
  // driver lets the test run without sound hardware.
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
  // Called with the gate still shut, so closing must not wait for the render in progress.
  AudioDevice::Close();
  EXPECT_FALSE(rendered);
  gate.Open();
  busy->pcm();
  // Closing took the clip out of the worker's way but did not spoil it: its samples can still be
  // made on request.
  EXPECT_NEAR(waiting->pcm().seconds(), 0.1, 1e-3);
}

TEST(AudioDevice, PlaysThroughTheMixerOnTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  World world;
  ASSERT_TRUE(AudioDevice::Open());
  {
    // The clips live in an inner scope, so this test lets go of them before it closes the device.
    auto clip = Tone("t", 0.2);
    EXPECT_NE(clip->chunk(), nullptr);
    auto rendered = AudioClip::Rendered("r", [] { return TonePcm(0.2); });
    // Rendering may not have finished here, so asking for the chunk has to complete it instead of
    // returning null.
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

TEST(AudioDevice, ClipsStillRenderingReachTheMixerOnceReadyAndADroppedTrackLeavesIt) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  World world;
  ASSERT_TRUE(AudioDevice::Open());
  {
    // Thirty seconds is far longer than the test takes, so no sound ends by itself and changes the
    // channel counts.
    HeldClip music("music", TonePcm(30), false);
    HeldClip shot("shot", TonePcm(30));
    auto* src = SceneObject::Create("src")->AddBehaviour<AudioSource>();
    src->clip = music.clip;
    src->loop = true;
    src->Play();
    src->PlayOneShot(shot.clip);
    Frames(world, 1);
    // With -1 the mixer counts the playing channels. Both sources are waiting for their renders,
    // so none is in use yet.
    EXPECT_EQ(Mix_Playing(-1), 0);
    shot.Release();
    Frames(world, 1);
    EXPECT_EQ(Mix_Playing(-1), 1) << "the one-shot";
    music.Release();
    Frames(world, 1);
    EXPECT_EQ(Mix_Playing(-1), 2) << "and the music";
    // Takes effect without a frame in between: the channel must be stopped before the samples it
    // reads are released.
    music.clip->UnloadAudioData();
    EXPECT_EQ(Mix_Playing(-1), 1) << "a chunk is freed only off the mixer";
    src->sceneObject()->Destroy();
    Frames(world, 1);
    EXPECT_EQ(Mix_Playing(-1), 0);
  }
  AudioDevice::Close();
}

}  // namespace
