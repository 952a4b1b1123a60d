// Point and ray queries against box and circle colliders.
#include "platform/physics2d.hpp"

#include <gtest/gtest.h>

#include "platform/camera.hpp"
#include "platform/screen.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"

namespace {

// Places box and circle colliders at known spots and asks which of them a point or a ray meets.
// Both helpers position their object relative to its parent, so a parent's move and scale carry
// over to the shape. They build in the current world, so a test must construct its World first.
// Two kinds of ray appear: one from the camera, which looks only at the point under it, and one
// that runs within the plane and finds the nearest shape along it.
BoxCollider2D* Box(const std::string& name, Vec2 at, Vec2 size, SceneObject* parent = nullptr) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->set_localPosition(at);
  auto* box = o->AddBehaviour<BoxCollider2D>();
  box->size = size;
  return box;
}

CircleCollider2D* Circle(const std::string& name, Vec2 at, float radius, SceneObject* parent = nullptr) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->set_localPosition(at);
  auto* circle = o->AddBehaviour<CircleCollider2D>();
  circle->radius = radius;
  return circle;
}

std::string HitName(Vec2 p) {
  Collider2D* c = Physics2D::OverlapPoint(p);
  return c ? c->sceneObject()->name() : "-";
}

TEST(Physics2D, PointQueriesFollowShapeOffsetRotationAndScale) {
  World world;
  Box("box", {1, 1}, {2, 1})->offset = {0.5f, 0};  // spans x 0.5..2.5, y 0.5..1.5
  Circle("circle", {5, 5}, 0.5f);
  SceneObject* parent = SceneObject::Create("parent");
  parent->set_localPosition({10, 0});
  parent->set_localScale({2, 2});
  Box("scaledBox", {1, 0}, {1, 1}, parent);                                  // world centre (12, 0), 2 x 2
  Circle("scaledCircle", {1, 5}, 0.5f, parent);                              // world centre (12, 10), radius 1
  Box("turned", {0, -10}, {2, 0.5f})->sceneObject()->set_localRotation(90);  // 0.5 wide, 2 high

  struct Case {
    Vec2 point;
    const char* hit;
  };
  // Points just inside and just outside each shape. (5.3, 5.3) is 0.42 from the circle's centre
  // and (5.4, 5.4) is 0.57, both inside its bounding square, so only a true circle test tells them
  // apart. (0.9, -10) would lie in the turned box had it not been rotated.
  const Case cases[] = {
      {{2.4f, 1.4f}, "box"}, {{0.6f, 0.6f}, "box"},          {{2.6f, 1}, "-"},    {{0.4f, 1}, "-"},
      {{1, 1.6f}, "-"},      {{5.3f, 5.3f}, "circle"},       {{5.4f, 5.4f}, "-"}, {{12.9f, 0.9f}, "scaledBox"},
      {{13.1f, 0}, "-"},     {{12, 10.95f}, "scaledCircle"}, {{12, 11.1f}, "-"},  {{0, -9.1f}, "turned"},
      {{0.9f, -10}, "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(HitName(c.point), c.hit) << c.point.x << ", " << c.point.y;
}

TEST(Physics2D, OnlyLiveCollidersAnswer) {
  World world;
  BoxCollider2D* inactive = Box("inactive", {0, 0}, {1, 1});
  BoxCollider2D* disabled = Box("disabled", {0, 0}, {1, 1});
  BoxCollider2D* destroyed = Box("destroyed", {0, 0}, {1, 1});
  SceneObject* parent = SceneObject::Create("hiddenParent");
  Box("underInactiveParent", {0, 0}, {1, 1}, parent);
  inactive->sceneObject()->SetActive(false);
  disabled->set_enabled(false);
  parent->SetActive(false);
  destroyed->sceneObject()->Destroy();
  // Carries out the deferred Destroy; until then the destroyed box would still exist.
  world.Step(1.0 / 60);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  EXPECT_TRUE(Physics2D::OverlapPointAll({0, 0}).empty());
  EXPECT_FALSE(Physics2D::GetRayIntersection({{-5, 0}, {1, 0}}));

  // No step follows, so the collider must answer as soon as its object is active.
  inactive->sceneObject()->SetActive(true);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), inactive);
}

