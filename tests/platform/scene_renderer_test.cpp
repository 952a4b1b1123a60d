// The scene pass: placement of sprites, texts, lines and particles, draw order and culling.
#include "platform/scene_renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/line_renderer.hpp"
#include "platform/particle_system.hpp"
#include "platform/sorting_layers.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/text_mesh.hpp"
#include "platform/world.hpp"
#include "tests/platform/recording_graphics.hpp"

namespace {

// Places objects in a World, runs SceneRenderer::Draw into a RecordingGraphics, and checks the
// recorded calls instead of pixels. The fixture supplies the camera and a helper that makes
// sprites, so a test states positions in world units and expects pixels at 20 per unit, counted
// from the bottom-left. A pass records its clear first, which is why the first drawn item is call
// 1. Calls pile up across passes until they are cleared, so a test that draws twice either clears
// them or looks at the last one.
void ExpectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// A 200 x 200 screen on a camera of size 5 at the origin: 20 pixels per unit, (0, 0) at (100, 100).
class SceneRendererTest : public ::testing::Test {
 protected:
  SceneRendererTest() : g(200, 200) {
    // The camera is made in the constructor body because the world member has to be alive before
    // an object can be created.
    cam = SceneObject::Create("camera")->AddBehaviour<Camera>();
    cam->orthographicSize = 5;
    cam->backgroundColor = {0.2f, 0.3f, 0.4f, 1};
  }

  SpriteRenderer* Sprite(const std::string& name, Vec2 at, const std::string& layer = "Default", int order = 0) {
    SceneObject* o = SceneObject::Create(name);
    o->set_position(at);
    SpriteRenderer* s = o->AddBehaviour<SpriteRenderer>();
    // The object's name doubles as the sprite name, which is what the recorder reports, so
    // expected draw orders can be written as lists of these names.
    s->sprite = name;
    s->sortingLayerName = layer;
    s->sortingOrder = order;
    return s;
  }
  // Old calls are dropped first so that the names come from this one pass. The clear adds no name,
  // so an empty result means that nothing was drawn over the background.
  std::vector<std::string> Drawn() {
    g.calls.clear();
    SceneRenderer::Draw(g);
    return g.Names();
  }

