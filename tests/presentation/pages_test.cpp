// The game's pages built for real: every page shows by name, its buttons call the game, and it draws.
#include "content/pages.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/level.hpp"
#include "board/level_profile.hpp"
#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/sdl_graphics.hpp"
#include "platform/settings_store.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/profile_link.hpp"
#include "presentation/ui_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {

// Builds the complete UI with BuildUI over a made-up set of levels, a session and profile answers,
// then shows pages and checks them. The parametrised tests repeat at several window sizes and look
// at panels, drawn pixels and the rectangles of the layout. The others use one portrait size and
// press buttons or keys, counting which PageCalls functions run. Each test starts with Build,
// since canvas, ui and session are null until then, and a page needs a few frames after ShowPage
// before it is inspected or left.
constexpr double kFrame = 1.0 / 60;

std::shared_ptr<LevelProfile> MakeLevel(int n, FieldTarget target, Limitation limit) {
  auto p = std::make_shared<LevelProfile>();
  p->level = n;
  p->target = target;
  p->limitation = limit;
  p->firstStarScore = 1000;
  p->secondStarScore = 2000;
  p->thirdStarScore = 3000;
  return p;
}

// The parameter is the window's width and height. Tests declared with TEST_F share this fixture
// but carry no parameter, so they pass a size to Build themselves and must not call GetParam.
class Pages : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  // The order matters: screen size, levels, session, profile answers and page calls are all in
  // place before BuildUI, so the first frame already sees them. The UIAssistant is looked up only
  // after that frame.
  void Build(int w, int h) {
    Screen::SetSize(w, h);
    // Fifteen levels with goals cycling through five values and a time limit on every third: level
    // 4 gets target 4 and moves, level 6 target 1 and time.
    for (int n = 1; n <= 15; ++n)
      Level::all()[n] = MakeLevel(n, FieldTarget(n % 5), n % 3 == 0 ? Limitation::Time : Limitation::Moves);
    LevelProfile::main() = MakeLevel(7, FieldTarget::Color, Limitation::Moves);
    SceneObject* s = SceneObject::Create("SessionAssistant");
    session = s->AddBehaviour<SessionAssistant>();
    session->score = 2350;
    session->movesCount = 17;
    session->countOfEachTargetCount = {4, 0, 12, 0, 7, 1};
    ProfileLink::main().current_level = [] { return 9; };
    // Best scores grow with the level, giving the pages mixed star counts: 1200 on level 3 is one
    // star, 2800 on level 7 two, 3200 on level 8 all three.
    ProfileLink::main().GetScore = [](int level) { return level * 400; };
    ProfileLink::main().GetItem = [](const std::string&) { return 3; };
    // A fractional wait of 12 minutes and 34.2 seconds.
    ProfileLink::main().secondsToNextLive = [] { return 754.2; };
    calls.Quit = [this] { ++called["Quit"]; };
    calls.RestartLevel = [this] { ++called["RestartLevel"]; };
    calls.PlayNextLevel = [this] { ++called["PlayNextLevel"]; };
    calls.StartLevel = [this] { ++called["StartLevel"]; };
    calls.AddExtraMoves = [this] { ++called["AddExtraMoves"]; };
    calls.Continue = [this] { ++called["Continue"]; };
    canvas = BuildUI(calls);
    world.Step(kFrame);
    ui = UIAssistant::main();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Begins a new input frame before each step, so a press from an earlier frame is not taken
      // for a new one.
      Input::state().BeginFrame();
      world.Step(kFrame);
    }
  }
  // A mouse press and release over the middle of the button, through the pointer handling of the UI.
  void Tap(Button* button) {
    // A fatal assertion in a helper leaves only the helper: the calling test carries on after a
    // null button.
    ASSERT_NE(button, nullptr);
    Vec2 at = RectTransform::Of(button->sceneObject())->screenRect().center();
    // Press and release take a frame each, so the UI sees the button go down and then up. The
    // pointer is moved first in both frames, so it is over the button when its state changes.
    for (bool down : {true, false}) {
      Input::state().BeginFrame();
      Input::state().MouseMove(at);
      Input::state().MouseButton(0, down);
      world.Step(kFrame);
    }
  }
  // The first active button named `name` under the canvas.
  Button* ButtonNamed(const std::string& name) {
    for (Button* b : canvas->GetBehavioursInChildren<Button>())
      if (b->sceneObject()->name() == name) return b;
    // Null also serves as an answer: tests use it to prove that a button is not offered on the
    // current page.
    return nullptr;
  }

  World world;
  SessionAssistant* session = nullptr;
  PageCalls calls;
  std::map<std::string, int> called;
  SceneObject* canvas = nullptr;
  UIAssistant* ui = nullptr;
};