TEST(Physics2D, OverlapsComeTopmostFirst) {
  World world;
  BoxCollider2D* slot = Box("slot", {0, 0}, {2, 2});
  BoxCollider2D* chip = Box("chip", {0, 0}, {1, 1});
  BoxCollider2D* button = Box("button", {0.25f, 0}, {1, 1});
  EXPECT_EQ(HitName({0, 0}), "button") << "without renderers the newest is on top";

  // Drawn above the others: a higher sorting order, and a later layer beats any order.
  chip->sceneObject()->AddBehaviour<SpriteRenderer>()->sortingOrder = 5;
  EXPECT_EQ(HitName({0, 0}), "chip");
  SpriteRenderer* slotSprite = slot->sceneObject()->AddBehaviour<SpriteRenderer>();
  slotSprite->sortingLayerName = "UI";
  slotSprite->sortingOrder = -100;
  std::vector<Collider2D*> all = Physics2D::OverlapPointAll({0, 0});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], slot);
  EXPECT_EQ(all[1], chip);
  EXPECT_EQ(all[2], button);
  // Only the slot, 2 units wide, reaches this point; in x the chip ends at 0.5 and the button at
  // 0.75.
  EXPECT_EQ(Physics2D::OverlapPointAll({0.9f, 0.9f}), std::vector<Collider2D*>{slot});
}

TEST(Physics2D, RaysHitUnderTheirOriginOrTheNearestAlongThem) {
  World world;
  Screen::SetSize(540, 960);
  Camera* cam = SceneObject::Create("cam")->AddBehaviour<Camera>();
  cam->orthographicSize = 5;  // 96 pixels per unit
  BoxCollider2D* near = Box("near", {5, 0}, {1, 1});
  Box("far", {10, 0}, {1, 1});
  CircleCollider2D* ball = Circle("ball", {0, 5}, 1);

  // A tap on the screen: straight into the scene.
  RaycastHit2D tap = Physics2D::GetRayIntersection(cam->ScreenPointToRay({270 + 96 * 5.2f, 480 + 96 * 0.3f}));
  // The tap lands at (5.2, 0.3), inside the box spanning x 4.5..5.5 and y -0.5..0.5.
  EXPECT_EQ(tap.collider, near);
  // The screen's centre is (0, 0), where nothing lies; the ray does not go on to near or ball.
  EXPECT_FALSE(Physics2D::GetRayIntersection(cam->ScreenPointToRay({270, 480})));

  // The direction has length 2, yet the distance comes out in world units: 5 - 0.5 = 4.5 to the
  // near edge, not 2.25. The box "far" lies on the same line, so the nearer one has to be picked.
  RaycastHit2D along = Physics2D::GetRayIntersection({{0, 0}, {2, 0}});
  ASSERT_TRUE(along);
  EXPECT_EQ(along.collider, near);
  EXPECT_NEAR(along.distance, 4.5f, 1e-4f);
  EXPECT_NEAR(along.point.x, 4.5f, 1e-4f);
  // The limit ends the ray 0.1 short of the box.
  EXPECT_FALSE(Physics2D::GetRayIntersection({{0, 0}, {1, 0}}, 4.4f));
  EXPECT_FALSE(Physics2D::GetRayIntersection({{0, 0}, {-1, 0}}));

  RaycastHit2D up = Physics2D::GetRayIntersection({{0, 0}, {0, 1}});
  EXPECT_EQ(up.collider, ball);
  EXPECT_NEAR(up.distance, 4, 1e-4f);
  // Starting inside counts as a hit at once.
  EXPECT_NEAR(Physics2D::GetRayIntersection({{0, 5.5f}, {0, -1}}).distance, 0, 1e-6f);
}

}  // namespace