  World world;
  RecordingGraphics g;
  Camera* cam;
};

TEST_F(SceneRendererTest, ClearsToTheCameraColourFirst) {
  Sprite("a", {0, 0});
  SceneRenderer::Draw(g);
  ASSERT_EQ(g.calls.size(), 2u);
  EXPECT_EQ(g.calls[0].kind, RecordingGraphics::Call::Clear);
  EXPECT_EQ(g.calls[0].color, cam->backgroundColor);

  // Without an enabled camera the pass still clears, to opaque black, so the screen does not keep
  // an earlier picture.
  cam->set_enabled(false);
  g.calls.clear();
  EXPECT_EQ(SceneRenderer::Draw(g), 0) << "no camera, nothing to see";
  ASSERT_EQ(g.calls.size(), 1u);
  EXPECT_EQ(g.calls[0].color, (Color{0, 0, 0, 1}));
}

TEST_F(SceneRendererTest, SpritesAreSizedTurnedAndMirroredByTheirTransform) {
  SpriteRenderer* s = Sprite("chip", {1, 2});
  s->size = {2, 1};
  s->color = {1, 0, 0, 0.5f};
  s->sceneObject()->set_localScale({1.5f, -1});
  s->sceneObject()->set_localRotation(30);
  s->flipX = true;
  SceneRenderer::Draw(g);
  ASSERT_EQ(g.calls.size(), 2u);
  const RecordingGraphics::Call& c = g.calls[1];
  // 3 x 1 units about the centre at pixel (120, 140).
  EXPECT_NEAR(c.dest.x, 90, 1e-3f);
  // The rectangle is recorded unturned, with the angle beside it: 120 less half of 60 is 90, and
  // 140 less half of 20 is 130.
  EXPECT_NEAR(c.dest.y, 130, 1e-3f);
  EXPECT_NEAR(c.dest.width, 60, 1e-3f);
  EXPECT_NEAR(c.dest.height, 20, 1e-3f);
  EXPECT_NEAR(c.degrees, 30, 1e-4f);
  EXPECT_TRUE(c.flipX);
  EXPECT_TRUE(c.flipY) << "a negative scale mirrors";
  EXPECT_EQ(c.color, s->color);

  // A pivot at the bottom-left corner puts that corner on the object's position.
  s->pivot = {0, 0};
  // The mirrored sprite still starts at pixel 120 instead of reaching left from it: a negative
  // scale changes the flip flags, not the side of the pivot on which the rectangle lies.
  s->sceneObject()->set_localScale({-1, 1});
  SceneRenderer::Draw(g);
  const RecordingGraphics::Call& d = g.calls.back();
  EXPECT_NEAR(d.dest.x, 120, 1e-3f);
  EXPECT_NEAR(d.dest.y, 140, 1e-3f);
  EXPECT_FALSE(d.flipX) << "flipX and a negative x scale cancel";
  EXPECT_FALSE(d.flipY);
}

TEST_F(SceneRendererTest, OrderIsLayerThenOrderThenCreation) {
  Sprite("chipA", {0, 0}, "Chips", 0);
  Sprite("slot", {0, 0}, "Slots", 50);
  Sprite("chipB", {0, 0}, "Chips", 0);
  Sprite("chipOnTop", {0, 0}, "Chips", 3);
  Sprite("unknownLayer", {0, 0}, "NoSuchLayer", 0);
  Sprite("default", {0, 0}, "Default", -1);
  Sprite("ui", {0, 0}, "UI", -100);
  Sprite("back", {0, 0}, "Background", 100);
  // The layer outranks the order number: the slot at 50 stays under chips at 0, and the UI sprite
  // at -100 is still last. An unknown layer is treated as Default, so its order 0 puts it just
  // after the default sprite at -1.
  EXPECT_EQ(Drawn(),
            (std::vector<std::string>{"back", "default", "unknownLayer", "slot", "chipA", "chipB", "chipOnTop", "ui"}));

  // The order follows a changed layer list, and every kind of renderer takes part.
  SortingLayers::Set({"UI", "Chips", "Slots"});
  TextMesh* label = SceneObject::Create("label")->AddBehaviour<TextMesh>();
  label->text = "7";
  label->sortingLayerName = "Slots";
  label->sortingOrder = 100;
  // Background is no longer listed, so that sprite falls in with Default and its order 100 puts it
  // last there. The label at 100 follows the slot at 50, which shows texts and sprites sorted
  // together.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"ui", "chipA", "chipB", "chipOnTop", "slot", "7", "default",
                                               "unknownLayer", "back"}));
  EXPECT_EQ(SortingLayers::IndexOf("Default"), 3) << "a list without Default gets it at the end";
}

TEST_F(SceneRendererTest, OnlyLiveRenderersOnScreenAreDrawn) {
  Sprite("visible", {0, 0});
  Sprite("disabled", {0, 0})->set_enabled(false);
  Sprite("inactive", {0, 0})->sceneObject()->SetActive(false);
  Sprite("noSprite", {0, 0})->sprite.clear();
  Sprite("transparent", {0, 0})->color.a = 0;
  Sprite("farRight", {6, 0});                                                // the view spans -5..5
  // Sprites here are one unit wide, so this one starts at 5.4 - 0.5 = 4.9, just inside the right
  // edge.
  Sprite("edgeRight", {5.4f, 0});                                            // half a unit wide: reaches in
  Sprite("unturned", {-5.6f, 0});                                            // ends 0.1 short of the left edge
  // Turned by 45 degrees, a unit square reaches about 0.707 from its centre, so its corner gets to
  // -4.89. Culling by the unturned half width of 0.5 would lose it.
  Sprite("turnedCorner", {-5.6f, 2})->sceneObject()->set_localRotation(45);  // its corner reaches in
  Sprite("below", {0, -5.8f});
  Sprite("destroyed", {0, 0})->sceneObject()->Destroy();
  world.Step(1.0 / 60);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"visible", "edgeRight", "turnedCorner"}));

  // Moving the camera brings the far one in.
  cam->sceneObject()->set_position({6, 0});
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"farRight", "edgeRight"}));
}

