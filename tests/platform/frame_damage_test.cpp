// Frames drawn only where they changed, over a canvas that keeps the last one: after any run of
// frames the canvas holds exactly what drawing the last frame whole leaves, pixel for pixel.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/frame_recorder.hpp"
#include "platform/sdl_graphics.hpp"
#include "tests/platform/recording_graphics.hpp"

namespace {

// Pixel tests draw a changing Scene twice on one software renderer: through a FrameRecorder that
// replays just the damaged areas onto a canvas keeping its old pixels, and whole onto a reference
// texture. Frame runs one such step and ExpectCanvasIsTheFrame compares the two textures. Board
// supplies the starting scene, which fixed sequences and a seeded random run then alter frame by
// frame. The FrameDamage tests at the end draw no pixels; they look at the damage rectangles and
// at the calls that reach a RecordingGraphics. Throughout, a frame is begun and fully recorded
// before its damage is asked for and replayed.
constexpr int kW = 160, kH = 120;

// The kind decides which fields count: flipX matters for sprites alone, degrees for sprites and
// text, and name is ignored by sliced panels and triangles.
struct Item {
  enum Kind { Sprite, Sliced, Text, Triangles } kind = Sprite;
  std::string name = "chip_red.svg";  // sprite file or text
  Rect dest{10, 10, 24, 24};          // for text, x and y are the anchor and height the size
  float degrees = 0;
  bool flipX = false;
  Color color = Color::White();
  TextAlign align = TextAlign::Left;
  // A hidden item keeps its index, so clip ranges and code that addresses items by number still
  // hit the same ones.
  bool shown = true;
};

// What a frame shows: a background, items in order, and a clip over the items first..last-1.
struct Scene {
  std::vector<Item> items;
  std::optional<Rect> clip;
  // Half-open range of item indices. Equal values clip nothing, because Draw then sets and removes
  // the clip before the same item.
  size_t clipFirst = 0, clipLast = 0;

