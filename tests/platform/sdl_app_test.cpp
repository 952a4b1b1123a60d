// The headless frame loop: draw passes, events into the input state, screen size and screenshots.
#include "platform/sdl_app.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "platform/system.hpp"
#include "platform/world.hpp"

namespace {

namespace fs = std::filesystem;

// Runs SdlApp one frame at a time and checks what each frame did: which draw passes ran, when a
// picture was drawn, presented or saved, and how queued SDL events show up in Input and Screen.
// This helper gives the common options, headless with a given size, and the window test switches
// headless off again. Each test makes its World before the app, which takes it by reference, and
// adds passes or pushes events before the RunFrame that should see them.
SdlAppOptions Headless(int w, int h) {
  SdlAppOptions o;
  o.headless = true;
  o.width = w;
  o.height = h;
  o.spriteDir = fs::path(M3_ASSET_DIR) / "sprites";
  return o;
}

TEST(DrawPasses, RunByPriorityThenInOrderAddedAndRemovalIsImmediate) {
  World world;
  SdlAppOptions options = Headless(32, 32);
  // Headless frames otherwise skip drawing unless a screenshot is due, and then no pass would run
  // here.
  options.drawHeadless = true;
  SdlApp app(world, options);
  ASSERT_TRUE(app.ok()) << app.error();
  std::vector<std::string> order;
  // The scene pass captures this by reference because the overlay's number is known only after the
  // scene pass has been added.
  uint64_t late = 0;
  DrawPasses::Add(DrawPriority::Ui, [&](Graphics&) { order.push_back("ui"); });
  DrawPasses::Add(DrawPriority::Scene, [&](Graphics&) {
    order.push_back("scene");
    DrawPasses::Remove(late);  // removed by an earlier pass: not run this frame
  });
  late = DrawPasses::Add(DrawPriority::Overlay, [&](Graphics&) { order.push_back("overlay"); });
  DrawPasses::Add(DrawPriority::Scene, [&](Graphics&) { order.push_back("scene 2"); });
  ASSERT_TRUE(app.RunFrame());
  // The UI pass was added first but runs after both scene passes, since the priority counts before
  // the order of adding. The overlay never runs because its removal takes effect within the frame.
  EXPECT_EQ(order, (std::vector<std::string>{"scene", "scene 2", "ui"}));
  EXPECT_EQ(DrawPasses::count(), 3u);
  // The static pass list follows the newest world, even while the earlier one still exists.
  World other;  // a fresh world starts without passes
  EXPECT_EQ(DrawPasses::count(), 0u);
}

TEST(SdlAppHeadless, StepsWithFixedDeltaAndSavesTheDrawnFrame) {
  World world;
  SdlApp app(world, Headless(200, 300));
  ASSERT_TRUE(app.ok()) << app.error();
  EXPECT_EQ(Screen::width(), 200);
  EXPECT_EQ(Screen::height(), 300);
  EXPECT_EQ(app.rendererName(), "software");
  int draws = 0;
  DrawPasses::Add(DrawPriority::Scene, [&draws](Graphics& g) {
    ++draws;
    g.DrawTriangles({{{0, 0}, {1, 0, 0, 1}}, {{100, 0}, {1, 0, 0, 1}}, {{0, 100}, {1, 0, 0, 1}}});
  });
  // The process id in the name keeps test runs going on at the same time from overwriting each
  // other's picture.
  fs::path png = fs::temp_directory_path() / ("m3_app_" + std::to_string(::getpid()) + ".png");
  for (int i = 0; i < 3; ++i) {
    // Only the third frame is asked for, so the pass runs once although three frames are stepped.
    if (i == 2) app.RequestScreenshot(png);
    ASSERT_TRUE(app.RunFrame());
  }
  EXPECT_EQ(world.time().frameCount, 3u);
  EXPECT_EQ(draws, 1) << "headless frames are drawn only when saved";
  EXPECT_NEAR(world.time().unscaledTime, 3.0 / 60.0, 1e-9);
  ASSERT_EQ(app.lastScreenshot(), png);
  SDL_Surface* raw = IMG_Load(png.string().c_str());
  ASSERT_NE(raw, nullptr);
  // The loaded file may have another pixel layout. RGBA32 fixes the byte order as red, green,
  // blue, alpha, which the indexes 0 and 3 below rely on.
  SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  EXPECT_EQ(shot->w, 200);
  EXPECT_EQ(shot->h, 300);
  // Rows in the saved picture count from the top, so row 295 of 300 is near the bottom, where the
  // triangle drawn from (0, 0) has its corner.
  auto pixel = [&](int x, int row) { return static_cast<uint8_t*>(shot->pixels) + row * shot->pitch + x * 4; };
  EXPECT_EQ(pixel(5, 295)[0], 255) << "the triangle is at the bottom-left";
  EXPECT_EQ(pixel(5, 5)[0], 0) << "the top is clear";
  EXPECT_EQ(pixel(5, 5)[3], 255) << "screenshots are opaque";
  SDL_FreeSurface(shot);
  fs::remove(png);
}

// A window on SDL's dummy video driver with SDL's software renderer, which claims vsync but never
// waits: frames are paced on a virtual clock all the same, and a still screen is presented only once.
TEST(SdlAppWindow, AStillScreenIsPresentedOnceAndFramesArePacedDespiteVsync) {
  // SDL reads these hints when it starts video and creates a renderer, so they have to be set
  // before the app is made.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  double clock = 0;
  SdlAppOptions o = Headless(200, 300);
  o.headless = false;
  o.paceClock = [&clock] { return clock; };
  // Sleeping just moves the virtual clock on, so the test takes no real waiting and the paced time
  // can be checked exactly.
  o.paceSleep = [&clock](double s) { clock += s; };
  {
    World world;
    SdlApp app(world, o);
    if (!app.ok()) {
      // The skip returns from the test at once, so the hints have to be restored here or they
      // would carry over into later tests.
      SDL_ResetHints();
      GTEST_SKIP() << "no offscreen window here: " << app.error();
    }
    EXPECT_EQ(app.rendererName(), "software");
    EXPECT_TRUE(app.vsync()) << "the case that matters: a renderer that claims vsync";
    float x = 0;
    int draws = 0;
    DrawPasses::Add(DrawPriority::Scene, [&](Graphics& g) {
      ++draws;
      g.DrawTriangles({{{x, 0}, {1, 0, 0, 1}}, {{x + 100, 0}, {1, 0, 0, 1}}, {{x, 100}, {1, 0, 0, 1}}});
    });
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(app.RunFrame());
    EXPECT_EQ(draws, 30) << "the scene is still drawn every frame, into the recorder";
    EXPECT_EQ(app.presentCount(), 1);
    // The first frame has nothing to wait for, so thirty frames add 29 waits of a sixtieth of a
    // second.
    EXPECT_NEAR(clock, 29.0 / 60.0, 1e-9) << "the pacer waits out every frame after the first";
    // The pass captured x by reference, so the next frame records different vertices, and that
    // difference is what triggers a second present.
    x = 10;
    ASSERT_TRUE(app.RunFrame());
    EXPECT_EQ(app.presentCount(), 2) << "a moved triangle is presented";
    ASSERT_TRUE(app.RunFrame());
    EXPECT_EQ(app.presentCount(), 2);
    fs::path png = fs::temp_directory_path() / ("m3_window_" + std::to_string(::getpid()) + ".png");
    app.RequestScreenshot(png);
    ASSERT_TRUE(app.RunFrame());
    EXPECT_EQ(app.presentCount(), 3) << "a screenshot of a still screen draws it again";
    EXPECT_EQ(app.lastScreenshot(), png);
    fs::remove(png);
  }
  SDL_ResetHints();
}

// SDL copies the event into its queue, so passing the address of the parameter is enough. A result
// of 1 means queued, 0 filtered out and a negative value an error. The fatal assertion leaves only
// this helper, not the test that called it.
void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

TEST(SdlAppHeadless, EventsReachTheInputStateInOurCoordinates) {
  World world;
  SdlApp app(world, Headless(100, 200));
  ASSERT_TRUE(app.ok()) << app.error();
  int pauses = 0, resumes = 0;
  Screen::state().onPause.AddListener(nullptr, [&] { ++pauses; });
  Screen::state().onResume.AddListener(nullptr, [&] { ++resumes; });

  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 7;
  // SDL gives finger positions as fractions of the window: 0.25 * 100 is 25 across, and 0.1 * 200
  // is 20 from the top, hence 180 from the bottom.
  e.tfinger.x = 0.25f;
  e.tfinger.y = 0.1f;  // near the top, as SDL counts
  Push(e);
  SDL_Event tapAsMouse{};
  tapAsMouse.type = SDL_MOUSEBUTTONDOWN;
  // This id marks a mouse event that SDL made up from a touch. Taking it as well would report one
  // tap twice.
  tapAsMouse.button.which = SDL_TOUCH_MOUSEID;
  tapAsMouse.button.button = SDL_BUTTON_LEFT;
  tapAsMouse.button.x = 25;
  tapAsMouse.button.y = 20;
  Push(tapAsMouse);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  Push(key);
  ASSERT_TRUE(app.RunFrame());
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0) << "fingers are counted from 0";
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 25);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 180);
  EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "a tap counts once, as a touch";
  EXPECT_TRUE(Input::GetKeyDown(Key::Escape));

  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.which = 0;
  // The right button has index 1 in Input, unlike SDL's own numbering. The click's y of 30 from
  // the top becomes 200 - 30 = 170.
  click.button.button = SDL_BUTTON_RIGHT;
  click.button.x = 10;
  click.button.y = 30;
  Push(click);
  for (Uint8 w : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
    SDL_Event win{};
    win.type = SDL_WINDOWEVENT;
    win.window.event = w;
    Push(win);
  }
  ASSERT_TRUE(app.RunFrame());
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_EQ(Input::mousePosition(), (Vec2{10, 170}));
  // A key counts as pressed down for one frame, even though no release was pushed.
  EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
  EXPECT_EQ(pauses, 1) << "losing focus and minimising is one pause";

  SDL_Event back{};
  back.type = SDL_WINDOWEVENT;
  back.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  // The focus event is queued ahead of the quit, so the resume is still counted in the frame that
  // ends the loop.
  Push(back);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_FALSE(app.RunFrame()) << "a close request ends the loop";
  EXPECT_EQ(resumes, 1);
}

