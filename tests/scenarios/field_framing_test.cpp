// Every shipped level, framed by the game camera on phones and monitors, lies clear of the level display.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "app/headless_driver.hpp"
#include "board/field_assistant.hpp"
#include "board/game_camera.hpp"
#include "board/level.hpp"
#include "board/slot.hpp"
#include "platform/camera.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/world.hpp"

namespace {

// Loads the levels one after another at a given screen size, waits until the field is calm and the
// camera has stopped, then compares the slots' rectangle on the screen with that of the top bar.
// The two must not overlap, and the field must lie wholly within the screen. Levels are numbered
// from 1, and the first one the driver cannot load ends the run.
constexpr long kLong = 60 * 60;

// The comparisons are strict, so rectangles that only share an edge do not overlap: with a from 0
// to 10 and b from 10 to 20, 10 < 10 is false.
bool Overlap(Rect a, Rect b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The screen rectangle of the field's slots, a half cell around their centres.
Rect FieldOnScreen() {
  const Camera* camera = GameCamera::main()->cam.get();
  const float half = FieldAssistant::main()->slotoffset * 0.5f;
  // The bounds start inside out, so that the first corner replaces all of them.
  Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  for (Slot* slot : Slot::all().Slots()) {
    Vec2 p = slot->sceneObject()->position();
    for (Vec2 corner : {Vec2{p.x - half, p.y - half}, Vec2{p.x + half, p.y + half}}) {
      Vec2 s = camera->WorldToScreenPoint(corner);
      lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
      hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

class FieldFraming : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(FieldFraming, NoShippedLevelRunsUnderTheTopBar) {
  auto [w, h] = GetParam();
  int levels = 0;
  for (int level = 1;; ++level) {
    DriverOptions options;
    options.level = level;
    options.width = w;
    options.height = h;
    HeadlessDriver driver(options);
    if (!driver.ok()) break;  // past the last shipped level
    ++levels;
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_TRUE(driver.RunUntilCalm(kLong));
    driver.Step(60);  // the camera's slide is over
    Rect field = FieldOnScreen();
    SceneObject* bar = nullptr;
    for (SceneObject* o : driver.world().objects())
      if (o != nullptr && o->name() == "TopBar" && o->activeInHierarchy()) bar = o;
    ASSERT_NE(bar, nullptr);
    Rect display = RectTransform::Of(bar)->screenRect();
    EXPECT_FALSE(Overlap(field, display))
        << "field (" << field.x << ", " << field.y << " " << field.width << " x " << field.height << "), top bar ("
        << display.x << ", " << display.y << " " << display.width << " x " << display.height << ")";
    EXPECT_GE(field.x, 0);
    EXPECT_GE(field.y, 0);
    EXPECT_LE(field.x + field.width, float(w));
    EXPECT_LE(field.y + field.height, float(h));
  }
  // A level that fails to load ends the loop just as the last one does, so this count keeps a run
  // cut short from passing.
  EXPECT_GE(levels, 15);
}

// Width and height in pixels: three upright screens and a wide one, with the whole run of levels
// repeated on each.
INSTANTIATE_TEST_SUITE_P(Screens, FieldFraming,
                         ::testing::Values(std::pair{540, 960}, std::pair{720, 1280}, std::pair{1080, 2340},
                                           std::pair{1920, 1080}));

}  // namespace
