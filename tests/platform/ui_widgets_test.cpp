// Sliders, click action lists, and what the user interface draws (through a recording device).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/graphics.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_text.hpp"
#include "tests/platform/ui_test_util.hpp"

namespace {

using uitest::Element;

// Records every call; text is 10 pixels wide per character at 20 pixels high, in proportion.
class RecordingGraphics : public Graphics {
 public:
  // One drawing call reduced to what the tests compare. A field that a kind of call doesn't use
  // stays zero: text has no dest, and only text has an anchor.
  struct Call {
    std::string what;  // "sprite", "sliced", "text", "solid"
    // Holds the sprite name, or for text the string that was drawn, so wrapped lines can be
    // compared through Names.
    std::string name;
    Rect dest;
    Color color;
    float size = 0;  // text pixel height or border scale
    Vec2 anchor;
  };
  int width() const override { return 540; }
  int height() const override { return 960; }
  void DrawSprite(const std::string& sprite, Rect dest, float, Vec2, Color color, bool, bool) override {
    calls.push_back({"sprite", sprite, dest, color, 0, {}});
  }
  void DrawSpriteSliced(const std::string& sprite, Rect dest, Rect, float borderScale, Color color) override {
    calls.push_back({"sliced", sprite, dest, color, borderScale, {}});
  }
  void DrawText(const std::string& utf8, FontFace, float px, Vec2 anchor, TextAlign, Color color, float) override {
    calls.push_back({"text", utf8, {}, color, px, anchor});
  }
  // Counts bytes, not characters, so the widths in these tests hold for ASCII text only. Nine
  // characters at 20 pixels give 9 * 20 / 2 = 90.
  float MeasureText(const std::string& utf8, FontFace, float px) override { return float(utf8.size()) * px / 2; }
  // Turns the triangles back into a rectangle by taking vertices 0 and 2 as opposite corners, so
  // it needs at least three vertices in that order. Corners (0, 600) and (100, 700) become x 0, y
  // 600, width 100, height 100. The colour is that of the first vertex.
  void DrawTriangles(const std::vector<Vertex>& v) override {
    calls.push_back(
        {"solid",
         "",
         {v[0].position.x, v[0].position.y, v[2].position.x - v[0].position.x, v[2].position.y - v[0].position.y},
         v[0].color,
         0,
         {}});
  }
  void Clear(Color) override {}
  void SetClip(std::optional<Rect>) override {}
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.name);
    return out;
  }
  std::vector<Call> calls;
};

// Anchors and pivot are all zero, so r is measured in canvas units from the parent's lower left
// corner. The object takes the sprite's name too.
UIImage* Image(const std::string& sprite, SceneObject* parent, Rect r) {
  RectTransform* rt = Element(sprite, parent, {0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.width, r.height});
  UIImage* image = rt->sceneObject()->AddBehaviour<UIImage>();
  image->sprite = sprite;
  return image;
}

TEST(Slider, ValueIsClampedToItsLimits) {
  uitest::UIScene ui;
  Slider* s =
      Element("bar", ui.canvasObject, {0, 0}, {0, 0}, {0, 0}, {}, {200, 20})->sceneObject()->AddBehaviour<Slider>();
  // The first limits are 0 and 1. NaN needs its own case because each ordered comparison with it
  // is false, so it can slip through a plain clamp; here it must land on the lower limit.
  struct Case {
    float in, out;
  } cases[] = {{0.3f, 0.3f},
               {-0.5f, 0},
               {1.7f, 1},
               {1, 1},
               {0, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0},
               {std::numeric_limits<float>::infinity(), 1}};
  for (const Case& c : cases) {
    s->set_value(c.in);
    EXPECT_FLOAT_EQ(s->value(), c.out) << "set to " << c.in;
  }
  // The last case left the value at 1, so the new range 2..10 has to lift it to 2 as well as sort
  // the limits.
  s->SetRange(10, 2);  // either order
  EXPECT_FLOAT_EQ(s->minValue(), 2);
  EXPECT_FLOAT_EQ(s->value(), 2);
  s->set_value(8);
  // (8 - 2) / (10 - 2) = 0.75.
  EXPECT_FLOAT_EQ(s->normalizedValue(), 0.75f);
}

