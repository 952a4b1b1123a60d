// The sound player: the mix window, variants, music fades and the mute toggle.
#include "presentation/audio_assistant.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/settings_store.hpp"
#include "platform/world.hpp"
#include "tests/support/held_render.hpp"

namespace {

constexpr double kFrame = 1.0 / 60;

PcmBuffer Samples(double seconds) {
  PcmBuffer pcm;
  pcm.samples.assign(size_t(seconds * pcm.sampleRate) * 2, 1000);
  return pcm;
}

std::shared_ptr<AudioClip> Clip(const std::string& name, double seconds = 0.2) {
  return AudioClip::FromPcm(name, Samples(seconds));
}

class Audio : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject* o = SceneObject::Create("AudioAssistant");
    o->SetActive(false);
    music = o->AddBehaviour<AudioSource>();
    sfx = o->AddBehaviour<AudioSource>();
    player = o->AddBehaviour<AudioAssistant>();
    player->sounds = {{"ChipCrush", {Clip("crush1"), Clip("crush2")}}, {"ChipHit", {Clip("hit")}}, {"Empty", {}}};
    player->tracks = {{"Map", Clip("map", 10)}, {"Level", Clip("level", 10)}};
    o->SetActive(true);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kFrame);
  }
  World world;
  AudioSource* music = nullptr;
  AudioSource* sfx = nullptr;
  AudioAssistant* player = nullptr;
};

TEST_F(Audio, OneStartPerNameAndMixWindow) {
  Frames(1);
  AudioAssistant::Shot("ChipCrush");
  AudioAssistant::Shot("ChipCrush");
  AudioAssistant::Shot("ChipHit");  // another name plays alongside
  AudioAssistant::Shot("Nobody");   // unknown: silent
  AudioAssistant::Shot("Empty");    // no variants: silent
  EXPECT_EQ(sfx->oneShotCount(), 2u);
  Frames(4);  // 0.067 s later the window has been cleared
  AudioAssistant::Shot("ChipCrush");
  EXPECT_EQ(sfx->oneShotCount(), 3u);
  // The window runs on real time: a paused game still suppresses repeats and clears them.
  Time::set_timeScale(0);
  Frames(15);
  AudioAssistant::Shot("ChipCrush");
  AudioAssistant::Shot("ChipCrush");
  EXPECT_EQ(sfx->oneShotCount(), 1u);  // the first three (0.2 s long) have ended; one new
}

TEST_F(Audio, MusicFadesInAndAnUnknownTrackStopsItButIsRemembered) {
  Frames(1);
  player->PlayMusic("Map");
  EXPECT_NEAR(music->volume(), 0.0f, 1e-6f);
  Frames(9);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_NEAR(music->volume(), 9 * kFrame, 1e-3);  // rising toward 0.3
  Frames(12);
  EXPECT_FLOAT_EQ(music->volume(), 1.0f);  // then full at once

  player->PlayMusic("Nowhere");
  EXPECT_NEAR(music->volume(), 0.3f, 1e-6f);  // drops to 0.3 at once, then fades out
  Frames(30);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(player->currentTrack, "Nowhere");
}

TEST_F(Audio, MuteFadesOutAndUnmuteBringsTheSameTrackBack) {
  auto dir = std::filesystem::temp_directory_path() / ("m3_audio_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  world.set_settings(std::make_shared<SettingsStore>(dir / "s.dat"));
  player->PlayMusic("Level");
  Frames(30);
  player->MuteButton();
  Frames(30);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(world.settings()->GetInt("Mute"), 1);
  EXPECT_EQ(SettingsStore(dir / "s.dat").GetInt("Mute"), 1);  // flushed
  AudioAssistant::Shot("ChipHit");                            // effects ignore mute
  EXPECT_EQ(sfx->oneShotCount(), 1u);

  player->MuteButton();
  Frames(30);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(music->clip->name(), "level");
  EXPECT_EQ(world.settings()->GetInt("Mute"), 0);
  std::filesystem::remove_all(dir);
}

// Tracks as the game makes them: rendered when a page first wants them, and only while they play.
TEST_F(Audio, ATrackIsRenderedWhenWantedFadesInOnceReadyAndGivesItsSamplesBackWhenItStops) {
  int mapRenders = 0;
  auto map = test_support::CountedClip("map", Samples(10), mapRenders);
  test_support::HeldClip level("level", Samples(10), false);
  player->tracks = {{"Map", map}, {"Level", level.clip}};

  player->PlayMusic("Map");
  test_support::WaitReady(map);
  Frames(20);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_FLOAT_EQ(music->volume(), 1.0f);
  EXPECT_EQ(mapRenders, 1);
  EXPECT_FALSE(level.gate.Entered()) << "no page wanted it yet";

  player->PlayMusic("Level");  // its render starts while the map fades out, and is held
  Frames(30);
  EXPECT_FALSE(map->ready()) << "the stopped track dropped its samples";
  EXPECT_TRUE(music->isWaiting());
  EXPECT_EQ(music->volume(), 0.0f);
  level.Release();
  Frames(9);
  EXPECT_FALSE(music->isWaiting());
  EXPECT_GT(music->volume(), 0.0f);
  EXPECT_LE(music->volume(), 9 * kFrame + 1e-4) << "the fade started with the track";
  Frames(20);
  EXPECT_FLOAT_EQ(music->volume(), 1.0f);

  player->PlayMusic("Map");
  test_support::WaitReady(map);
  Frames(40);
  EXPECT_EQ(music->clip, map);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(mapRenders, 2);
  EXPECT_FALSE(level.clip->ready());
}

}  // namespace