  // Takes the Graphics interface so that the very same calls can go to the recorder and to the
  // reference device.
  void Draw(Graphics& g) const {
    g.Clear({0.1f, 0.2f, 0.3f, 1});
    g.DrawSprite("field_background.svg", {0, 0, float(kW), float(kH)}, 0, {0.5f, 0.5f}, Color::White());
    for (size_t i = 0; i < items.size(); ++i) {
      // Clip changes come before the shown test, so a hidden item at either end of the range still
      // opens or closes the clip.
      if (clip && i == clipFirst) g.SetClip(clip);
      if (clip && i == clipLast) g.SetClip(std::nullopt);
      const Item& it = items[i];
      if (!it.shown) continue;
      switch (it.kind) {
        case Item::Sprite:
          g.DrawSprite(it.name, it.dest, it.degrees, {0.5f, 0.5f}, it.color, it.flipX);
          break;
        case Item::Sliced:
          g.DrawSpriteSliced("panel.svg", it.dest, {12, 12, 12, 12}, 0.5f, it.color);
          break;
        case Item::Text:
          g.DrawText(it.name, FontFace::Display, it.dest.height, {it.dest.x, it.dest.y}, it.align, it.color,
                     it.degrees);
          break;
        case Item::Triangles: {
          // Two triangles whose corners follow dest but partly miss whole pixels: for {130, 20,
          // 12, 9} the fifth corner lies at x 140.8, y 21.
          const Rect& d = it.dest;
          g.DrawTriangles({{{d.x, d.y}, it.color},
                           {{d.x + d.width, d.y}, it.color},
                           {{d.x, d.y + d.height}, it.color},
                           {{d.x + d.width, d.y + d.height}, it.color},
                           {{d.x + d.width * 0.9f, d.y + 1}, it.color},
                           {{d.x + 2, d.y + d.height}, it.color}});
          break;
        }
      }
    }
    // The loop never reaches an index at or past the end, so a range running that far is closed
    // here. Otherwise the clip would still be set when the next frame starts with its clear.
    if (clip && clipLast >= items.size()) g.SetClip(std::nullopt);
  }
};

// One SDL software renderer on an offscreen surface with two target textures: the canvas, drawn
// through a recorder only where frames change, and the reference, drawn whole every frame by a
// device of its own, as frames were drawn before there was a canvas.
class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A software renderer draws into this surface in memory, so the test needs no window.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr);
    for (SDL_Texture** t : {&canvas_, &reference_}) {
      *t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, kW, kH);
      ASSERT_NE(*t, nullptr) << SDL_GetError();
    }
    const std::string sprites = std::string(M3_ASSET_DIR) + "/sprites";
    canvasGfx_ = std::make_unique<SdlGraphics>(renderer_, sprites);
    referenceGfx_ = std::make_unique<SdlGraphics>(renderer_, sprites);
    // The recorder is built on the canvas device and draws through it, so that device has to exist
    // first and outlive it.
    recorder_ = std::make_unique<FrameRecorder>(*canvasGfx_);
    recorder_->set_settleFrames(SdlGraphics::kSteadyFrames);
  }
  void TearDown() override {
    // Users go before what they use: the recorder before its device, the devices before the
    // renderer. The textures go before the renderer too, since SDL_DestroyRenderer frees its
    // textures itself. The null checks matter because TearDown also runs after an assertion in
    // SetUp has failed halfway.
    recorder_.reset();
    canvasGfx_.reset();
    referenceGfx_.reset();
    if (canvas_ != nullptr) SDL_DestroyTexture(canvas_);
    if (reference_ != nullptr) SDL_DestroyTexture(reference_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
  }

  // Draws a frame into both targets, as the window loop does; false when the canvas had nothing to
  // draw.
  bool Frame(const Scene& scene) {
    recorder_->Begin();
    scene.Draw(*recorder_);
    // The first frame has no earlier canvas to build on, so damage is not asked for and everything
    // is replayed.
    const std::vector<PixelRect> damage = first_ ? std::vector<PixelRect>{} : recorder_->Damage();
    if (!first_ && damage.empty()) return false;
    // Both devices share one renderer, so the render target alone decides which texture their
    // calls land in. It has to be switched before each of the two drawings.
    SDL_SetRenderTarget(renderer_, canvas_);
    if (first_) {
      recorder_->Replay();
    } else {
      recorder_->Replay(damage);
    }
    canvasGfx_->FrameDrawn();
    SDL_SetRenderTarget(renderer_, reference_);
    scene.Draw(*referenceGfx_);
    referenceGfx_->FrameDrawn();
    SDL_SetRenderTarget(renderer_, nullptr);
    first_ = false;
    return true;
  }

  // SDL_RenderReadPixels reads the current target, so the texture is bound for the read and
  // released afterwards. A row is 160 pixels of 4 bytes, a pitch of 640.
  std::vector<uint32_t> Pixels(SDL_Texture* t) {
    std::vector<uint32_t> px(size_t(kW) * kH);
    SDL_SetRenderTarget(renderer_, t);
    // An EXPECT, since the ASSERT macros return without a value and do not compile in a function
    // that returns one.
    EXPECT_EQ(SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), kW * 4), 0);
    SDL_SetRenderTarget(renderer_, nullptr);
    return px;
  }

  void ExpectCanvasIsTheFrame(const std::string& where) {
    const std::vector<uint32_t> got = Pixels(canvas_), want = Pixels(reference_);
    // Counts every differing pixel but remembers just the first. Its index gives the place in the
    // message: 500 would be x 20, y 3, as 500 = 3 * 160 + 20.
    size_t differ = 0, firstAt = 0;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != want[i] && differ++ == 0) firstAt = i;
    EXPECT_EQ(differ, 0u) << where << ": first at x " << firstAt % kW << ", y from the top " << firstAt / kW << std::hex
                          << ", canvas " << got[firstAt] << ", whole frame " << want[firstAt];
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* canvas_ = nullptr;
  SDL_Texture* reference_ = nullptr;
  std::unique_ptr<SdlGraphics> canvasGfx_, referenceGfx_;
  std::unique_ptr<FrameRecorder> recorder_;
  bool first_ = true;
};

// The sequences below address items by index, so the order here matters: chips are 0 to 11, the
// panel 12, the text 13 and the spark 14.
Scene Board() {
  Scene s;
  const char* chips[] = {"chip_red.svg", "chip_blue.svg", "chip_green.svg", "chip_yellow.svg"};
  for (int i = 0; i < 12; ++i) {
    Item chip;
    chip.name = chips[i % 4];
    // Four columns and three rows at a pitch of 30, leaving 4 pixels between chips. Chip 5, for
    // example, is in column 1 of row 1, at x 38, y 38.
    chip.dest = {8.f + float(i % 4) * 30, 8.f + float(i / 4) * 30, 26, 26};
    s.items.push_back(chip);
  }
  Item panel;
  panel.kind = Item::Sliced;
  panel.dest = {4, 96, 90, 20};
  s.items.push_back(panel);
  Item text;
  text.kind = Item::Text;
  text.name = "Moves 12";
  text.dest = {8, 106, 0, 14};
  s.items.push_back(text);
  Item spark;
  spark.kind = Item::Triangles;
  spark.dest = {130, 20, 12, 9};
  // With an alpha of 0.7, blending the spark twice over the same pixels gives another colour than
  // blending it once, so a repeated draw shows in the comparison.
  spark.color = {1, 0.8f, 0.2f, 0.7f};
  s.items.push_back(spark);
  return s;
}