TEST(Slider, DrivesItsFillAndHandleAndTellsChanges) {
  uitest::UIScene ui;
  RectTransform* bar = Element("bar", ui.canvasObject, {0, 0}, {0, 0}, {0, 0}, {100, 50}, {200, 20});
  RectTransform* fill = Element("fill", bar->sceneObject(), {0, 0}, {1, 1}, {0, 0.5f}, {}, {});
  RectTransform* handle = Element("handle", bar->sceneObject(), {0, 0}, {0, 1}, {0.5f, 0.5f}, {}, {10, 0});
  UIImage* fillImage = Image("fill.svg", bar->sceneObject(), {0, 0, 200, 20});
  Slider* s = bar->sceneObject()->AddBehaviour<Slider>();
  s->fillRect = fill;
  s->handleRect = handle;
  s->fillImage = fillImage;
  std::vector<float> told;
  s->onValueChanged.AddListener(nullptr, [&](float v) { told.push_back(v); });
  s->set_value(0.25f);
  s->set_value(0.25f);  // no change, nothing told
  // Moves the bar without a call to the listener, so the list still holds just 0.25 while the
  // geometry below must already show 0.5.
  s->SetValueWithoutNotify(0.5f);
  EXPECT_EQ(told, (std::vector<float>{0.25f}));
  Rect f = fill->screenRect();
  // The bar starts at x = 100 and is 200 wide: at half value the fill covers 100..200 and the
  // handle is centred on 100 + 0.5 * 200 = 200.
  EXPECT_FLOAT_EQ(f.x, 100);
  EXPECT_FLOAT_EQ(f.width, 100);
  EXPECT_FLOAT_EQ(handle->screenRect().center().x, 200);
  EXPECT_FLOAT_EQ(fillImage->fillAmount, 0.5f);
}

TEST(ActionList, ListenersWithAnOwnerGoAwayWithIt) {
  World world;
  SceneObject* owner = SceneObject::Create("owner");
  auto* b = owner->AddBehaviour<Button>();
  SceneObject* other = SceneObject::Create("other");
  int ownerCalls = 0, freeCalls = 0;
  ActionList list;
  // The button is the owner that ties this listener to the object destroyed below; the next
  // listener has no owner and must outlive it.
  list.AddListener([&] { ++ownerCalls; }, b);
  list.AddListener([&] { ++freeCalls; });
  list.Invoke();
  owner->Destroy();
  world.Step(1.0 / 60.0);
  // Only the free listener may run now, which leaves the owned count at 1 and takes the free one
  // to 2. The dead entry no longer counts either.
  list.Invoke();
  EXPECT_EQ(ownerCalls, 1);
  EXPECT_EQ(freeCalls, 2);
  EXPECT_EQ(list.count(), 1u);
  // An action that removes the ones after it stops them in the same call.
  ActionList chain;
  int second = 0;
  // This listener changes the list while Invoke is still going through it, so Invoke must cope
  // with entries that vanish under it.
  chain.AddListener([&] { chain.RemoveAllListeners(); });
  chain.AddListener([&] { ++second; });
  chain.Invoke();
  EXPECT_EQ(second, 0);
  (void)other;
}

TEST(ActionList, AnEmptyActionIsLeftOutAndTheOthersStillRun) {
  World world;
  auto* button = SceneObject::Create("button")->AddBehaviour<Button>();
  int calls = 0;
  // An empty std::function throws when called, so an empty action must be dropped, with or without
  // an owner. The count of 1 below shows that neither is stored.
  button->onClick.AddListener({});
  button->onClick.AddListener([&] { ++calls; });
  button->onClick.AddListener({}, button);
  EXPECT_NO_THROW(button->Click());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(button->onClick.count(), 1u);
}

TEST(DrawUI, HierarchyOrderActiveObjectsEnabledGraphicsOnly) {
  uitest::UIScene ui;
  UIImage* a = Image("a", ui.canvasObject, {0, 0, 10, 10});
  Image("a.child", a->sceneObject(), {0, 0, 5, 5});
  UIImage* b = Image("b", ui.canvasObject, {20, 0, 10, 10});
  Image("b.child", b->sceneObject(), {0, 0, 5, 5});
  // Disabling the graphic takes out this image alone; SetActive(false) on an object, used for
  // "d.hidden" below, takes its children out too.
  Image("c.off", ui.canvasObject, {0, 0, 10, 10})->set_enabled(false);
  UIImage* d = Image("d.hidden", ui.canvasObject, {0, 0, 10, 10});
  Image("d.child", d->sceneObject(), {0, 0, 5, 5});
  d->sceneObject()->SetActive(false);
  // A second canvas with a lower sorting order draws first.
  SceneObject* back = SceneObject::Create("Back");
  // This canvas is created last, so only its sorting order can put it ahead of the first one.
  back->AddBehaviour<Canvas>()->sortingOrder = -1;
  Image("back", back, {0, 0, 540, 960});

  RecordingGraphics g;
  DrawUI(g);
  EXPECT_EQ(g.Names(), (std::vector<std::string>{"back", "a", "a.child", "b", "b.child"}));
  // Disabled child image of an enabled parent: the parent still draws, its children too.
  a->set_enabled(false);
  // Moves b in front of a among the canvas children, so the second drawing must follow sibling
  // order and not the order of creation. The child of a still draws, although the image on a
  // itself is disabled.
  b->sceneObject()->SetSiblingIndex(0);
  // The recorder only appends, so it has to be emptied before each further drawing.
  g.calls.clear();
  DrawUI(g);
  EXPECT_EQ(g.Names(), (std::vector<std::string>{"back", "b", "b.child", "a.child"}));
}