TEST_P(Pages, EveryPageShowsItsOwnPanelAndDraws) {
  auto [w, h] = GetParam();
  Build(w, h);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->GetCurrentPage(), "LevelList");

  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  // The software renderer draws into the surface's own memory, so the test needs no window and can
  // read the pixels directly.
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  {
    // The inner block ends the life of gfx before the renderer it was given is destroyed.
    SdlGraphics gfx(renderer, std::filesystem::path(M3_ASSET_DIR) / "sprites");
    // Unless this variable names a directory, no pictures are written. With it, each page is saved
    // under its name and size, such as Pause_540x960.png.
    const char* shots = std::getenv("M3_UI_SHOTS");
    for (const std::string& name : PageNames()) {
      SCOPED_TRACE(name);
      ASSERT_NE(ui->FindPage(name), nullptr);
      ui->ShowPage(name, true);
      Frames(2);
      EXPECT_EQ(ui->GetCurrentPage(), name);
      EXPECT_EQ(CPanel::uiAnimation(), 0);
      for (const Ref<CPanel>& p : ui->FindPage(name)->panels) EXPECT_TRUE(p->sceneObject()->activeSelf());
      // The black background is what gives the pixel check its meaning: anything other than black
      // in the middle was drawn by the page.
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      DrawUI(gfx);
      // Carries out drawing commands that may still be queued, so the surface is up to date when
      // its pixels are read.
      SDL_RenderPresent(renderer);
      // Something of the page is drawn in the middle of the screen (the field page leaves it to the
      // board, the level list to the map seen through its own camera).
      if (name != "Field" && name != "LevelList") {
        // The pitch counts bytes per row and a pixel takes four, hence the division. At 540 x 960
        // with unpadded rows the index is 480 * 540 + 270 = 259470.
        uint32_t px = static_cast<uint32_t*>(surface->pixels)[(h / 2) * (surface->pitch / 4) + w / 2];
        // The mask drops the alpha byte, as opaque black, 0xFF000000, would otherwise count as
        // something drawn.
        EXPECT_NE(px & 0xFFFFFF, 0u);
      }
      if (shots != nullptr) {
        std::filesystem::path file =
            std::filesystem::path(shots) / (name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        IMG_SavePNG(surface, file.string().c_str());
      }
    }
  }
  // The renderer goes before the surface it draws into.
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

bool Overlap(Rect a, Rect b) {
  // The comparisons are strict, so rectangles that merely touch do not overlap: one ending at x =
  // 10 and one starting at 10 are clear of each other.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool Inside(Rect inner, Rect outer) {
  // Shared edges are allowed, so a rectangle is inside itself.
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}
::testing::Message Describe(Rect r) {
  return ::testing::Message() << "(" << r.x << ", " << r.y << " " << r.width << " x " << r.height << ")";
}
// The screen rectangle of the object at `path` ("TopBar/LimitBox") under `root`.
Rect At(SceneObject* root, const std::string& path) {
  SceneObject* o = root;
  for (size_t start = 0; o != nullptr && start <= path.size();) {
    // For the last name find returns npos, and min turns that into the path's length.
    // "TopBar/LimitBox" yields characters 0 to 6, then 7 to 15, and start becomes 16, which ends
    // the loop.
    size_t end = std::min(path.find('/', start), path.size());
    o = o->FindChild(path.substr(start, end - start));
    start = end + 1;
  }
  // Not an ASSERT, which cannot be used in a function that returns a value. A missing object is
  // reported with its path and the caller goes on with an empty rectangle.
  EXPECT_NE(o, nullptr) << path;
  return o != nullptr ? RectTransform::Of(o)->screenRect() : Rect{};
}

TEST_P(Pages, NothingOnTheLevelDisplayOverlapsOrLeavesItsBox) {
  auto [w, h] = GetParam();
  Build(w, h);
  session->countOfEachTargetCount = {4, 22, 12, 0, 7, 1};  // five colours: two rows
  ui->ShowPage("Field", true);
  Frames(2);
  SceneObject* field = canvas->FindChild("Field");
  // The pause button belongs to a separate panel, yet it has to fit into the top bar next to the
  // boxes of the Field panel.
  SceneObject* controls = canvas->FindChild("FieldControls");
  ASSERT_NE(field, nullptr);
  ASSERT_NE(controls, nullptr);
  const Rect screen{0, 0, float(w), float(h)};
  const Rect bar = At(field, "TopBar");
  EXPECT_TRUE(Inside(bar, screen)) << Describe(bar);

  std::vector<std::pair<std::string, Rect>> boxes = {{"pause", At(controls, "PauseButton")},
                                                     {"title", At(field, "TopBar/LevelTitle")},
                                                     {"limit", At(field, "TopBar/LimitBox")},
                                                     {"score", At(field, "TopBar/ScoreBox")},
                                                     {"goal", At(field, "TopBar/TargetBox")}};
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_TRUE(Inside(boxes[i].second, bar)) << boxes[i].first << Describe(boxes[i].second);
    // Starting at i + 1 compares each pair once and never a box with itself.
    for (size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_FALSE(Overlap(boxes[i].second, boxes[j].second)) << boxes[i].first << " and " << boxes[j].first;
  }

  // Inside each box, the icon keeps off its number; the score's stars keep off the score.
  struct Pair {
    std::string box, a, b;
  } pairs[] = {
      {"TopBar/LimitBox", "Moves/Content/Icon", "Moves/Content/Count"},
      {"TopBar/LimitBox", "Time/Content/Icon", "Time/Content/Count"},
      {"TopBar/TargetBox", "ScoreGoal/Content/Icon", "ScoreGoal/Content/Count"},
      {"TopBar/TargetBox", "JellyGoal/Content/Icon", "JellyGoal/Content/Count"},
      {"TopBar/ScoreBox", "Score", "ScoreBar/Notch1/Socket"},
      {"TopBar/ScoreBox", "Score", "ScoreBar/Notch2/Socket"},
  };
  // The level has a moves limit and a colour goal, but the time, score and jelly variants are
  // measured as well, so a layout fault shows whichever variant the level uses.
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.box + ": " + p.a + " and " + p.b);
    Rect box = At(field, p.box), a = At(field, p.box + "/" + p.a), b = At(field, p.box + "/" + p.b);
    EXPECT_FALSE(Overlap(a, b)) << Describe(a) << Describe(b);
    EXPECT_TRUE(Inside(a, box) && Inside(b, box)) << Describe(box);
  }

  // The colours still to collect: inside the goal box, clear of its name and of each other.
  Rect goal = At(field, "TopBar/TargetBox");
  Rect name = At(field, "TopBar/TargetBox/GoalName");
  std::vector<Rect> colours;
  for (const char* colour : {"Red", "Green", "Blue", "Yellow", "Purple", "Orange"}) {
    SceneObject* item = field->FindChild("TopBar")
                            ->FindChild("TargetBox")
                            ->FindChild("ColorTargetBar")
                            ->FindChild(std::string("ColorTargetIcon") + colour);
    ASSERT_NE(item, nullptr) << colour;
    // A colour with nothing left to collect is switched off and takes no part in the layout.
    if (!item->activeSelf()) continue;
    for (const char* part : {"Chip", "Count"})
      colours.push_back(RectTransform::Of(item->FindChild(part))->screenRect());
  }
  // Five colours with a chip and a count each make ten rectangles. Without this check the loops
  // below would pass on an empty list.
  ASSERT_EQ(colours.size(), 10u);
  for (size_t i = 0; i < colours.size(); ++i) {
    EXPECT_TRUE(Inside(colours[i], goal)) << Describe(colours[i]);
    EXPECT_FALSE(Overlap(colours[i], name)) << Describe(colours[i]);
    for (size_t j = i + 1; j < colours.size(); ++j)
      EXPECT_FALSE(Overlap(colours[i], colours[j])) << Describe(colours[i]) << Describe(colours[j]);
  }
}

