// Screen and world conversions of the orthographic camera, and which camera is the main one.
#include "platform/camera.hpp"

#include <gtest/gtest.h>

#include "platform/screen.hpp"
#include "platform/world.hpp"

namespace {

// Compares both axes within an absolute tolerance. Pixel coordinates run into the hundreds, where
// float rounding is coarser than in world units, so the round trip through pixels passes a wider
// one.
void ExpectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

struct ConversionCase {
  const char* name;
  int width, height;
  // Offsets in the moved cases reveal a conversion that forgets the camera's position.
  Vec2 cameraPosition;
  float size;
  Vec2 world;
  Vec2 screen;      // where `world` lands
  Vec2 bottomLeft;  // the world point at screen pixel (0, 0)
};

// Pixels per unit are height / (2 x size): 96, 192, 108 and 200 below.
const ConversionCase kCases[] = {
    {"portrait, centred", 540, 960, {0, 0}, 5, {1, 2}, {366, 672}, {-2.8125f, -5}},
    {"portrait, moved and zoomed", 540, 960, {3, -1}, 2.5f, {4, 0}, {462, 672}, {3 - 270.f / 192, -3.5f}},
    {"landscape, centred", 1920, 1080, {0, 0}, 5, {1, 2}, {1068, 756}, {-960.f / 108, -5}},
    {"landscape, moved and zoomed", 1920, 1080, {3, -1}, 2.7f, {4, 0}, {1160, 740}, {-1.8f, -3.7f}},
};

TEST(Camera, ConvertsBetweenScreenAndWorldBothWays) {
  for (const ConversionCase& c : kCases) {
    SCOPED_TRACE(c.name);
    World world;
    Screen::SetSize(c.width, c.height);
    SceneObject* o = SceneObject::Create("cam");
    o->set_position(c.cameraPosition);
    Camera* cam = o->AddBehaviour<Camera>();
    cam->orthographicSize = c.size;

    EXPECT_NEAR(cam->aspect(), float(c.width) / float(c.height), 1e-5f);
    // In the second case the point lies (1, 1) from the camera at 192 pixels per unit, so it lands
    // at 270 + 192 = 462 and 480 + 192 = 672.
    ExpectNear(cam->WorldToScreenPoint(c.world), c.screen);
    ExpectNear(cam->ScreenToWorldPoint(c.screen), c.world);
    ExpectNear(cam->ScreenToWorldPoint({0, 0}), c.bottomLeft);
    // The camera's own position is the middle of the screen.
    ExpectNear(cam->WorldToScreenPoint(c.cameraPosition), {c.width / 2.f, c.height / 2.f});

    // The grid includes points outside the view: the conversions do not clamp to the screen.
    for (float x : {-7.5f, 0.f, 0.25f, 11.f})
      for (float y : {-3.f, 0.f, 6.5f}) {
        ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint({x, y})), {x, y});
        ExpectNear(cam->WorldToScreenPoint(cam->ScreenToWorldPoint({x * 50, y * 80})), {x * 50, y * 80}, 1e-2f);
      }

    Ray2D ray = cam->ScreenPointToRay(c.screen);
    ExpectNear(ray.origin, c.world);
    // The camera looks straight into the plane, so the ray has no direction within it and is just
    // a point.
    EXPECT_EQ(ray.direction, (Vec2{0, 0}));
  }
}

TEST(Camera, FollowsItsObjectAndTheScreenSize) {
  World world;
  Screen::SetSize(540, 960);
  SceneObject* rig = SceneObject::Create("rig");
  rig->set_localPosition({10, 0});
  SceneObject* o = SceneObject::Create("cam", rig);
  o->set_localPosition({0, 4});
  Camera* cam = o->AddBehaviour<Camera>();
  cam->orthographicSize = 5;
  // The parent's (10, 0) plus the local (0, 4): the camera uses its world position.
  ExpectNear(cam->position(), {10, 4});
  ExpectNear(cam->ScreenToWorldPoint({270, 480}), {10, 4});

  // Turning the device keeps the visible height and widens the view.
  Screen::SetSize(960, 540);
  // Half the height stays 5, so the bottom is 4 - 5 = -1; half the width is 5 x 960 / 540, about
  // 8.89, to the left of 10.
  ExpectNear(cam->ScreenToWorldPoint({0, 0}), {10 - 5 * 960.f / 540, -1});
  CameraView view = cam->View();
  EXPECT_NEAR(view.worldRect().height, 10, 1e-4f);
  EXPECT_NEAR(view.worldRect().width, 10 * 960.f / 540, 1e-4f);
}

TEST(Camera, MainIsThePublishedOneOrElseTheFirstLiveOne) {
  World world;
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = SceneObject::Create("first")->AddBehaviour<Camera>();
  Camera* second = SceneObject::Create("second")->AddBehaviour<Camera>();
  EXPECT_EQ(Camera::main(), first);

  // Disabling the first camera passes the role to the next live one, with nothing published yet.
  first->set_enabled(false);
  EXPECT_EQ(Camera::main(), second);
  first->set_enabled(true);
  second->sceneObject()->SetActive(false);
  Camera::set_main(second);
  EXPECT_EQ(Camera::main(), first) << "an inactive published camera gives way";
  second->sceneObject()->SetActive(true);
  // The published choice was remembered while its object was inactive, so it returns without being
  // published again.
  EXPECT_EQ(Camera::main(), second);

  second->sceneObject()->Destroy();
  // The frame lets the destruction finish; the published camera is then gone and the first live
  // one takes over.
  world.Step(1.0 / 60);
  EXPECT_EQ(Camera::main(), first);
  EXPECT_EQ(Camera::all().size(), 1u);
}

}  // namespace