TEST(SdlAppHeadless, FingersAreNumberedFromZeroAndNumbersAreReused) {
  World world;
  SdlApp app(world, Headless(100, 100));
  ASSERT_TRUE(app.ok()) << app.error();
  auto finger = [](Uint32 type, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.5f;
    Push(e);
  };
  finger(SDL_FINGERDOWN, 987654321);
  finger(SDL_FINGERDOWN, 55);
  ASSERT_TRUE(app.RunFrame());
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  finger(SDL_FINGERUP, 987654321);
  finger(SDL_FINGERMOTION, 4242);  // never went down: ignored
  // Two frames run between the lift and the next press, and the later count of 2 shows that the
  // ended touch is no longer listed by then.
  ASSERT_TRUE(app.RunFrame());
  ASSERT_TRUE(app.RunFrame());
  finger(SDL_FINGERDOWN, 777);
  ASSERT_TRUE(app.RunFrame());
  ASSERT_EQ(Input::touchCount(), 2);
  // The position of the new touch in the list is not assumed. It is recognised by its Began phase,
  // as the other finger went down several frames earlier.
  int64_t newest = Input::GetTouch(0).phase == TouchPhase::Began ? Input::GetTouch(0).fingerId : Input::GetTouch(1).fingerId;
  EXPECT_EQ(newest, 0) << "the lifted finger's number is free again";
}

TEST(System, TheDesktopIsNoPhone) {
  EXPECT_FALSE(IsMobilePlatform());
}

}  // namespace
