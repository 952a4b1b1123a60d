// Canvas scale factor and rectangle layout through resizes between portrait and landscape.
#include <gtest/gtest.h>

#include "platform/scene_object.hpp"
#include "tests/platform/ui_test_util.hpp"

namespace {

using uitest::Element;

// Compares each side separately, so a failure shows which one is off. The tolerance absorbs
// rounding from the scale factor.
void ExpectRect(Rect got, Rect want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.width, want.width, 1e-3f);
  EXPECT_NEAR(got.height, want.height, 1e-3f);
}

TEST(CanvasScale, MixesWidthAndHeightRatiosLogarithmically) {
  struct Case {
    Vec2 screen;
    float match;
    float scale;
  } cases[] = {
      {{540, 960}, 0.5f, 1},
      {{1080, 1920}, 0.5f, 2},
      {{270, 480}, 0.f, 0.5f},
      {{1920, 1080}, 0.f, 1920.f / 540},
      {{1920, 1080}, 1.f, 1080.f / 960},
      {{1920, 1080}, 0.5f, 2},
      {{1080, 960}, 0.5f, std::sqrt(2.f)},
      {{1920, 1080}, 7.f, 1080.f / 960},  // match is clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " match " << c.match);
    EXPECT_NEAR(Canvas::ScaleFor(c.screen, {540, 960}, c.match), c.scale, 1e-4f);
  }
}

TEST(CanvasScale, ExpandFitsTheWholeReferenceTurnedToTheScreen) {
  struct Case {
    Vec2 screen;
    Vec2 canvas;
  } cases[] = {
      {{540, 960}, {540, 960}},  {{720, 1280}, {540, 960}},  {{1080, 2340}, {540, 1170}}, {{1920, 1080}, {960, 540}},
      {{1024, 768}, {960, 720}}, {{1200, 1600}, {720, 960}}, {{2560, 1080}, {1280, 540}},
  };
  // One canvas goes through all the sizes, so each result must depend on the current screen and
  // not on the one before.
  uitest::UIScene ui;
  ui.canvas->set_screenMatchMode(Canvas::ScreenMatchMode::Expand);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
    Screen::SetSize(int(c.screen.x), int(c.screen.y));
    EXPECT_NEAR(ui.canvas->size().x, c.canvas.x, 1e-2f);
    EXPECT_NEAR(ui.canvas->size().y, c.canvas.y, 1e-2f);
  }
}

TEST(CanvasScale, FollowsTheScreenResize) {
  uitest::UIScene ui;
  int rebuilt = 0;
  ui.canvas->onRebuilt.AddListener(nullptr, [&] { ++rebuilt; });
  EXPECT_FLOAT_EQ(ui.canvas->scaleFactor(), 1);
  Screen::SetSize(1920, 1080);
  // One resize must notify listeners exactly once, not once per changed axis.
  EXPECT_EQ(rebuilt, 1);
  EXPECT_NEAR(ui.canvas->scaleFactor(), 2, 1e-4f);
  ExpectRect(ui.canvas->rect(), {0, 0, 960, 540});
  ui.canvas->set_matchWidthOrHeight(1);
  // A match of 1 uses the height alone, 1080 / 960 = 1.125, and takes effect without another
  // resize.
  EXPECT_NEAR(ui.canvas->scaleFactor(), 1.125f, 1e-4f);
}