TEST(DrawUI, ImagesScaleWithTheCanvasSliceAndFill) {
  uitest::UIScene ui;
  UIImage* plain = Image("plain.svg", ui.canvasObject, {10, 20, 100, 50});
  UIImage* panel = Image("panel.svg", ui.canvasObject, {0, 100, 200, 100});
  panel->border = {8, 8, 8, 8};
  // Applies to a sliced image as well: 200 units * 2 = 400 pixels, and a quarter of that leaves a
  // dest 100 wide.
  panel->fillAmount = 0.25f;
  UIImage* solid = Image("", ui.canvasObject, {0, 300, 50, 50});
  solid->color = {0, 0, 0, 0.5f};
  // Nothing is left to draw at zero fill, so four images give three calls.
  Image("empty.svg", ui.canvasObject, {0, 0, 10, 10})->fillAmount = 0;
  // The size changes after the elements are placed, so their rectangles must follow the new scale
  // when drawn.
  Screen::SetSize(1080, 1920);  // scale 2

  RecordingGraphics g;
  DrawUI(g);
  ASSERT_EQ(g.calls.size(), 3u);
  EXPECT_EQ(g.calls[0].what, "sprite");
  EXPECT_FLOAT_EQ(g.calls[0].dest.x, 20);
  EXPECT_FLOAT_EQ(g.calls[0].dest.width, 200);
  EXPECT_FLOAT_EQ(g.calls[0].dest.height, 100);
  EXPECT_EQ(g.calls[1].what, "sliced");
  EXPECT_FLOAT_EQ(g.calls[1].dest.width, 100) << "a quarter of 400 pixels";
  EXPECT_FLOAT_EQ(g.calls[1].size, 2) << "borders scale with the canvas";
  EXPECT_EQ(g.calls[2].what, "solid");
  EXPECT_FLOAT_EQ(g.calls[2].dest.y, 600);
  EXPECT_FLOAT_EQ(g.calls[2].dest.width, 100);
  EXPECT_EQ(g.calls[2].color, (Color{0, 0, 0, 0.5f}));
  (void)plain;
}

TEST(DrawUI, TextsWrapAlignAndScale) {
  uitest::UIScene ui;
  RectTransform* rt = Element("label", ui.canvasObject, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, 100});
  UIText* text = rt->sceneObject()->AddBehaviour<UIText>();
  text->fontSize = 20;  // 10 units a character
  // With line spacing 1 a line is as high as the font size, so three lines make a block of 60.
  text->lineSpacing = 1;
  text->text = "aaaa bbbb cc\nd";
  text->alignment = TextAlign::Left;
  RecordingGraphics g;
  DrawUI(g);
  // "aaaa bbbb" would be 90 wide: fits; "aaaa bbbb cc" would be 120: breaks before "cc".
  ASSERT_EQ(g.Names(), (std::vector<std::string>{"aaaa bbbb", "cc", "d"}));
  EXPECT_FLOAT_EQ(g.calls[0].anchor.x, 100);
  EXPECT_FLOAT_EQ(g.calls[0].anchor.y, 170);  // three lines of 20 centred on y = 150
  // The block spans y 180 down to 120 around the middle at 150, and each anchor is the centre of
  // its line: 170, 150, 130.
  EXPECT_FLOAT_EQ(g.calls[2].anchor.y, 130);

  text->text = "right";
  text->alignment = TextAlign::Right;
  text->verticalAlignment = VerticalAlign::Top;
  Screen::SetSize(1080, 1920);
  g.calls.clear();
  DrawUI(g);
  ASSERT_EQ(g.calls.size(), 1u);
  EXPECT_FLOAT_EQ(g.calls[0].size, 40);
  // At scale 2 the rectangle covers 200..400 pixels both ways. Right alignment anchors at its
  // right edge, and the top line, 40 high, is centred at 400 - 20 = 380.
  EXPECT_FLOAT_EQ(g.calls[0].anchor.x, 400);
  EXPECT_FLOAT_EQ(g.calls[0].anchor.y, 380);

  // Best fit shrinks until the text fits its rectangle.
  text->text = "abcdefghijklmnop";  // 16 characters: 160 units at 20
  text->bestFit = true;
  // Without wrapping the width alone has to be met by a smaller font.
  text->wrap = false;
  g.calls.clear();
  DrawUI(g);
  ASSERT_EQ(g.calls.size(), 1u);
  // The text is 16 * size / 2 = 8 * size wide, so 200 pixels allow a size of about 25. The lower
  // bound of 20 catches a fit that shrinks too far.
  EXPECT_LE(g.calls[0].size / 2 * 16, 200.5f);
  EXPECT_GT(g.calls[0].size, 20);
}

TEST(DrawUI, AButtonShowsItsStateOnTheDrawnColour) {
  uitest::UIScene ui;
  UIImage* image = Image("button.svg", ui.canvasObject, {0, 0, 100, 100});
  Button* button = image->sceneObject()->AddBehaviour<Button>();
  // The button is pressed and not released within the frame, so the pressed state still holds when
  // the scene is drawn.
  ui.Frame([](InputState& in) {
    in.MouseMove({50, 50});
    in.MouseButton(0, true);
  });
  RecordingGraphics g;
  DrawUI(g);
  ASSERT_EQ(g.calls.size(), 1u);
  EXPECT_EQ(g.calls[0].color, button->pressedColor);
}

}  // namespace