TEST_P(Pages, ButtonCaptionsKeepClearOfTheirIconAndEnds) {
  auto [w, h] = GetParam();
  Build(w, h);
  // Collects the buttons whose captions were really measured, because hidden buttons and those
  // without a caption are passed over silently.
  std::set<std::string> seen;
  // The limit decides which of the extra-moves and extra-time buttons shows.
  for (Limitation limit : {Limitation::Moves, Limitation::Time}) {
    // Changed before the pages are shown again, so that they appear for this limit.
    LevelProfile::main()->limitation = limit;
    for (const std::string& page : PageNames()) {
      ui->ShowPage(page, true);
      Frames(2);
      for (Button* b : canvas->GetBehavioursInChildren<Button>()) {
        SceneObject* caption = b->sceneObject()->FindChild("Caption");
        if (caption == nullptr) continue;
        seen.insert(b->sceneObject()->name());
        SCOPED_TRACE(page + ": " + b->sceneObject()->name());
        Rect button = RectTransform::Of(b->sceneObject())->screenRect();
        Rect text = RectTransform::Of(caption)->screenRect();
        // The ends of a button are rounded: a caption that reaches into them touches the rim.
        float end = button.height * 0.25f;
        // A quarter of the height is kept free at either end: a button 80 pixels high leaves 20 on
        // each side.
        EXPECT_LE(text.x + text.width, button.x + button.width - end) << Describe(text) << Describe(button);
        EXPECT_GE(text.x, button.x + end) << Describe(text) << Describe(button);
        if (SceneObject* icon = b->sceneObject()->FindChild("Icon")) {
          EXPECT_FALSE(Overlap(RectTransform::Of(icon)->screenRect(), text));
        }
      }
    }
  }
  // Fails if one of these was never measured, which the loops above would not notice. The two
  // extra buttons appear under different limits, so both passes are needed.
  for (const char* name : {"ExtraMovesButton", "ExtraTimeButton", "RetryButton", "NextButton", "PlayButton"})
    EXPECT_TRUE(seen.count(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Screens, Pages,
                         ::testing::Values(std::pair{540, 960}, std::pair{720, 1280}, std::pair{1080, 2340},
                                           std::pair{1920, 1080}));

TEST_F(Pages, ButtonsCallTheGameAndTheBackKeyLeavesPopups) {
  Build(540, 960);
  ui->ShowPage("YouWin", true);
  Frames(2);
  // Click calls the button directly, without the pointer handling that Tap goes through.
  ButtonNamed("NextButton")->Click();
  ButtonNamed("HomeButton")->Click();
  ButtonNamed("RestartButton")->Click();
  EXPECT_EQ(called["PlayNextLevel"], 1);
  EXPECT_EQ(called["Quit"], 1);
  EXPECT_EQ(called["RestartLevel"], 1);

  // The lose page offers one way to play again.
  ui->ShowPage("YouLose", true);
  Frames(2);
  // Presses whatever the page offers. The counts carry on from above, so a rise from 1 to 2 for
  // both calls means exactly one restart and one quit button.
  for (Button* b : canvas->FindChild("YouLose")->GetBehavioursInChildren<Button>()) b->Click();
  EXPECT_EQ(called["RestartLevel"], 2);
  EXPECT_EQ(called["Quit"], 2);

  ui->ShowPage("NoMoreMoves", true);
  Frames(2);
  ASSERT_NE(ButtonNamed("ExtraMovesButton"), nullptr);
  EXPECT_EQ(ButtonNamed("ExtraTimeButton"), nullptr);  // a moves level offers moves only
  EXPECT_EQ(ButtonNamed("VideoButton"), nullptr);      // no advertising wired in
  ButtonNamed("ExtraMovesButton")->Click();
  EXPECT_EQ(called["AddExtraMoves"], 1);
  Input::state().BeginFrame();
  Input::state().KeyDown(Key::Escape);  // back gives up: the wait ends through Continue
  world.Step(kFrame);
  EXPECT_EQ(called["Continue"], 1);
  Input::state().BeginFrame();
  // Releasing the key lets the next Escape count as a fresh press.
  Input::state().KeyUp(Key::Escape);
  world.Step(kFrame);

  // Pause from the level display, and back to it with the back key; the game stands still meanwhile.
  ui->ShowPage("Field", true);
  Frames(2);
  ButtonNamed("PauseButton")->Click();
  // Half a second lets the pause panel finish coming in, as page switches are dropped while panels
  // animate.
  Frames(30);
  EXPECT_EQ(ui->GetCurrentPage(), "Pause");
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Input::state().BeginFrame();
  Input::state().KeyDown(Key::Escape);
  world.Step(kFrame);
  EXPECT_EQ(ui->GetCurrentPage(), "Field");
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(Pages, TheMuteButtonMutesTheMusicAndShowsIt) {
  // The process number keeps test processes running side by side out of each other's settings
  // file.
  auto dir = std::filesystem::temp_directory_path() / ("m3_pages_mute_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Installed before the audio assistant exists, so its mute setting goes to this temporary store.
  world.set_settings(std::make_shared<SettingsStore>(dir / "s.dat"));
  SceneObject* audioObject = SceneObject::Create("AudioAssistant");
  audioObject->AddBehaviour<AudioSource>();
  audioObject->AddBehaviour<AudioSource>();
  AudioAssistant* audio = audioObject->AddBehaviour<AudioAssistant>();
  Build(540, 960);
  ui->ShowPage("Pause", true);
  Frames(2);
  Button* mute = ButtonNamed("MuteButton");
  ASSERT_NE(mute, nullptr);
  UIImage* icon = mute->sceneObject()->FindChild("Icon")->GetBehaviour<UIImage>();
  EXPECT_EQ(icon->sprite, "icon_sound_on.svg");

  // Capturing starts only now, so messages from building the pages cannot affect the check at the
  // end.
  Log::Capture log;
  for (bool muted : {true, false}) {
    SCOPED_TRACE(muted ? "muting" : "unmuting");
    Tap(mute);
    EXPECT_EQ(audio->mute, muted);
    // The choice is stored as well as applied: 1 when muted, 0 when not.
    EXPECT_EQ(world.settings()->GetInt("Mute"), muted ? 1 : 0);
    EXPECT_EQ(icon->sprite, muted ? "icon_sound_off.svg" : "icon_sound_on.svg");
  }
  EXPECT_FALSE(log.Contains(LogLevel::Error, "failed"));
  std::filesystem::remove_all(dir);
}

// Which levels the map lets the player choose is the map's business (tests/scenarios); the popup's
// play button starts the chosen one.
TEST_F(Pages, TheStartPopupsPlayButtonStartsTheChosenLevel) {
  Build(540, 960);
  Frames(1);
  // Replaces the current level 7 with entry 4 of the table filled by Build and brings up the popup
  // without waiting for a frame.
  Level::LoadLevel(4);
  EXPECT_EQ(LevelProfile::main()->level, 4);
  EXPECT_EQ(ui->GetCurrentPage(), "LevelSelectedPopup");
  Frames(30);
  ButtonNamed("PlayButton")->Click();
  EXPECT_EQ(called["StartLevel"], 1);
}

}  // namespace