struct Sequence {
  const char* what;
  // Changes add up, since each call gets the scene the call before left behind.
  std::function<void(Scene&, int frame)> change;  // turns the scene into the next frame's
};

// CanvasTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class CanvasSequence : public CanvasTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(CanvasSequence, LeavesTheCanvasEqualToTheLastFrameDrawnWhole) {
  Scene scene = Board();
  ASSERT_TRUE(Frame(scene));
  for (int frame = 1; frame <= 8; ++frame) {
    GetParam().change(scene, frame);
    // The result is not checked, because a step may leave the scene as it was.
    Frame(scene);
    ExpectCanvasIsTheFrame(std::string(GetParam().what) + ", frame " + std::to_string(frame));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CanvasSequence,
    ::testing::Values(
        Sequence{"a chip sliding by fractions of a pixel", [](Scene& s, int) { s.items[5].dest.x += 3.3f; }},
        Sequence{"a chip pulsing about its centre",
                 [](Scene& s, int f) {
                   // The scale cycles through 1, 1.06 and 1.12. Moving the corner back by half the
                   // growth keeps the centre at x 51, y 21: at 1.12 the chip starts at x 36.44 and
                   // is 29.12 wide, and 36.44 + 14.56 = 51.
                   const float k = 1 + 0.06f * float(f % 3);
                   s.items[2].dest = {38 - 13 * (k - 1), 8 - 13 * (k - 1), 26 * k, 26 * k};
                 }},
        Sequence{"chips appearing and disappearing", [](Scene& s, int f) { s.items[size_t(f % 12)].shown = f % 2; }},
        Sequence{"a chip added in the middle and taken away again",
                 [](Scene& s, int f) {
                   Item falling;
                   falling.name = "chip_purple.svg";
                   falling.dest = {60, 100.f - 9 * float(f), 26, 26};
                   // Inserted in frames 1, 4 and 8, moved in 2, 5 and 6, erased in 3 and 7. Each
                   // insert or erase shifts the calls of the items behind it by one place although
                   // those items look the same.
                   if (f % 4 == 3) {
                     s.items.erase(s.items.begin() + 6);
                   } else if (f % 4 == 0 || f == 1) {
                     s.items.insert(s.items.begin() + 6, falling);
                   } else {
                     s.items[6].dest = falling.dest;
                   }
                 }},
        Sequence{"a chip turning and mirrored",
                 [](Scene& s, int f) {
                   s.items[9].degrees = 37.f * float(f);
                   s.items[9].flipX = f % 3 == 0;
                 }},
        Sequence{"a sprite mirrored by a negative extent",
                 [](Scene& s, int f) {
                   // Both forms cover x 8 to 34: one starts at 34 and runs back by 26, the other
                   // starts at 8. The negative width has to count as a real area and not as an
                   // empty one.
                   s.items[4].dest = {f % 2 ? 34.f : 8.f, 38, f % 2 ? -26.f : 26.f, 26};
                 }},
        Sequence{"a counter counting down, centred and turned",
                 [](Scene& s, int f) {
                   // The text gets shorter on the way, from "Moves 10" in frame 1 to "Moves 8" in
                   // frame 2, so the pixels of the longer one must be cleared away. Centring
                   // starts in frame 4 and the turn in frame 7.
                   s.items[13].name = "Moves " + std::to_string(12 - f * 2);
                   s.items[13].align = f < 4 ? TextAlign::Left : TextAlign::Center;
                   s.items[13].dest.x = f < 4 ? 8 : 50;
                   s.items[13].degrees = f > 6 ? 15 : 0;
                 }},
        Sequence{"a fading chip", [](Scene& s, int f) { s.items[7].color.a = 1 - 0.125f * float(f); }},
        Sequence{"a clip moving over the chips",
                 [](Scene& s, int f) {
                   // The items stand still while the clip moves, so pixels change without any item
                   // changing. From frame 6 the range also takes in the panel and the text, and in
                   // frame 8 the clip is gone.
                   s.clip = Rect{4 + 3.5f * float(f), 4, 70, 60.5f - 2 * float(f)};
                   s.clipFirst = 2;
                   s.clipLast = f < 6 ? 9 : 14;
                   if (f == 8) s.clip.reset();
                 }},
        Sequence{"a spark moving and turning into two",
                 [](Scene& s, int f) {
                   s.items[14].dest.x -= 11;
                   s.items[14].dest.y += 5;
                   // The copy starts exactly on top of the spark, at x 86, y 40, so that place is
                   // blended twice in frame 4. Afterwards the copy stays there while item 14 moves
                   // on.
                   if (f == 4) s.items.push_back(s.items[14]);
                 }},
        Sequence{"a panel growing", [](Scene& s, int) { s.items[12].dest.width += 7; }},
        Sequence{"many changes at once", [](Scene& s, int f) {
                   // Up by 1.5 and back by 1 nets half a unit every two frames, so the whole scene
                   // keeps landing between pixels.
                   for (Item& it : s.items) it.dest.y += f % 2 ? 1.5f : -1.f;
                 }}));

