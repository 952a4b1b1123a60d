// Page switching: panels in and out by name, the animation lock, music and time scale per page, back key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation.hpp"
#include "platform/input.hpp"
#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/ui/button.hpp"
#include "platform/world.hpp"
#include "presentation/android_back_button.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/ui_assistant.hpp"

namespace {

// Tests how UIAssistant switches between named pages made of CPanel objects. The Paging fixture
// builds two plain panels, an animated one and a handful of pages that share them, then activates
// the root so the default page can appear. A panel playing its clip raises a counter common to all
// panels, and page switches are refused until it is back at zero. Tests therefore run enough
// frames between animated switches, or ask for an immediate one. The back-button test stands
// apart, with a World of its own.
constexpr double kFrame = 1.0 / 60;

// Scales from 0 to 1 over the given length. The tests use it for "Out" clips too, so a panel that
// finishes hiding is recognised by its inactive object, not by its scale.
std::shared_ptr<AnimationClip> Grow(const std::string& name, float length) {
  auto clip = std::make_shared<AnimationClip>(name);
  clip->AddCurve("", AnimatedProperty::ScaleX).Key(0, 0).Key(length, 1);
  return clip;
}

std::shared_ptr<AudioClip> Track(const std::string& name) {
  PcmBuffer pcm;
  // A constant signal, four times the sample rate in length, so that playback is still under way
  // when the tests look at its position.
  pcm.samples.assign(size_t(pcm.sampleRate) * 4, 500);
  return AudioClip::FromPcm(name, std::move(pcm));
}

class Paging : public ::testing::Test {
 protected:
  void SetUp() override {
    root = SceneObject::Create("UI");
    // Kept inactive while panels and pages are put together, so the assistant starts with the
    // complete list.
    root->SetActive(false);
    plain = Panel("Plain", false);
    popup = Panel("Popup", true);
    overlay = Panel("Overlay", false);
    ui = root->AddBehaviour<UIAssistant>();
    // "Map" and "Popup" share the plain panel and the track, so moving between them should disturb
    // neither. "Paused" ignores the overlay and stops time, and "Keep" has no panels and leaves
    // the time scale alone.
    ui->pages = {PageOf("Map", {plain}, "MapTrack"), PageOf("Popup", {plain, popup}, "MapTrack"),
                 PageOf("Game", {overlay}, "GameTrack"), PageOf("Paused", {popup}, "-", 0, {overlay}),
                 PageOf("Keep", {}, "-", 1, {}, false), PageOf("Map", {overlay}, "-")};  // a second "Map" is never used
    ui->pages[0].default_page = true;
    root->SetActive(true);
  }
  CPanel* Panel(const std::string& name, bool animated) {
    SceneObject* o = SceneObject::Create(name, root);
    CPanel* p;
    if (animated) {
      Animation* anim = o->AddBehaviour<Animation>();
      anim->AddClip(Grow("In", 0.25f));
      anim->AddClip(Grow("Out", 0.25f));
      p = o->AddBehaviour<CPanel>();
      // These are the names of clips added above. A panel without them switches at once and never
      // holds the lock.
      p->show = "In";
      p->hide = "Out";
    } else {
      p = o->AddBehaviour<CPanel>();
    }
    // Panels start hidden, so one that is visible later was shown by a page or by the test.
    o->SetActive(false);
    return p;
  }
  static Page PageOf(const std::string& name, std::vector<CPanel*> panels, const std::string& track, float scale = 1,
                     std::vector<CPanel*> ignoring = {}, bool setScale = true) {
    Page p;
    p.name = name;
    for (CPanel* c : panels) p.panels.emplace_back(c);
    for (CPanel* c : ignoring) p.ignoring_panels.emplace_back(c);
    p.soundtrack = track;
    p.timeScale = scale;
    p.setTimeScale = setScale;
    return p;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Input::state().BeginFrame();
      world.Step(kFrame);
    }
  }
  bool Shown(CPanel* p) const { return p->sceneObject()->activeSelf(); }

  World world;
  SceneObject* root = nullptr;
  CPanel *plain = nullptr, *popup = nullptr, *overlay = nullptr;
  UIAssistant* ui = nullptr;
};

