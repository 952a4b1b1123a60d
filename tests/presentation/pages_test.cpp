// The game's pages built for real: every page shows by name, its buttons call the game, and it draws.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "board/level.hpp"
#include "board/level_profile.hpp"
#include "content/pages.hpp"
#include "platform/input.hpp"
#include "platform/scene_object.hpp"
#include "platform/screen.hpp"
#include "platform/sdl_graphics.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/profile_link.hpp"
#include "presentation/ui_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {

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

class Pages : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void Build(int w, int h) {
    Screen::SetSize(w, h);
    for (int n = 1; n <= 15; ++n)
      Level::all()[n] = MakeLevel(n, FieldTarget(n % 5), n % 3 == 0 ? Limitation::Time : Limitation::Moves);
    LevelProfile::main() = MakeLevel(7, FieldTarget::Color, Limitation::Moves);
    SceneObject* s = SceneObject::Create("SessionAssistant");
    session = s->AddBehaviour<SessionAssistant>();
    session->score = 2350;
    session->movesCount = 17;
    session->countOfEachTargetCount = {4, 0, 12, 0, 7, 1};
    ProfileLink::main().current_level = [] { return 9; };
    ProfileLink::main().GetScore = [](int level) { return level * 400; };
    ProfileLink::main().GetItem = [](const std::string&) { return 3; };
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
      Input::state().BeginFrame();
      world.Step(kFrame);
    }
  }
  // The first active button named `name` under the canvas.
  Button* ButtonNamed(const std::string& name) {
    for (Button* b : canvas->GetBehavioursInChildren<Button>())
      if (b->sceneObject()->name() == name) return b;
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
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  {
    SdlGraphics gfx(renderer, std::filesystem::path(M3_ASSET_DIR) / "sprites");
    const char* shots = std::getenv("M3_UI_SHOTS");
    for (const std::string& name : PageNames()) {
      SCOPED_TRACE(name);
      ASSERT_NE(ui->FindPage(name), nullptr);
      ui->ShowPage(name, true);
      Frames(2);
      EXPECT_EQ(ui->GetCurrentPage(), name);
      EXPECT_EQ(CPanel::uiAnimation(), 0);
      for (const Ref<CPanel>& p : ui->FindPage(name)->panels) EXPECT_TRUE(p->sceneObject()->activeSelf());
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      DrawUI(gfx);
      SDL_RenderPresent(renderer);
      // Something of the page is drawn in the middle of the screen (the field page leaves it to the
      // board, the level list to the map seen through its own camera).
      if (name != "Field" && name != "LevelList") {
        uint32_t px = static_cast<uint32_t*>(surface->pixels)[(h / 2) * (surface->pitch / 4) + w / 2];
        EXPECT_NE(px & 0xFFFFFF, 0u);
      }
      if (shots != nullptr) {
        std::filesystem::path file =
            std::filesystem::path(shots) / (name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
        IMG_SavePNG(surface, file.string().c_str());
      }
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

INSTANTIATE_TEST_SUITE_P(Screens, Pages, ::testing::Values(std::pair{540, 960}, std::pair{1920, 1080}));

TEST_F(Pages, ButtonsCallTheGameAndTheBackKeyLeavesPopups) {
  Build(540, 960);
  ui->ShowPage("YouWin", true);
  Frames(2);
  ButtonNamed("NextButton")->Click();
  ButtonNamed("HomeButton")->Click();
  ButtonNamed("RestartButton")->Click();
  EXPECT_EQ(called["PlayNextLevel"], 1);
  EXPECT_EQ(called["Quit"], 1);
  EXPECT_EQ(called["RestartLevel"], 1);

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
  Input::state().KeyUp(Key::Escape);
  world.Step(kFrame);

  // Pause from the level display, and back to it with the back key; the game stands still meanwhile.
  ui->ShowPage("Field", true);
  Frames(2);
  ButtonNamed("PauseButton")->Click();
  Frames(30);
  EXPECT_EQ(ui->GetCurrentPage(), "Pause");
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Input::state().BeginFrame();
  Input::state().KeyDown(Key::Escape);
  world.Step(kFrame);
  EXPECT_EQ(ui->GetCurrentPage(), "Field");
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

// Which levels the map lets the player choose is the map's business (tests/scenarios); the popup's
// play button starts the chosen one.
TEST_F(Pages, TheStartPopupsPlayButtonStartsTheChosenLevel) {
  Build(540, 960);
  Frames(1);
  Level::LoadLevel(4);
  EXPECT_EQ(LevelProfile::main()->level, 4);
  EXPECT_EQ(ui->GetCurrentPage(), "LevelSelectedPopup");
  Frames(30);
  ButtonNamed("PlayButton")->Click();
  EXPECT_EQ(called["StartLevel"], 1);
}

}  // namespace