TEST_F(SceneRendererTest, TextFollowsTheZoom) {
  SceneObject* o = SceneObject::Create("label");
  o->set_position({-1, 1});
  o->set_localScale({2, 2});
  TextMesh* t = o->AddBehaviour<TextMesh>();
  t->text = "12";
  t->characterSize = 0.5f;
  t->alignment = TextAlign::Right;
  t->face = FontFace::Display;
  t->color = {1, 1, 0, 1};
  SceneRenderer::Draw(g);
  ASSERT_EQ(g.calls.size(), 2u);
  const RecordingGraphics::Call& c = g.calls[1];
  // The height is character size times object scale times pixels per unit: 0.5 * 2 * 20 = 20.
  // Doubling the camera size below halves the last factor and so gives 10.
  EXPECT_NEAR(c.pixelHeight, 20, 1e-3f);
  ExpectNear(c.anchor, {80, 120});
  EXPECT_EQ(c.align, TextAlign::Right);
  EXPECT_EQ(c.face, FontFace::Display);
  EXPECT_EQ(c.color, t->color);

  cam->orthographicSize = 10;  // half the pixels per unit
  g.calls.clear();
  SceneRenderer::Draw(g);
  EXPECT_NEAR(g.calls[1].pixelHeight, 10, 1e-3f);
}

TEST_F(SceneRendererTest, LinesBecomeStripsThatNarrowAndFadeAlongTheirLength) {
  LineRenderer* line = SceneObject::Create("line")->AddBehaviour<LineRenderer>();
  line->SetPositions({{-2, 0}, {0, 0}, {0, 2}});
  line->startWidth = 1;
  line->endWidth = 0.5f;
  line->startColor = {1, 0, 0, 1};
  line->endColor = {0, 0, 1, 0};
  EXPECT_EQ(line->positionCount(), 3);
  // Three points give two segments, each a quad of two triangles. Along the direction of travel,
  // vertex 0 is on the left edge and vertex 1 on the right.
  const std::vector<Vertex>& v = line->BuildTriangles(cam->View({200, 200}));
  ASSERT_EQ(v.size(), 12u) << "two quads";
  // Start: 1 unit wide across the horizontal run, so 10 pixels either side of (60, 100).
  ExpectNear(v[0].position, {60, 110});
  ExpectNear(v[1].position, {60, 90});
  EXPECT_EQ(v[0].color, line->startColor);
  // The corner is mitred: its edges meet on the diagonal, at the half-way width 0.75.
  ExpectNear(v[2].position, {100 - 7.5f, 100 + 7.5f});
  ExpectNear(v[5].position, {100 + 7.5f, 100 - 7.5f});
  EXPECT_NEAR(v[2].color.a, 0.5f, 1e-4f);
  // End: half a unit wide across the vertical run at (100, 140).
  ExpectNear(v[11].position, {105, 140});
  ExpectNear(v[8].position, {95, 140});
  EXPECT_EQ(v[11].color, line->endColor);

  // Local points follow the object.
  line->useWorldSpace = false;
  line->sceneObject()->set_position({1, 0});
  // The first point (-2, 0) moves with the object to (-1, 0), which is pixel 80, and the half
  // width of 10 pixels lifts the edge to 110.
  ExpectNear(line->BuildTriangles(cam->View({200, 200}))[0].position, {80, 110});

  line->set_positionCount(1);
  EXPECT_TRUE(line->BuildTriangles(cam->View({200, 200})).empty());
  EXPECT_EQ(SceneRenderer::Draw(g), 0) << "a single point draws nothing";
}

TEST_F(SceneRendererTest, ParticlesDrawAsSpritesOrOneBatchOfSquares) {
  ParticleSystem* ps = SceneObject::Create("effect")->AddBehaviour<ParticleSystem>();
  // No steady emission and no speed leave exactly the three emitted particles, all resting on the
  // object at pixel (100, 100).
  ps->rateOverTime = 0;
  ps->startSpeed = 0;
  ps->startSize = 0.5f;
  ps->startColor = {0, 1, 0, 1};
  ps->Emit(3);
  SceneRenderer::Draw(g);
  ASSERT_EQ(g.calls.size(), 2u);
  ASSERT_EQ(g.calls[1].kind, RecordingGraphics::Call::Triangles);
  // Three squares of six vertices share one call. Half of 0.5 units is 5 pixels, so each corner
  // lies 5 from the centre on both axes.
  ASSERT_EQ(g.calls[1].vertices.size(), 18u);
  for (const Vertex& v : g.calls[1].vertices) {
    EXPECT_NEAR(std::fabs(v.position.x - 100), 5, 1e-3f);
    EXPECT_NEAR(std::fabs(v.position.y - 100), 5, 1e-3f);
    EXPECT_EQ(v.color, ps->startColor);
  }

  // Naming a sprite switches from the single batch to one sprite call per particle, each 0.5 * 20
  // = 10 pixels wide.
  ps->sprite = "particle_sparkle.svg";
  g.calls.clear();
  SceneRenderer::Draw(g);
  EXPECT_EQ(g.Names(), (std::vector<std::string>(3, "particle_sparkle.svg")));
  EXPECT_NEAR(g.calls[1].dest.width, 10, 1e-3f);
}

