// Camera framing on portrait and landscape screens, the slides in and out, and the field background.
#include <gtest/gtest.h>

#include <cmath>

#include "board/field_background.hpp"
#include "board/game_camera.hpp"
#include "platform/screen.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "presentation/ui_assistant.hpp"
#include "tests/board/board_scene.hpp"

using board_test::BoardScene;

namespace {

class CameraFraming : public BoardScene {
 protected:
  // Swaps in a bare grid without running the build, as the framing depends on the field's size
  // alone. The leading :: is needed because this method hides the type of the same name.
  void Field(int w, int h) { fa->field = std::make_shared<::Field>(w, h); }
  Vec2 CameraAt() const { return camera->sceneObject()->position(); }
  // Steps real-time frames until the camera stops moving; returns the seconds that took.
  double Settle(double dt = 1.0 / 60) {
    // Ends after three frames in a row without movement, or after 5 seconds if the camera never
    // rests. The result includes those still frames, about 0.05 s at 60 frames a second.
    double t = 0;
    Vec2 last = CameraAt();
    for (int still = 0; still < 3 && t < 5; t += dt) {
      world.Step(dt);
      still = CameraAt() == last ? still + 1 : 0;
      last = CameraAt();
    }
    return t;
  }
};

struct FramingCase {
  int screenW, screenH, fieldW, fieldH;
  float size;
  Vec2 play;
};

// The larger of a width-led and a height-led size wins. On 540x960 a 7x12 field needs 7 * 0.37 *
// 960 / 540 = 4.6 for its width but 0.48 * 12 = 5.76 for its height, so 5.76 is expected.
TEST_F(CameraFraming, TargetSizeAndPlayPositionFollowTheOrientation) {
  const FramingCase cases[] = {
      {1080, 1920, 9, 9, 9 * 0.37f * 1920 / 1080, {0, -0.034f * 9 * 0.37f * 1920 / 1080}},  // 5.92, (0, -0.2013)
      {540, 960, 9, 9, 9 * 0.37f * 960 / 540, {0, -0.034f * 5.92f}},
      {540, 960, 7, 12, 0.48f * 12, {0, -0.034f * 5.76f}},            // tall field: the height decides
      {1920, 1080, 9, 9, 3.33f, {-0.375f * 3.33f * 1920 / 1080, 0}},  // (-2.22, 0)
      {1920, 1080, 12, 6, 12 * 0.6f * 1080 / 1920, {-0.375f * 4.05f * 1920 / 1080, 0}},  // wide field
  };
  for (const FramingCase& k : cases) {
    Screen::SetSize(k.screenW, k.screenH);
    Field(k.fieldW, k.fieldH);
    const float size = camera->GetTargetSize();
    EXPECT_NEAR(size, k.size, 1e-3f) << k.screenW << "x" << k.screenH << " field " << k.fieldW << "x" << k.fieldH;
    // The offset grows with the size: in landscape x is -0.375 * 3.33 * 1920 / 1080 = -2.22.
    // Moving the camera left puts the field right of centre.
    const CameraPoint p = camera->PlayPosition(size);
    EXPECT_NEAR(p.x, k.play.x, 1e-3f) << k.screenW << "x" << k.screenH;
    EXPECT_NEAR(p.y, k.play.y, 1e-3f) << k.screenW << "x" << k.screenH;
    EXPECT_EQ(p.z, -10);
  }
  EXPECT_NEAR(camera->PlayPosition(3.33f).x, -2.22f, 1e-3f);
}

TEST_F(CameraFraming, ShownFieldFitsPortraitAndSitsRightOfCentreInLandscape) {
  for (auto [w, h] : {std::pair{540, 960}, std::pair{1920, 1080}}) {
    Screen::SetSize(w, h);
    Field(9, 9);
    camera->ShowField();
    Settle();
    Camera* cam = camera->cam.get();
    EXPECT_FLOAT_EQ(cam->orthographicSize, camera->GetTargetSize());
    // Nine slots 0.7 apart span 6.3, so half is 3.15. The tighter half of the view is 9 * 0.37 =
    // 3.33 in both orientations, which leaves a margin of 0.18 on each side.
    const float half = 0.7f * 4.5f;  // half the field, slot spacing included
    const Vec2 left = cam->WorldToScreenPoint({-half, 0});
    const Vec2 right = cam->WorldToScreenPoint({half, 0});
    const Vec2 bottom = cam->WorldToScreenPoint({0, -half});
    const Vec2 top = cam->WorldToScreenPoint({0, half});
    EXPECT_GT(left.x, 0) << w;
    EXPECT_LT(right.x, float(w)) << w;
    EXPECT_GT(bottom.y, 0) << w;
    EXPECT_LT(top.y, float(h)) << w;
    const float centre = cam->WorldToScreenPoint({0, 0}).x;
    if (w > h) {
      // The offset is 0.375 of half the view's width, so the field's centre lands at 0.5 + 0.375 /
      // 2 = 0.6875 of the screen.
      EXPECT_GT(centre, 0.6f * float(w));  // room for the level display on the left
    } else {
      EXPECT_NEAR(centre, 0.5f * float(w), 1);
      EXPECT_GT(cam->WorldToScreenPoint({0, 0}).y, 0.5f * float(h));  // slightly above centre
    }
    // Hiding first lets the next orientation be set while the camera is not playing, so its
    // framing comes from a full slide and not from the immediate reframe.
    camera->HideField();
    Settle();
  }
}

TEST_F(CameraFraming, SlidesEaseFromTheParkedPointOnRealTimeEvenWhenTimeStands) {
  Screen::SetSize(540, 960);
  Field(9, 9);
  Time::set_timeScale(0);
  camera->ShowField();
  EXPECT_TRUE(camera->playing);
  world.Step(1.0 / 60);
  const Vec2 first = CameraAt();
  // At constant speed, 10.2 units in about 0.8 s would cover some 0.2 in the first frame, so a
  // tolerance of 0.1 demands a slow start.
  EXPECT_NEAR(first.y, 10, 0.1f);  // starts from the parked point, slowly
  const double took = Settle();
  EXPECT_GT(took, 0.7);
  EXPECT_LT(took, 1.0);
  const CameraPoint goal = camera->PlayPosition(camera->GetTargetSize());
  EXPECT_NEAR(CameraAt().x, goal.x, 1e-5f);
  EXPECT_NEAR(CameraAt().y, goal.y, 1e-5f);

  camera->HideField();
  EXPECT_FALSE(camera->playing);
  Settle();
  EXPECT_NEAR(CameraAt().x, 0, 1e-5f);
  EXPECT_NEAR(CameraAt().y, 10, 1e-5f);
  // The time scale is global state, so it is put back by hand.
  Time::set_timeScale(1);
}

TEST_F(CameraFraming, ShowTwiceRunsOneSlideAndHideWhileParkedDoesNothing) {
  Screen::SetSize(540, 960);
  Field(9, 9);
  // A height of 20 is not where a slide out ends (10), so a slide started by mistake would show as
  // movement.
  camera->sceneObject()->set_position({0, 20});
  camera->HideField();
  world.Step(1.0 / 60);
  EXPECT_EQ(CameraAt(), (Vec2{0, 20}));
  camera->ShowField();
  // Twenty frames are a third of a second, less than half of a slide, so the second call comes
  // while the camera is moving.
  for (int i = 0; i < 20; ++i) world.Step(1.0 / 60);
  const float midway = CameraAt().y;
  camera->ShowField();
  world.Step(1.0 / 60);
  EXPECT_LT(CameraAt().y, midway);  // still heading down, not started over from the top
}

TEST_F(CameraFraming, TurningTheScreenReframesAtOnceWhilePlayingOnly) {
  Screen::SetSize(540, 960);
  Field(9, 9);
  const Vec2 parked{3, 3};
  camera->sceneObject()->set_position(parked);
  Screen::SetSize(1920, 1080);
  // The factors follow the screen even while the camera is not playing; only the camera itself is
  // left where it was.
  EXPECT_EQ(camera->playingPosition, (CameraPoint{-0.375f, 0, -10}));
  EXPECT_EQ(CameraAt(), parked);

  camera->ShowField();
  Settle();
  Screen::SetSize(540, 960);
  EXPECT_EQ(camera->playingPosition, (CameraPoint{0, -0.034f, -10}));
  const float size = camera->GetTargetSize();
  // No frame is stepped after the resize, so size and position have to change within the SetSize
  // call itself.
  EXPECT_FLOAT_EQ(camera->cam->orthographicSize, size);
  EXPECT_NEAR(CameraAt().y, -0.034f * size, 1e-5f);
  EXPECT_EQ(CameraAt().x, 0);
}

class Background : public BoardScene {};

TEST_F(Background, StretchesPastTheScreenOnTheSidesThePictureIsLongerIn) {
  Screen::SetSize(540, 960);
  SceneObject* root = content->GetItem("FieldBackground");
  ASSERT_NE(root, nullptr);
  FieldBackground* bg = root->GetBehaviourInChildren<FieldBackground>();
  ASSERT_NE(bg, nullptr);
  RectTransform* rect = RectTransform::Of(bg->sceneObject());
  EXPECT_EQ(FieldBackground::PictureSize("field_background.svg"), (Vec2{540, 960}));
  // Same shape as the portrait picture: it overflows above and below.
  EXPECT_EQ(bg->image->sprite, "field_background.svg");
  EXPECT_EQ(rect->offsetMin(), (Vec2{0, -600}));
  EXPECT_EQ(rect->offsetMax(), (Vec2{0, 600}));
  // Narrower than the picture: left and right.
  Screen::SetSize(400, 960);
  EXPECT_EQ(rect->offsetMin(), (Vec2{-600, 0}));
  EXPECT_EQ(rect->offsetMax(), (Vec2{600, 0}));
  // Wide screens get the wide garden.
  Screen::SetSize(1920, 1080);
  EXPECT_EQ(bg->image->sprite, "field_background_wide.svg");
  EXPECT_EQ(rect->offsetMin(), (Vec2{0, -600}));
  // A location's picture wins once the map sets it and tells of it.
  FieldBackground::background() = "map_tile_2.svg";
  // The screen keeps its size here, so the event is fired by hand to make the background take up
  // the new picture.
  UIAssistant::onScreenResize().Fire();
  EXPECT_EQ(bg->image->sprite, "map_tile_2.svg");
  EXPECT_EQ(rect->offsetMin(), (Vec2{0, -600}));
  Screen::SetSize(400, 960);
  EXPECT_EQ(bg->image->sprite, "map_tile_2.svg");
  EXPECT_EQ(rect->offsetMax(), (Vec2{600, 0}));
}

}  // namespace