TEST_F(Paging, TheDefaultPageShowsAtStartAndPagesSwitchByName) {
  std::vector<std::string> told;
  // Registered before the first frame, so that the default page's announcement is heard too.
  UIAssistant::onShowPage().AddListener(nullptr, [&told](std::string page) { told.push_back(page); });
  Frames(1);
  // All three are found, although two of them are hidden on this page.
  EXPECT_EQ(ui->panels.size(), 3u);
  EXPECT_EQ(ui->GetCurrentPage(), "Map");
  EXPECT_TRUE(Shown(plain));
  EXPECT_FALSE(Shown(popup));

  ui->ShowPage("Nowhere");  // unknown: nothing happens
  ui->ShowPage("Map");      // already current: no news
  EXPECT_EQ(ui->GetCurrentPage(), "Map");
  EXPECT_EQ(told, (std::vector<std::string>{"Map"}));

  ui->ShowPage("Game");
  EXPECT_EQ(ui->GetCurrentPage(), "Game");
  EXPECT_EQ(ui->previousPage, "Map");
  EXPECT_FALSE(Shown(plain));
  EXPECT_TRUE(Shown(overlay));
  EXPECT_EQ(told.back(), "Game");

  // A panel the page ignores keeps its state; the animated popup comes in.
  ui->ShowPage("Paused");
  EXPECT_TRUE(Shown(overlay));
  EXPECT_TRUE(Shown(popup));
  // Half a second outlasts the popup's 0.25 s clip. Any earlier, the switch back would be dropped.
  Frames(30);
  ui->ShowPreviousPage();
  EXPECT_EQ(ui->GetCurrentPage(), "Game");
}

TEST_F(Paging, SwitchesAreDroppedWhilePanelsAnimateAndTheCounterReturnsToZero) {
  Frames(1);
  ASSERT_EQ(CPanel::uiAnimation(), 0);  // the default page shows without animating
  ui->ShowPage("Popup");
  // Only the popup counts, since the plain panel was already showing.
  EXPECT_EQ(CPanel::uiAnimation(), 1);
  EXPECT_TRUE(popup->isPlaying());
  EXPECT_FLOAT_EQ(popup->sceneObject()->localScale().x, 0.0f);  // the first pose at once

  ui->ShowPage("Game");  // dropped, not queued
  EXPECT_EQ(ui->GetCurrentPage(), "Popup");
  Frames(7);
  // 7 frames of the 0.25 s clip: 7 / 60 / 0.25 is about 0.47 of full size.
  EXPECT_NEAR(popup->sceneObject()->localScale().x, 7 * kFrame / 0.25, 1e-3);
  EXPECT_EQ(CPanel::uiAnimation(), 1);

  // Real time drives panels: a stopped game still finishes them.
  Time::set_timeScale(0);
  // 17 frames in all are 0.28 s, past the end of the clip although game time stands still.
  Frames(10);
  EXPECT_EQ(CPanel::uiAnimation(), 0);
  EXPECT_EQ(popup->currentClip, "");
  EXPECT_FLOAT_EQ(popup->sceneObject()->localScale().x, 1.0f);

  // Hiding: the popup stays until its clip ends, and two hiding panels count twice.
  SceneObject* other = SceneObject::Create("Other", root);
  Animation* anim = other->AddBehaviour<Animation>();
  anim->AddClip(Grow("Out", 0.5f));
  CPanel* slow = other->AddBehaviour<CPanel>();
  slow->hide = "Out";
  slow->SetVisible(false);
  popup->SetVisible(false);
  Frames(1);
  EXPECT_EQ(CPanel::uiAnimation(), 2);
  EXPECT_TRUE(Shown(popup));
  // 16 frames are 0.27 s: the popup's 0.25 s clip is over, the other's 0.5 s clip is not.
  Frames(15);
  EXPECT_FALSE(Shown(popup));
  EXPECT_EQ(CPanel::uiAnimation(), 1);
  // 32 frames are 0.53 s, so the slower panel is done as well.
  Frames(15);
  EXPECT_FALSE(Shown(slow));
  EXPECT_EQ(CPanel::uiAnimation(), 0);

  // Removing a panel mid-clip releases its share of the lock.
  popup->SetVisible(true);
  EXPECT_EQ(CPanel::uiAnimation(), 1);
  // Without this release the counter would stay at 1 and block all later page switches.
  popup->sceneObject()->Destroy();
  Frames(1);
  EXPECT_EQ(CPanel::uiAnimation(), 0);
}