// One piece and what should become of it. The label appears in failure messages, and the clipped
// flag is read only when the piece is expected to be drawn.
struct ClipCase {
  const char* what;
  Vec2 at;
  const char* layer;
  bool drawn;
  bool clipped;
};

class SceneRendererClip : public SceneRendererTest, public ::testing::WithParamInterface<ClipCase> {};

// A board of 4 x 4 units about (1, 0) keeps its layer's pieces inside 80 x 80 pixels at (80, 60).
TEST_P(SceneRendererClip, KeepsItsLayerInsideTheRectangleThatFollowsItsObject) {
  const ClipCase& c = GetParam();
  SceneObject* board = SceneObject::Create("board");
  board->set_position({1, 0});
  LayerClip* clip = board->AddBehaviour<LayerClip>();
  clip->sortingLayerName = "Chips";
  // The rectangle is relative to the board, so it covers -1 to 3 across and -2 to 2 up in the
  // world.
  clip->rect = {-2, -2, 4, 4};
  Sprite("piece", c.at, c.layer);
  SceneRenderer::Draw(g);
  std::optional<Rect> under;
  bool drawn = false;
  for (const RecordingGraphics::Call& call : g.calls) {
    // Clear and clip calls are passed over. With a single piece in the scene, the clip noted here
    // is the one in force when that piece was drawn.
    if (call.kind != RecordingGraphics::Call::Sprite) continue;
    drawn = true;
    under = call.clip;
  }
  ASSERT_EQ(drawn, c.drawn) << c.what;
  EXPECT_FALSE(g.calls.back().clip.has_value()) << c.what << ": the clip ends with the pass";
  if (!c.drawn) return;
  ASSERT_EQ(under.has_value(), c.clipped) << c.what;
  if (c.clipped) {
    EXPECT_NEAR(under->x, 80, 1e-3f);
    EXPECT_NEAR(under->y, 60, 1e-3f);
    EXPECT_NEAR(under->width, 80, 1e-3f);
    EXPECT_NEAR(under->height, 80, 1e-3f);
  }
}

// A clip also culls: the piece at 2.2 starts at 1.7 and crosses the top edge at 2, while the one
// at 3 starts at 2.5 and is skipped. The piece at -1.6 ends at -1.1, short of the board's edge at
// -1, though a rectangle left at the origin would have caught it. Effects belong to another layer,
// so they are neither cut nor skipped.
INSTANTIATE_TEST_SUITE_P(
    Pieces, SceneRendererClip,
    ::testing::Values(ClipCase{"inside the board", {1, 0}, "Chips", true, true},
                      ClipCase{"falling in over the top edge", {1, 2.2f}, "Chips", true, true},
                      ClipCase{"waiting above the board", {1, 3}, "Chips", false, false},
                      ClipCase{
                          "left of the board, where its old place would have been", {-1.6f, 0}, "Chips", false, false},
                      ClipCase{"an effect above the board", {1, 3}, "Effects", true, false},
                      ClipCase{"an effect on the board", {1, 0}, "Effects", true, false}));

TEST_F(SceneRendererTest, AClipCountsOnlyWhileItIsActiveAndScalesWithItsObject) {
  SceneObject* board = SceneObject::Create("board");
  LayerClip* clip = board->AddBehaviour<LayerClip>();
  clip->sortingLayerName = "Chips";
  clip->rect = {-1, -1, 2, 2};
  // The piece spans 2 to 3 in height. The clip ends at 1 at first and at 3 once the board is
  // scaled by three, so only then do they overlap.
  Sprite("above", {0, 2.5f}, "Chips");
  EXPECT_TRUE(Drawn().empty());
  board->set_localScale({3, 3});
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"above"})) << "a board three times the size reaches it";
  board->set_localScale({1, 1});
  board->SetActive(false);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"above"})) << "a hidden board clips nothing";
  // Drawn empties the record before each pass, so this counts the last pass alone: a hidden board
  // must not even issue a clip call.
  EXPECT_EQ(std::count_if(g.calls.begin(), g.calls.end(),
                          [](const RecordingGraphics::Call& c) { return c.kind == RecordingGraphics::Call::Clip; }),
            0);
}

}  // namespace