TEST(RectLayout, AnchorsAndPivotsAfterTurningToLandscape) {
  uitest::UIScene ui;
  SceneObject* root = ui.canvasObject;
  RectTransform* stretched = Element("stretched", root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  stretched->set_offsetMin({10, 20});
  stretched->set_offsetMax({-10, -20});
  // Worked example: the anchor is the canvas corner (540, 960), the offset puts the top right
  // corner at (530, 950), and the size brings the origin to (430, 900). In landscape the corner is
  // (960, 540), giving (850, 480) in units and (1700, 960) in pixels.
  RectTransform* topRight = Element("topRight", root, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50});
  RectTransform* bottomLeft = Element("bottomLeft", root, {0, 0}, {0, 0}, {0, 0}, {5, 5}, {40, 40});
  RectTransform* centred = Element("centred", root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 100}, {200, 100});
  // Where the anchors are apart, the size is added to the distance between them: a width of 0
  // means the full canvas width, while the height is just 80.
  RectTransform* topBar = Element("topBar", root, {0, 1}, {1, 1}, {0.5f, 1}, {}, {0, 80});
  RectTransform* leftHalf = Element("leftHalf", centred->sceneObject(), {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {}, {});
  // Pivot at the right edge: the size grows to the left of the anchored point.
  RectTransform* rightPivot = Element("rightPivot", root, {0.5f, 0}, {0.5f, 0}, {1, 0}, {0, 0}, {60, 30});

  struct Case {
    RectTransform* rt;
    Rect portrait;   // 540 x 960, scale 1
    Rect landscape;  // 1920 x 1080, scale 2, canvas 960 x 540 units
  } cases[] = {
      {stretched, {10, 20, 520, 920}, {20, 40, 1880, 1000}}, {topRight, {430, 900, 100, 50}, {1700, 960, 200, 100}},
      {bottomLeft, {5, 5, 40, 40}, {10, 10, 80, 80}},        {centred, {170, 530, 200, 100}, {760, 640, 400, 200}},
      {topBar, {0, 880, 540, 80}, {0, 920, 1920, 160}},      {leftHalf, {170, 530, 100, 100}, {760, 640, 200, 200}},
      {rightPivot, {210, 0, 60, 30}, {840, 0, 120, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rt->sceneObject()->name() + " portrait");
    ExpectRect(c.rt->screenRect(), c.portrait);
  }
  Screen::SetSize(1920, 1080);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rt->sceneObject()->name() + " landscape");
    ExpectRect(c.rt->screenRect(), c.landscape);
  }
  // Sizes in canvas units, relative to the pivot.
  ExpectRect(stretched->rect(), {-470, -250, 940, 500});
  ExpectRect(topRight->rect(), {-100, -50, 100, 50});
}

TEST(RectLayout, OffsetsKeepTheOppositeCorner) {
  uitest::UIScene ui;
  // The off-centre pivot makes the test sensitive to pivot terms in the offset setters: moving one
  // corner must leave the other where it was.
  RectTransform* rt = Element("r", ui.canvasObject, {0, 0}, {1, 1}, {0.25f, 0.75f}, {}, {});
  rt->set_offsetMin({10, 30});
  rt->set_offsetMax({-20, -40});
  EXPECT_EQ(rt->offsetMin(), (Vec2{10, 30}));
  EXPECT_EQ(rt->offsetMax(), (Vec2{-20, -40}));
  ExpectRect(rt->screenRect(), {10, 30, 510, 890});
  rt->Stretch(5);
  ExpectRect(rt->screenRect(), {5, 5, 530, 950});
}

TEST(RectLayout, LocalScaleAndPositionMoveTheSubtreeAboutThePivot) {
  uitest::UIScene ui;
  RectTransform* panel = Element("panel", ui.canvasObject, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100});
  RectTransform* child = Element("child", panel->sceneObject(), {1, 1}, {1, 1}, {1, 1}, {}, {50, 50});
  // Scaling about the panel's lower left corner also moves the child: its corner at (150, 50)
  // inside the panel becomes (300, 25), so it lands at (400, 125) with size 100 x 25.
  panel->sceneObject()->set_localScale({2, 0.5f});
  ExpectRect(panel->screenRect(), {100, 100, 400, 50});
  ExpectRect(child->screenRect(), {400, 125, 100, 25});
  panel->sceneObject()->set_localScale({1, 1});
  // The local position is added to the anchored place, so the child's corner moves from (250, 150)
  // to (220, 160).
  panel->sceneObject()->set_localPosition({-30, 10});
  ExpectRect(child->screenRect(), {220, 160, 50, 50});
}

TEST(RectLayout, PlainObjectsBetweenRectanglesAreSeeThrough) {
  uitest::UIScene ui;
  RectTransform* panel = Element("panel", ui.canvasObject, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100});
  // The group has no rectangle of its own, so the child's anchors stretch over the panel, the
  // nearest ancestor that has one.
  SceneObject* group = SceneObject::Create("group", panel->sceneObject());
  RectTransform* child = Element("child", group, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  ExpectRect(child->screenRect(), {100, 100, 200, 100});
  EXPECT_EQ(child->canvas(), ui.canvas);
}

}  // namespace