TEST_F(Paging, ImmediateChangesNeverRaiseTheCounter) {
  Frames(1);
  ui->ShowPage("Popup", true);
  EXPECT_EQ(CPanel::uiAnimation(), 0);
  EXPECT_TRUE(Shown(popup));
  EXPECT_FLOAT_EQ(popup->sceneObject()->localScale().x, 1.0f);
  // Possible straight after the last switch because an immediate change leaves the counter at
  // zero.
  ui->ShowPage("Game", true);
  EXPECT_TRUE(Shown(popup));  // the hide clip is put at its end and finishes on the next frame
  Frames(1);
  EXPECT_FALSE(Shown(popup));
  EXPECT_EQ(CPanel::uiAnimation(), 0);
}

TEST_F(Paging, MusicAndTimeScaleFollowThePage) {
  SceneObject* a = SceneObject::Create("Audio");
  a->AddBehaviour<AudioSource>();
  a->AddBehaviour<AudioSource>();
  AudioAssistant* audio = a->AddBehaviour<AudioAssistant>();
  audio->tracks = {{"MapTrack", Track("map")}, {"GameTrack", Track("game")}};
  AudioSource* music = audio->music.get();
  Frames(1);
  EXPECT_EQ(audio->currentTrack, "MapTrack");
  Frames(30);
  ASSERT_TRUE(music->isPlaying());
  float played = music->time();

  ui->ShowPage("Popup");  // the same track: it is not restarted
  Frames(30);
  EXPECT_GT(music->time(), played);
  EXPECT_FLOAT_EQ(music->volume(), 1.0f);

  ui->ShowPage("Game");
  EXPECT_EQ(audio->currentTrack, "GameTrack");
  // The track's name changes at once, but the clip on the source is checked only after 40 frames,
  // about 0.67 s.
  Frames(40);
  EXPECT_EQ(music->clip->name(), "game");

  ui->ShowPage("Paused");  // "-" keeps the music; the page stops game time
  EXPECT_EQ(audio->currentTrack, "GameTrack");
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Frames(30);
  ui->ShowPage("Keep");  // a page that does not set the time scale leaves it
  EXPECT_EQ(Time::timeScale(), 0.0f);
  // "Keep" lists no panels, so the popup is animating out, and the next switch has to wait for it.
  Frames(30);
  ui->ShowPage("Game");
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(Paging, ScreenResizeIsAnnouncedAndPanelsAreFoundByName) {
  int resizes = 0;
  UIAssistant::onScreenResize().AddListener(nullptr, [&resizes] { ++resizes; });
  Frames(2);
  // The size found at start-up is not a change and must not be announced.
  EXPECT_EQ(resizes, 0);
  Screen::SetSize(1920, 1080);
  Frames(2);
  // Two frames ran at the new size, but the change is announced once.
  EXPECT_EQ(resizes, 1);
  EXPECT_EQ(ui->screenSize.x, 1920.0f);

  ui->SetPanelVisible("Overlay", true);  // over the current page, which does not change
  // A name no panel has is passed over without effect.
  ui->SetPanelVisible("Nobody", true);
  EXPECT_TRUE(Shown(overlay));
  EXPECT_EQ(ui->GetCurrentPage(), "Map");
  ui->HideAll();
  Frames(20);
  EXPECT_FALSE(Shown(plain));
  EXPECT_FALSE(Shown(overlay));
}

TEST(BackButton, EscapeClicksEveryActiveBackButtonOnce) {
  World world;
  int clicks = 0;
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 3; ++i) {
    SceneObject* o = SceneObject::Create("Back" + std::to_string(i));
    o->AddBehaviour<Button>()->onClick.AddListener([&clicks] { ++clicks; });
    o->AddBehaviour<AndroidBackButton>();
    objects.push_back(o);
  }
  // The third button is switched off, so it must not add to the two clicks expected below.
  objects[2]->SetActive(false);
  world.Step(kFrame);
  EXPECT_EQ(clicks, 0);
  Input::state().BeginFrame();
  Input::state().KeyDown(Key::Escape);
  world.Step(kFrame);
  EXPECT_EQ(clicks, 2);
  // No key release is sent: the new input frame alone ends the press, so holding Escape does not
  // click again.
  Input::state().BeginFrame();  // held, not pressed again
  world.Step(kFrame);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