TEST_F(CanvasTest, RandomRunsOfPartialChangesLeaveTheCanvasEqualToTheLastFrame) {
  // The fixed seed repeats the run with the same standard library. The distributions may give
  // other values in another one, as their algorithms are not prescribed.
  std::mt19937 random(20240611);
  auto uniform = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  Scene scene = Board();
  ASSERT_TRUE(Frame(scene));
  for (int frame = 1; frame <= 60; ++frame) {
    // pick(3) gives 0 to 2 and the loop includes zero, so a frame gets one to three changes.
    for (int changes = pick(3); changes >= 0; --changes) {
      Item& it = scene.items[size_t(pick(int(scene.items.size())))];
      switch (pick(7)) {
        case 0:
          // Items may hang over an edge or lie outside the canvas, so areas reaching past it are
          // covered too.
          it.dest.x = uniform(-10, float(kW));
          it.dest.y = uniform(-10, float(kH));
          break;
        case 1:
          it.degrees = uniform(-180, 180);
          break;
        case 2:
          it.shown = !it.shown;
          break;
        case 3:
          it.color.a = uniform(0, 1);
          break;
        case 4:
          if (it.kind == Item::Text) it.name = "Score " + std::to_string(pick(100000));
          if (it.kind == Item::Sprite) it.flipX = !it.flipX;
          break;
        case 5:
          // One time in three the clip is removed. The range may end past the last item, which
          // Draw handles after its loop.
          scene.clip = pick(3) == 0 ? std::nullopt : std::optional<Rect>(Rect{uniform(0, 80), uniform(0, 60), 70, 50});
          scene.clipFirst = size_t(pick(int(scene.items.size())));
          scene.clipLast = scene.clipFirst + size_t(pick(8));
          break;
        default:
          // Inserting below 24 items and erasing above 4 keeps the count between those two, so
          // pick never gets zero. Both invalidate the reference to the chosen item, which is not
          // used again after them.
          if (pick(2) == 0 && scene.items.size() < 24) {
            scene.items.insert(scene.items.begin() + pick(int(scene.items.size())), it);
          } else if (scene.items.size() > 4) {
            scene.items.erase(scene.items.begin() + pick(int(scene.items.size())));
          }
          break;
      }
    }
    Frame(scene);
    ExpectCanvasIsTheFrame("frame " + std::to_string(frame));
    // The canvas carries its pixels forward, so one wrong frame could make later ones fail as
    // well; the first is the one worth reading.
    if (HasFailure()) break;
  }
}

// Records a first frame and draws it whole: what later frames are compared with.
void DrawFirstFrame(FrameRecorder& r, const std::function<void(Graphics&)>& scene) {
  r.Begin();
  scene(r);
  r.Replay();
}

