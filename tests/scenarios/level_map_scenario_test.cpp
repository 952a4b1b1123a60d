// The level map played through the real game loop: where it opens, drags, inertia, zoom and taps.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "board/field_background.hpp"
#include "board/game_camera.hpp"
#include "board/level.hpp"
#include "board/level_profile.hpp"
#include "platform/animation.hpp"
#include "platform/camera.hpp"
#include "platform/screen.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/level_button.hpp"
#include "progress/level_map.hpp"
#include "progress/map_location.hpp"
#include "progress/profile_assistant.hpp"
#include "progress/score_star_from_memory.hpp"
#include "tests/scenarios/progress_scenario.hpp"
#include "tests/support/line_of_three.hpp"

namespace {

using progress_scenario::SavedGame;

// The helpers below dereference the map and its camera without a check, so they work only once a
// game has booted and the level map exists.
LevelMap& Map() { return *LevelMap::main(); }
Camera& Eye() { return *Map().mapCamera; }
Vec2 EyeAt() { return Eye().sceneObject()->position(); }
// Screen y counts upwards from the bottom edge: 0 is the bottom of the window and Screen::height()
// its top.
float ScreenY(const SceneObject* o) { return Eye().WorldToScreenPoint(o->position()).y; }

// Collects the numbers of the locations that are active and not already on their way out. An
// object marked for destruction can still turn up in the search, so without the destroying() test
// a location that has just left the view could be counted.
std::set<int> Locations() {
  std::set<int> live;
  for (MapLocation* l : World::current().FindObjectsOfType<MapLocation>())
    if (!l->sceneObject()->destroying() && l->sceneObject()->activeInHierarchy()) live.insert(l->number);
  return live;
}

// Returns null when no such location stands at the moment. Unlike Locations(), it also finds one
// that is inactive.
MapLocation* LocationOf(int number) {
  for (MapLocation* l : World::current().FindObjectsOfType<MapLocation>())
    if (l->number == number && !l->sceneObject()->destroying()) return l;
  return nullptr;
}

// Buttons come and go with their location, so a pointer from here holds only while that location
// stands. Null means the level's button does not exist now; tests look it up again after each drag
// or boot.
LevelButton* ButtonOf(int level) {
  for (LevelButton* b : World::current().FindObjectsOfType<LevelButton>())
    if (b->level == level && !b->sceneObject()->destroying()) return b;
  return nullptr;
}

// The button must not be null. The result is in screen pixels, the same space the driver's Press
// and TouchDown take, so a tap lands on the button wherever the camera stands.
Vec2 OnScreen(const LevelButton* b) { return Eye().WorldToScreenPoint(b->sceneObject()->position()); }

// Adds mouse drags to the saved-game fixture. A test calls Save, then Boot, and then steps some
// frames before it looks for locations or buttons.
class MapScenario : public SavedGame {
 protected:
  // A mouse drag from `from` by `step` a frame for `frames` frames, then a release.
  void Drag(Vec2 from, Vec2 step, int frames) {
    driver->Press(from);
    // The press gets a frame of its own, so that the game sees the pointer go down at the start
    // point before it sees any movement.
    driver->Step(1);
    Vec2 at = from;
    // Each frame moves the pointer once: from y 700 with a step of -8 and 6 frames it passes 692,
    // 684 and so on down to 652.
    for (int i = 0; i < frames; ++i) {
      at = at + step;
      driver->Drag(at);
      driver->Step(1);
    }
    // The release happens where the last move ended, so it adds no distance of its own.
    driver->Release(at);
    driver->Step(1);
  }
};

// One start of the game: the saved current level, the window size and the location expected under
// the camera.
struct Opening {
  int current_level;
  int width, height;
  int location;  // the location the camera stands in
};

class MapOpening : public MapScenario, public ::testing::WithParamInterface<Opening> {};

TEST_P(MapOpening, OnTheLocationOfTheCurrentLevelWithItsButtonInView) {
  const Opening o = GetParam();
  Save("live:5;seed:10", o.current_level);
  Boot(Options(o.width, o.height));
  driver->Step(5);
  MapLocation* location = LocationOf(o.location);
  ASSERT_NE(location, nullptr) << "locations: " << Locations().size();
  // The camera stands in the location when its height lies between the location's lower and upper
  // connector, both ends included.
  const float y = EyeAt().y;
  EXPECT_LE(location->previousLocationConnector->position().y, y);
  EXPECT_GE(location->nextLocationConnector->position().y, y);
  LevelButton* current = ButtonOf(o.current_level);
  ASSERT_NE(current, nullptr);
  const Vec2 at = OnScreen(current);
  EXPECT_GT(at.y, 0);
  EXPECT_LT(at.y, float(o.height));
  EXPECT_TRUE(current->anim->isPlaying()) << "the current level pulses";
  // The next level's button must exist as well, so that the check below shows that the pulse
  // belongs to the current level and not to its neighbour.
  ASSERT_NE(ButtonOf(o.current_level + 1), nullptr);
  EXPECT_FALSE(ButtonOf(o.current_level + 1)->anim->isPlaying());
}

// Six levels a location: level 6 is the last of location 0 and, being its offset, opens location 1.
INSTANTIATE_TEST_SUITE_P(Screens, MapOpening,
                         ::testing::Values(Opening{1, 540, 960, 0}, Opening{8, 540, 960, 1}, Opening{6, 540, 960, 1},
                                           Opening{14, 1080, 2340, 2}, Opening{1, 1920, 1080, 0},
                                           Opening{9, 1920, 1080, 1}));

TEST_F(MapScenario, TheMapIsDrawnThroughItsCameraWithTheButtonsWhereTheyAreTapped) {
  Save("live:5;seed:10", 1);
  Boot(Options());
  driver->Step(5);
  // The process id in the name keeps test processes that run at the same time from overwriting
  // each other's picture.
  const std::filesystem::path png =
      std::filesystem::temp_directory_path() / ("m3_map_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(driver->Screenshot(png));
  SDL_Surface* shot = IMG_Load(png.string().c_str());
  ASSERT_NE(shot, nullptr) << IMG_GetError();
  // The conversion gives four bytes a pixel with red, green and blue at fixed shifts, which the
  // pixel reader and the colour checks below depend on. It makes a new surface, so the loaded one
  // can be freed straight away.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(shot);
  std::filesystem::remove(png);
  ASSERT_NE(rgb, nullptr);
  const auto pixel = [rgb](Vec2 at) {
    const int x = int(at.x);
    // Screen y grows upwards but surface rows run from the top, so the row is flipped: y 0 reads
    // row h - 1.
    const int y = rgb->h - 1 - int(at.y);
    // The pitch is a row's length in bytes and may include padding, so the row step is pitch / 4
    // pixels rather than the width. The mask drops the alpha byte.
    return static_cast<uint32_t*>(rgb->pixels)[y * (rgb->pitch / 4) + x] & 0xFFFFFF;
  };
  // The open level's orange face and the grey of a locked one.
  const uint32_t open = pixel(OnScreen(ButtonOf(1)) + Vec2{-20, 6});
  const uint32_t locked = pixel(OnScreen(ButtonOf(2)) + Vec2{-22, 0});
  SDL_FreeSurface(rgb);
  // Orange means much red and little blue, so only these two channels are tested, with room for
  // shading.
  EXPECT_GT((open >> 16) & 0xFF, 0xD0u) << std::hex << open;
  EXPECT_LT(open & 0xFF, 0x80u) << std::hex << open;
  const int r = int((locked >> 16) & 0xFF), g = int((locked >> 8) & 0xFF), b = int(locked & 0xFF);
  // A grey has nearly equal channels; the two differences together may reach 39.
  EXPECT_LT(std::abs(r - g) + std::abs(g - b), 40) << std::hex << locked << " is grey";
}

TEST_F(MapScenario, DragsStopAtBothEndsAndLocationsComeAndGoWithTheView) {
  Save("live:5;seed:10", 1);
  Boot(Options());
  driver->Step(5);
  const float H = float(Screen::height());
  EXPECT_EQ(Locations(), (std::set<int>{0, 1}));
  EXPECT_NEAR(ScreenY(LocationOf(0)->previousLocationConnector.get()), 0, 0.5f) << "the map's bottom on the screen's";

  // Pulling the map up at its bottom end moves nothing.
  const float start = EyeAt().y;
  Drag({270, 300}, {0, 40}, 5);
  EXPECT_NEAR(EyeAt().y, start, 1e-3f);
  EXPECT_EQ(Map().inertion.magnitude(), 0);

  // Pulling it down a long way reaches the top end and no further; the bottom location goes.
  Drag({270, 800}, {0, -150}, 30);
  // The drag adds up to 4500 pixels, several screen heights, and its pointer ends far below the
  // window. The map must therefore stop at its own limit, not because the drag ran out.
  driver->Step(2);
  ASSERT_NE(LocationOf(2), nullptr);
  EXPECT_NEAR(ScreenY(LocationOf(2)->nextLocationConnector.get()), H, 0.5f);
  EXPECT_EQ(Locations(), (std::set<int>{1, 2}));
  EXPECT_EQ(ButtonOf(1), nullptr) << "its buttons went with it";

  // And back down: it is made again, with its buttons.
  Drag({270, 100}, {0, 150}, 30);
  driver->Step(2);
  EXPECT_EQ(Locations(), (std::set<int>{0, 1}));
  EXPECT_NE(ButtonOf(1), nullptr);
  // Both ends are hard stops, so the way back ends exactly where the map opened although the two
  // drags began at different heights.
  EXPECT_NEAR(EyeAt().y, start, 1e-3f);
}

TEST_F(MapScenario, AFlingCarriesOnAfterTheReleaseAndDiesOut) {
  Save("live:5;seed:10", 1);
  Boot(Options());
  driver->Step(5);
  Drag({270, 700}, {0, -8}, 6);
  const float released = EyeAt().y;
  // Inertia is read right after the release frame, before it has had time to die out; a zero here
  // would make the glide checks below meaningless.
  ASSERT_GT(Map().inertion.magnitude(), 0);
  driver->Step(10);
  // Pulling the map down moves the camera up, so gliding on in the same direction raises its y.
  EXPECT_GT(EyeAt().y, released) << "the map glides on";
  driver->Step(90);
  EXPECT_EQ(Map().inertion.magnitude(), 0);
  const float resting = EyeAt().y;
  driver->Step(10);
  // Exact equality is meant: with the inertia at zero, no remainder may still creep the camera
  // along.
  EXPECT_EQ(EyeAt().y, resting);
}

TEST_F(MapScenario, WheelAndTouchesZoomWithinTheLimitsAndOnlyAZoomedMapPansSideways) {
  Save("live:5;seed:10", 1);
  Boot(Options());
  driver->Step(5);
  const float max = Map().camSizeMax;
  // The orthographic size is half the height of the view in world units. The map is 1024 / 100 =
  // 10.24 units wide, and to fill a 540 x 960 window with that width the half height is 10.24 *
  // 960 / 540 / 2, about 9.10.
  EXPECT_NEAR(max, 1024.0f * 960 * 0.5f / (540 * 100), 1e-4f);
  EXPECT_EQ(Eye().orthographicSize, max);

  Drag({100, 500}, {60, 0}, 5);
  EXPECT_EQ(EyeAt().x, 0) << "at the largest size the map cannot pan sideways";

  // Ten notches are more than the range needs, so the size has to stop exactly on the limit.
  for (int i = 0; i < 10; ++i) {
    driver->Wheel(-1);
    driver->Step(1);
  }
  EXPECT_EQ(Eye().orthographicSize, Map().camSizeMin);
  EXPECT_EQ(Map().camSizeMin, 3.5f);
  Drag({100, 500}, {60, 0}, 20);
  // Half the map's width less half the view's width. At size 3.5 the view is 10.24 * 3.5 / 9.10
  // units wide, about 3.94, which leaves 5.12 - 1.97, about 3.15 units to either side.
  const float limit = (max - 3.5f) * 1024 / (max * 200);
  EXPECT_NEAR(std::abs(EyeAt().x), limit, 1e-4f) << "panned to the side's limit, no further";

  for (int i = 0; i < 10; ++i) {
    driver->Wheel(1);
    driver->Step(1);
  }
  EXPECT_EQ(Eye().orthographicSize, max);
  // The sideways position is checked only after further frames, which give the map time to be
  // brought back within its narrower limits.
  driver->Step(2);
  EXPECT_EQ(EyeAt().x, 0) << "zoomed out again, the map is back in the middle";

  // One finger drags the map like the mouse.
  const float before = EyeAt().y;
  driver->TouchDown(0, {270, 300});
  driver->Step(1);
  for (int i = 1; i <= 5; ++i) {
    // The finger goes from y 300 to 200 in five steps and is lifted at 200, so the lift itself
    // moves nothing.
    driver->TouchMove(0, {270, 300.0f - 20 * float(i)});
    driver->Step(1);
  }
  driver->TouchUp(0, {270, 200});
  driver->Step(1);
  EXPECT_GT(EyeAt().y, before) << "pulling down shows what lies above";

  // Two fingers spreading apart zoom in.
  driver->TouchDown(0, {220, 500});
  // The fingers start 100 pixels apart and end 200 apart, moving evenly about x 270, so the
  // gesture is a pure spread without a drag.
  driver->TouchDown(1, {320, 500});
  driver->Step(1);
  for (int i = 1; i <= 5; ++i) {
    driver->TouchMove(0, {220.0f - 10 * float(i), 500});
    driver->TouchMove(1, {320.0f + 10 * float(i), 500});
    driver->Step(1);
  }
  EXPECT_LT(Eye().orthographicSize, max);
  EXPECT_GE(Eye().orthographicSize, Map().camSizeMin);
  driver->TouchUp(0, {170, 500});
  driver->TouchUp(1, {370, 500});
  driver->Step(2);
}

// One press on a level button and what should come of it. A tap and an opened popup are separate
// results, because a locked level takes the tap but opens nothing.
struct Press {
  const char* what;
  int level;
  int holdFrames;  // between press and release
  float move;      // pixels to the right before the release
  bool tapped;
  bool opens;
};

class MapPress : public MapScenario, public ::testing::WithParamInterface<Press> {};

TEST_P(MapPress, OnlyAQuickStillTapOnAnOpenLevelOpensItsPopup) {
  const Press p = GetParam();
  // With level 3 as the current one, level 2 is open and level 4 is locked, as the cases below
  // need.
  Save("live:5;seed:10", 3);
  Boot(Options());
  driver->Step(5);
  LevelButton* button = ButtonOf(p.level);
  ASSERT_NE(button, nullptr);
  const Vec2 at = OnScreen(button);
  driver->Press(at);
  driver->Step(1);
  for (int i = 0; i < p.holdFrames; ++i) {
    // The movement is spread over the held frames and is complete on the last one: 33 pixels in 3
    // frames gives 11, 22 and 33.
    driver->Drag(at + Vec2{p.move * float(i + 1) / float(p.holdFrames), 0});
    driver->Step(1);
  }
  driver->Release(at + Vec2{p.move, 0});
  driver->Step(3);
  EXPECT_EQ(driver->page(), p.opens ? "LevelSelectedPopup" : "LevelList") << p.what;
  if (p.opens) {
    // The opened popup must belong to the tapped level, not to the saved current level, which is
    // 3.
    EXPECT_EQ(LevelProfile::main()->level, p.level);
  }
  EXPECT_EQ(FieldBackground::background(), p.tapped ? "field_bg_meadow.svg" : "")
      << "a tap picks the location's field background, locked or not";
}

// 0.31 s is 19 frames at 60 a second; 5 % of the shorter side is 27 pixels.
INSTANTIATE_TEST_SUITE_P(Taps, MapPress,
                         ::testing::Values(Press{"a tap", 2, 3, 0, true, true},
                                           Press{"a locked level", 4, 3, 0, true, false},
                                           Press{"held 0.31 s", 2, 19, 0, false, false},
                                           Press{"moved 6 %", 2, 3, 33, false, false},
                                           Press{"moved 4 %", 2, 3, 21, true, true}));

// On a desktop with a touch screen the mouse stays where it was left; a finger's tap is judged where
// the finger is.
TEST_F(MapScenario, AFingerTapsALevelWhileTheMouseRestsOnTheTopBar) {
  Save("live:5;seed:10", 3);
  Boot(Options());
  driver->Step(5);
  SceneObject* seeds = SceneObject::Find("LevelList")->FindChild("Seeds");
  ASSERT_NE(seeds, nullptr);
  // A drag without a press only moves the mouse, which then stays over the seed counter while the
  // finger taps elsewhere.
  driver->Drag(RectTransform::Of(seeds)->screenRect().center());
  driver->Step(1);
  ASSERT_NE(ButtonOf(2), nullptr);
  const Vec2 at = OnScreen(ButtonOf(2));
  driver->TouchDown(0, at);
  driver->Step(1);
  driver->TouchUp(0, at);
  driver->Step(3);
  EXPECT_EQ(driver->page(), "LevelSelectedPopup");
}

TEST_F(MapScenario, ButtonsShowStarsStrictlyAboveTheThresholdsAndTheLockedLook) {
  Save("live:5;seed:10", 3);
  Boot(Options());
  driver->Step(2);
  // A reference to the live profile: the scores written below are the ones the star count and the
  // buttons read.
  UserProfile& profile = *ProfileAssistant::main()->local_profile;
  ASSERT_NE(ButtonOf(1), nullptr);
  struct Case {
    int score;
    int stars;
  };
  auto it = Level::all().find(1);
  ASSERT_NE(it, Level::all().end());
  const LevelProfile& p = *it->second;
  // A score equal to a threshold does not earn its star, one point more does. The last case leaves
  // three stars stored, and the button check after the loop relies on that.
  for (Case c : {Case{p.firstStarScore, 0}, Case{p.firstStarScore + 1, 1}, Case{p.secondStarScore, 1},
                 Case{p.thirdStarScore, 2}, Case{p.thirdStarScore + 1, 3}}) {
    // Clearing first keeps a score from an earlier case from having any say in this one.
    profile.score.clear();
    profile.SetScore(1, c.score);
    EXPECT_EQ(ScoreStarFromMemory::HowManyStars(1), c.stars) << "best score " << c.score;
  }
  // The scores were written straight into the profile while the map was showing. Leaving for
  // another page and coming back makes the map show again, which is when its buttons pick up the
  // new stars.
  UIAssistant::main()->ShowPage("Store");
  driver->Step(40);
  UIAssistant::main()->ShowPage("LevelList");
  driver->Step(2);
  EXPECT_EQ(ButtonOf(1)->stars->srenderer->sprite, "level_stars_3.svg") << "showing the map refreshes the buttons";
  EXPECT_EQ(ButtonOf(4)->background->sprite, "level_button_locked.svg");
  EXPECT_FALSE(ButtonOf(4)->stars->sceneObject()->activeSelf());
  EXPECT_NE(ButtonOf(3)->background->sprite, "level_button_locked.svg");
  EXPECT_EQ(ScoreStarFromMemory::HowManyStars(99), 0) << "no such level";
}

}  // namespace

namespace {

TEST_F(MapScenario, FromTheMapToAWonLevelAndBackWithTheNextLevelOpen) {
  Save("live:5;seed:10", 1);
  DriverOptions o = Options();
  // One line wins it with its only move, so no moves are left for the bonus to score with.
  o.profile = test_support::LineOfThree(1, 3, 6, 9);
  Boot(o);
  driver->Step(5);
  // Establishes the starting state, so that the unlocked look at the end can only come from the
  // win.
  ASSERT_EQ(ButtonOf(2)->background->sprite, "level_button_locked.svg");
  const Vec2 at = OnScreen(ButtonOf(1));
  driver->Press(at);
  driver->Step(1);
  driver->Release(at);
  driver->Step(40);
  ASSERT_EQ(driver->page(), "LevelSelectedPopup");
  ASSERT_TRUE(driver->Click("PlayButton"));
  ASSERT_TRUE(driver->RunUntilCalm(60 * 60)) << driver->page();
  EXPECT_EQ(FieldBackground::background(), "field_bg_meadow.svg") << "the level plays on its location's ground";
  EXPECT_EQ(Camera::main(), GameCamera::main()->cam.get()) << "the map's camera gave way to the game's";
  driver->Swap(2, 2, Side::Right);
  ASSERT_TRUE(driver->RunUntilLevelEnds(60 * 60)) << driver->page();
  // The map is read only after another second of frames, once the level's end has given way to it.
  driver->Step(60);
  ASSERT_NE(ButtonOf(2), nullptr);
  EXPECT_NE(ButtonOf(2)->background->sprite, "level_button_locked.svg") << "level 2 is open on the map";
  EXPECT_TRUE(ButtonOf(2)->anim->isPlaying()) << "and it is the current level";
  EXPECT_EQ(ButtonOf(1)->stars->srenderer->sprite, "level_stars_2.svg") << "9 points: above 3 and 6, not above 9";
}

TEST_F(MapScenario, ALevelPlaysOnItsLocationsGroundInBothOrientations) {
  // Level 9 as the current level leaves level 8 open; both belong to location 1, whose ground is
  // expected below.
  Save("live:5;seed:10", 9);
  for (auto [w, h, sprite] :
       {std::tuple{540, 960, "field_bg_orchard.svg"}, {1920, 1080, "field_bg_orchard_wide.svg"}}) {
    // Each window size gets a newly booted game from the same save. The level is started but never
    // finished, so the first round wins nothing that could change the second.
    Boot(Options(w, h));
    driver->Step(5);
    ASSERT_NE(ButtonOf(8), nullptr);
    const Vec2 at = OnScreen(ButtonOf(8));
    driver->Press(at);
    driver->Step(1);
    driver->Release(at);
    driver->Step(40);
    ASSERT_TRUE(driver->Click("PlayButton"));
    ASSERT_TRUE(driver->RunUntilCalm(60 * 60)) << driver->page();
    const FieldBackground* ground = World::current().FindObjectsOfType<FieldBackground>().front();
    EXPECT_EQ(ground->image->sprite, sprite) << w << " x " << h;
  }
}

}  // namespace