TEST(FrameDamage, ASmallSpriteMovingReplaysOnlyTheCallsUnderIt) {
  // 15 x 20 chips over a whole-screen background, one of which moves by two pixels.
  auto scene = [](Graphics& g, float moved) {
    g.Clear({0, 0, 0, 1});
    g.DrawSprite("field_background.svg", {0, 0, 540, 960}, 0, {0.5f, 0.5f}, Color::White());
    for (int i = 0; i < 300; ++i) {
      // Chip 127 is in column 7 of row 8, at x 256, y 372. Its neighbours in the row are 6 pixels
      // away, so a damage area with a small margin does not reach them.
      const float x = 4.f + float(i % 15) * 36, y = 4.f + float(i / 15) * 46 + (i == 127 ? moved : 0);
      g.DrawSprite("chip_red.svg", {x, y, 30, 30}, 0, {0.5f, 0.5f}, Color::White());
    }
    g.DrawText("Moves 12", FontFace::Display, 30, {270, 940}, TextAlign::Center, Color::White());
  };
  RecordingGraphics target(540, 960);
  FrameRecorder r(target);
  DrawFirstFrame(r, [&](Graphics& g) { scene(g, 0); });
  r.Begin();
  scene(r, 0);
  EXPECT_TRUE(r.Damage().empty()) << "an equal frame changes nothing";
  r.Begin();
  scene(r, 2);
  const std::vector<PixelRect> damage = r.Damage();
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_LE(damage[0].area(), 36L * 36) << "the chip's old and new place, a pixel or two round";
  // Drops the calls of the first whole replay, so that what follows counts the partial one alone.
  target.calls.clear();
  r.Replay(damage);
  EXPECT_EQ(target.Names(), (std::vector<std::string>{"field_background.svg", "chip_red.svg"}))
      << "the background under the chip and the chip itself";
  ASSERT_FALSE(target.calls.empty());
  EXPECT_LE(target.calls.size(), 6u) << "besides them only the clip and the clear's fill of the area";
}

// The hint's three chips (two in a row with a gap, the one to swap in above the gap) swell and turn
// together: their areas lie so close that they are drawn as one, and no chip is drawn again for each
// area its edge reaches.
TEST(FrameDamage, NeighbouringChangesAreDrawnOnce) {
  auto scene = [](Graphics& g, float swell) {
    g.Clear({0, 0, 0, 1});
    g.DrawSprite("field_background.svg", {0, 0, 540, 960}, 0, {0.5f, 0.5f}, Color::White());
    for (int i = 0; i < 300; ++i) {
      // Columns 7 and 9 of row 8, and column 8 of row 9.
      const bool hinted = i == 127 || i == 129 || i == 143;
      const float grow = hinted ? swell : 0;
      // Half the growth is taken off the corner so the centre stays put. At a swell of 4, chip 127
      // goes from x 254 and 34 wide to x 252 and 38 wide, closing the 2-pixel gap to its
      // neighbour.
      const float x = 2.f + float(i % 15) * 36 - grow / 2, y = 2.f + float(i / 15) * 36 - grow / 2;
      // The hinted chips have their own file in both frames, so they can be counted by name while
      // just their size and angle change.
      g.DrawSprite(hinted ? "chip_blue.svg" : "chip_red.svg", {x, y, 34 + grow, 34 + grow}, hinted ? swell : 0,
                   {0.5f, 0.5f}, Color::White());
    }
  };
  RecordingGraphics target(540, 960);
  FrameRecorder r(target);
  DrawFirstFrame(r, [&](Graphics& g) { scene(g, 0); });
  r.Begin();
  scene(r, 4);
  const std::vector<PixelRect> damage = r.Damage();
  ASSERT_FALSE(damage.empty());
  target.calls.clear();
  r.Replay(damage);
  const std::vector<std::string> names = target.Names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "chip_blue.svg"), 3) << "each swelling chip once";
  // The background lies under every area, so it is replayed once for each.
  EXPECT_EQ(std::count(names.begin(), names.end(), "field_background.svg"), long(damage.size()));
}

TEST(FrameDamage, WholeScreenWhenOnlyAWholeReplayCanDrawTheFrame) {
  const PixelRect screen{0, 0, 200, 100};
  struct Case {
    const char* what;
    std::function<void(Graphics&)> draw;
  } cases[] = {
      {"no clear first: the previous pixels show through",
       [](Graphics& g) {
         g.DrawSprite("chip_red.svg", {10, 10, 20, 20}, 0, {0.5f, 0.5f}, Color::White());
       }},
      {"a translucent clear",
       [](Graphics& g) {
         g.Clear({0, 0, 0, 0.5f});
       }},
      {"a clear in the middle that changed colour",
       [](Graphics& g) {
         g.Clear({0, 0, 0, 1});
         g.Clear({0, 1, 0, 1});
       }},
  };
  for (const Case& c : cases) {
    RecordingGraphics target(200, 100);
    FrameRecorder r(target);
    r.Begin();
    // The frame before has two clears, so the last case repeats the first of them and differs in
    // the second alone.
    r.Clear({0, 0, 0, 1});
    r.Clear({1, 0, 0, 1});
    r.Replay();
    r.Begin();
    c.draw(r);
    EXPECT_EQ(r.Damage(), std::vector<PixelRect>{screen}) << c.what;
  }
}

}  // namespace
