// The SDL drawing device, checked by the pixels it leaves in an offscreen software target.
#include "platform/sdl_graphics.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/log.hpp"

namespace {

namespace fs = std::filesystem;

struct Rgba {
  int r, g, b, a;
};

// Top-left red, top-right green, bottom half blue: every turn and mirror shows.
const char* kQuadrants =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32' viewBox='0 0 32 32'>"
    "<rect x='0' y='0' width='16' height='16' fill='#ff0000'/>"
    "<rect x='16' y='0' width='16' height='16' fill='#00ff00'/>"
    "<rect x='0' y='16' width='32' height='16' fill='#0000ff'/></svg>";
const char* kWhite =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='32'>"
    "<rect width='32' height='32' fill='#ffffff'/></svg>";
// A 30 x 30 panel with a red border of 10 around a white middle.
const char* kFrame =
    "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='30'>"
    "<rect width='30' height='30' fill='#ff0000'/>"
    "<rect x='10' y='10' width='10' height='10' fill='#ffffff'/></svg>";

class OffscreenTarget : public ::testing::Test {
 protected:
  static constexpr int kSize = 64;

  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("m3_gfx_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    Write("quadrants.svg", kQuadrants);
    Write("white.svg", kWhite);
    Write("frame.svg", kFrame);
    Write("broken.svg", "this is not a picture");
    SDL_Surface* green = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(green, nullptr, SDL_MapRGBA(green->format, 0, 255, 0, 255));
    IMG_SavePNG(green, (dir_ / "green.png").string().c_str());
    SDL_FreeSurface(green);
    MakeTarget(kSize, SdlGraphics::Limits{});
  }

  void MakeTarget(int size, SdlGraphics::Limits limits) {
    gfx_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    size_ = size;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr);
    gfx_ = std::make_unique<SdlGraphics>(renderer_, dir_, fs::path{}, limits);
    gfx_->Clear({0, 0, 0, 1});
  }

  void TearDown() override {
    gfx_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

  // The pixel at x and y in our own space (y up from the bottom row).
  Rgba At(int x, int yUp) {
    std::vector<uint8_t> px(size_t(size_) * size_ * 4);
    EXPECT_EQ(SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), size_ * 4), 0);
    size_t i = (size_t(size_ - 1 - yUp) * size_ + size_t(x)) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
  }
  // Every pixel, rows top-down as the image has them.
  std::vector<Rgba> Image() {
    std::vector<uint8_t> px(size_t(size_) * size_ * 4);
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), size_ * 4);
    std::vector<Rgba> out;
    for (size_t i = 0; i < px.size(); i += 4) out.push_back({px[i], px[i + 1], px[i + 2], px[i + 3]});
    return out;
  }

  fs::path dir_;
  int size_ = 0;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlGraphics> gfx_;
};

void ExpectColor(Rgba got, Rgba want, int tolerance, const std::string& where) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

const Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255},
    kWhiteRgba{255, 255, 255, 255}, kMagenta{255, 0, 255, 255};

TEST_F(OffscreenTarget, TriangleAtTheBottomLeftOfOurSpaceIsAtTheBottomOfTheImage) {
  gfx_->DrawTriangles({{{0, 0}, {1, 0, 0, 1}}, {{32, 0}, {1, 0, 0, 1}}, {{0, 32}, {1, 0, 0, 1}}});
  std::vector<Rgba> img = Image();
  ExpectColor(img[size_t(kSize - 3) * kSize + 3], kRed, 2, "bottom-left of the image");
  ExpectColor(img[size_t(2) * kSize + 3], kBlack, 2, "top-left of the image");
  ExpectColor(img[size_t(kSize - 3) * kSize + kSize - 3], kBlack, 2, "bottom-right of the image");
}

TEST_F(OffscreenTarget, LaterDrawsCoverEarlierAndAlphaBlends) {
  gfx_->DrawSprite("white.svg", {0, 0, 64, 64}, 0, {0.5f, 0.5f}, Color::White());
  gfx_->DrawTriangles({{{0, 0}, {1, 0, 0, 1}}, {{64, 0}, {1, 0, 0, 1}}, {{0, 64}, {1, 0, 0, 1}}});
  gfx_->DrawTriangles({{{64, 64}, {0, 0, 1, 0.5f}}, {{0, 64}, {0, 0, 1, 0.5f}}, {{64, 0}, {0, 0, 1, 0.5f}}});
  ExpectColor(At(4, 4), kRed, 2, "opaque red over white");
  ExpectColor(At(60, 60), {128, 128, 255, 255}, 6, "half blue over white");
}

struct Orientation {
  const char* name;
  float degrees;
  bool flipX, flipY;
  Rgba topLeft, topRight, bottomLeft, bottomRight;
};

TEST_F(OffscreenTarget, SpritesKeepTheirOrientationUnderTurnsAndMirrors) {
  const Orientation cases[] = {
      {"upright", 0, false, false, kRed, kGreen, kBlue, kBlue},
      {"mirrored in x", 0, true, false, kGreen, kRed, kBlue, kBlue},
      {"mirrored in y", 0, false, true, kBlue, kBlue, kRed, kGreen},
      {"half turn", 180, false, false, kBlue, kBlue, kGreen, kRed},
      // Anticlockwise: the top edge goes to the left.
      {"quarter turn", 90, false, false, kGreen, kBlue, kRed, kBlue},
  };
  for (const Orientation& c : cases) {
    gfx_->Clear({0, 0, 0, 1});
    gfx_->DrawSprite("quadrants.svg", {16, 16, 32, 32}, c.degrees, {0.5f, 0.5f}, Color::White(), c.flipX, c.flipY);
    std::string name = c.name;
    ExpectColor(At(24, 40), c.topLeft, 40, name + ": top-left");
    ExpectColor(At(40, 40), c.topRight, 40, name + ": top-right");
    ExpectColor(At(24, 24), c.bottomLeft, 40, name + ": bottom-left");
    ExpectColor(At(40, 24), c.bottomRight, 40, name + ": bottom-right");
    ExpectColor(At(8, 8), kBlack, 2, name + ": outside");
  }
  // Turning about the bottom-left corner instead of the middle swings the sprite left of it.
  gfx_->Clear({0, 0, 0, 1});
  gfx_->DrawSprite("quadrants.svg", {32, 16, 16, 16}, 90, {0, 0}, Color::White());
  EXPECT_GT(At(24, 20).b + At(24, 20).r + At(24, 20).g, 200) << "left of the pivot";
  ExpectColor(At(40, 24), kBlack, 2, "where it was before the turn");
}

TEST_F(OffscreenTarget, TintMultipliesTheSpriteColourAndAlpha) {
  gfx_->DrawSprite("white.svg", {0, 0, 32, 64}, 0, {0.5f, 0.5f}, {1, 0.5f, 0, 1});
  gfx_->DrawSprite("white.svg", {32, 0, 32, 32}, 0, {0.5f, 0.5f}, {1, 1, 1, 0.5f});
  gfx_->DrawSprite("green.png", {32, 32, 32, 32}, 0, {0.5f, 0.5f}, {1, 1, 1, 1});
  ExpectColor(At(16, 32), {255, 128, 0, 255}, 3, "orange tint");
  ExpectColor(At(48, 16), {128, 128, 128, 255}, 3, "half transparent white over black");
  ExpectColor(At(48, 48), kGreen, 2, "a PNG sprite");
}

TEST_F(OffscreenTarget, NineSliceKeepsTheBorderWidth) {
  // Stretched plainly, the 10-pixel border of a 30-pixel panel would be 21 pixels wide at 64.
  gfx_->DrawSpriteSliced("frame.svg", {0, 12, 64, 40}, {10, 10, 10, 10}, 1, Color::White());
  ExpectColor(At(5, 32), kRed, 40, "left border");
  ExpectColor(At(13, 32), kWhiteRgba, 40, "just inside the left border");
  ExpectColor(At(50, 32), kWhiteRgba, 40, "just inside the right border");
  ExpectColor(At(58, 32), kRed, 40, "right border");
  ExpectColor(At(32, 16), kRed, 40, "bottom border");
  ExpectColor(At(32, 23), kWhiteRgba, 40, "just above the bottom border");
  ExpectColor(At(32, 4), kBlack, 2, "below the panel");
  // A border scale doubles the border on screen.
  gfx_->Clear({0, 0, 0, 1});
  gfx_->DrawSpriteSliced("frame.svg", {0, 0, 64, 64}, {10, 10, 10, 10}, 2, Color::White());
  ExpectColor(At(17, 32), kRed, 40, "doubled left border");
  ExpectColor(At(23, 32), kWhiteRgba, 40, "inside the doubled border");
}

TEST_F(OffscreenTarget, NineSliceLeavesNoSeamsAtFractionalScales) {
  // An opaque white panel on black: any pixel well inside it that is not white is a seam between slices.
  struct Case {
    Rect dest;
    float borderScale;
  } cases[] = {
      {{3.3f, 5.6f, 50.7f, 41.45f}, 1.37f},
      {{0.5f, 0.5f, 63, 63}, 0.36f},
      {{7.25f, 2.75f, 40.5f, 57.3f}, 2.21f},
      {{1.1f, 9.9f, 61.3f, 30.2f}, 0.83f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.dest.x << "," << c.dest.y << " size " << c.dest.width << "x"
                                    << c.dest.height << " border scale " << c.borderScale);
    gfx_->Clear({0, 0, 0, 1});
    gfx_->DrawSpriteSliced("white.svg", c.dest, {10, 10, 10, 10}, c.borderScale, Color::White());
    int seams = 0;
    for (int y = int(std::ceil(c.dest.y)) + 1; y < int(c.dest.y + c.dest.height) - 1; ++y)
      for (int x = int(std::ceil(c.dest.x)) + 1; x < int(c.dest.x + c.dest.width) - 1; ++x)
        seams += At(x, y).r < 250 ? 1 : 0;
    EXPECT_EQ(seams, 0);
  }
}

TEST_F(OffscreenTarget, TextDrawsAboutItsMeasuredWidthAroundTheAnchor) {
  MakeTarget(128, SdlGraphics::Limits{});
  float measured = gfx_->MeasureText("Hello", FontFace::Text, 24);
  if (measured <= 0 || !fs::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) GTEST_SKIP() << "no font";
  EXPECT_GT(measured, 30);
  EXPECT_GT(gfx_->MeasureText("Hello Hello", FontFace::Text, 24), 2 * measured);
  // Widths are kept once measured: each run, face and size keeps its own.
  EXPECT_EQ(gfx_->MeasureText("Hello", FontFace::Text, 24), measured);
  EXPECT_GT(gfx_->MeasureText("Hello", FontFace::Text, 48), 1.8f * measured);
  EXPECT_NE(gfx_->MeasureText("Hello", FontFace::Display, 24), measured);
  gfx_->DrawText("Hello", FontFace::Text, 24, {64, 80}, TextAlign::Center, {1, 0, 0, 1});
  std::vector<Rgba> img = Image();
  int minX = 128, maxX = -1, minRow = 128, maxRow = -1;
  for (int row = 0; row < 128; ++row) {
    for (int x = 0; x < 128; ++x) {
      const Rgba& p = img[size_t(row) * 128 + size_t(x)];
      if (p.r < 60) continue;
      EXPECT_LT(p.g, 20) << "text is tinted red";
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minRow = std::min(minRow, row), maxRow = std::max(maxRow, row);
    }
  }
  ASSERT_GE(maxX, 0) << "nothing was drawn";
  float inked = float(maxX - minX + 1);
  EXPECT_GT(inked, 0.75f * measured);
  EXPECT_LE(inked, measured + 1);
  EXPECT_NEAR((minX + maxX) / 2.0, 64, 3);
  // Anchor y 80 is row 47 from the top; the glyphs sit around it.
  EXPECT_NEAR((minRow + maxRow) / 2.0, 128 - 80, 6);

  gfx_->Clear({0, 0, 0, 1});
  gfx_->DrawText("Hello", FontFace::Display, 24, {4, 20}, TextAlign::Left, Color::White());
  EXPECT_EQ(At(100, 20).r, 0) << "left aligned text starts at the anchor";
}

TEST_F(OffscreenTarget, MissingOrBrokenSpriteWarnsOnceAndDrawsMagenta) {
  Log::Capture log;
  for (int i = 0; i < 3; ++i) {
    gfx_->DrawSprite("nope.svg", {0, 0, 32, 32}, 0, {0.5f, 0.5f}, Color::White());
    gfx_->DrawSprite("broken.svg", {32, 0, 32, 32}, 30, {0.5f, 0.5f}, Color::White());
    gfx_->DrawSpriteSliced("nope.svg", {0, 32, 32, 32}, {4, 4, 4, 4}, 1, Color::White());
  }
  ExpectColor(At(16, 16), kMagenta, 2, "missing file");
  ExpectColor(At(48, 16), kMagenta, 2, "broken file");
  ExpectColor(At(16, 48), kMagenta, 2, "missing sliced");
  int nope = 0, broken = 0;
  for (const auto& line : log.lines()) {
    nope += line.text.find("nope.svg") != std::string::npos;
    broken += line.text.find("broken.svg") != std::string::npos;
  }
  EXPECT_EQ(nope, 1);
  EXPECT_EQ(broken, 1);
  EXPECT_EQ(gfx_->SpriteSize("nope.svg").x, 0);
}

TEST_F(OffscreenTarget, ShippedSpriteDrawsWithoutPlaceholder) {
  Log::Capture log;
  gfx_ = std::make_unique<SdlGraphics>(renderer_, fs::path(M3_ASSET_DIR) / "sprites");
  gfx_->DrawSprite("chip_red.svg", {0, 0, 64, 64}, 0, {0.5f, 0.5f}, Color::White());
  int inked = 0;
  for (const Rgba& p : Image()) inked += (p.r + p.g + p.b) > 30;
  EXPECT_GT(inked, 64 * 64 / 4);
  EXPECT_TRUE(log.lines().empty());
}

// The intrinsic size is read from the file's header where it can be; it must be what the decoder
// itself makes of the file, for every shipped sprite and for headers it cannot read.
TEST_F(OffscreenTarget, IntrinsicSizesAgreeWithTheDecoder) {
  Write("inches.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='1in' height='0.5in'><rect width='9' height='9'/></svg>");
  Write("fraction.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' width='20.6' height='10.2'><rect width='9' height='9'/></svg>");
  Write("viewbox.svg",
        "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 20'><rect width='9' height='9'/></svg>");
  auto decoded = [](const fs::path& file) {
    SDL_Surface* s = IMG_Load(file.string().c_str());
    Vec2 size = s ? Vec2{float(s->w), float(s->h)} : Vec2{};
    SDL_FreeSurface(s);
    return size;
  };
  for (const char* name : {"inches.svg", "fraction.svg", "viewbox.svg", "quadrants.svg"})
    EXPECT_EQ(gfx_->SpriteSize(name), decoded(dir_ / name)) << name;
  const fs::path shipped = fs::path(M3_ASSET_DIR) / "sprites";
  SdlGraphics assets(renderer_, shipped);
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(shipped)) {
    if (entry.path().extension() != ".svg") continue;
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(assets.SpriteSize(name), decoded(entry.path())) << name;
    ++checked;
  }
  EXPECT_GT(checked, 50);
}

// Four bands, red, green, blue and white from the top, and a black stripe on the left: the same
// picture with a view box (which may be cut to what shows) and without (always drawn whole).
std::string Bands(bool viewBox) {
  return std::string("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'") +
         (viewBox ? " viewBox='0 0 40 40'>" : ">") +
         "<rect y='0' width='40' height='10' fill='#ff0000'/><rect y='10' width='40' height='10' fill='#00ff00'/>"
         "<rect y='20' width='40' height='10' fill='#0000ff'/><rect y='30' width='40' height='10' fill='#ffffff'/>"
         "<rect x='0' y='0' width='6' height='40' fill='#000000'/></svg>";
}

// A picture stretched far past the screen is rasterised only where it shows, and looks as it does
// drawn whole: stretched unevenly, shifted by fractions of a pixel, reaching past every side.
TEST_F(OffscreenTarget, APictureMostlyOffScreenLooksAsWhenDrawnWhole) {
  Write("bands.svg", Bands(true));
  Write("bands_whole.svg", Bands(false));
  for (Rect dest : {Rect{-10.5f, -130.25f, 90, 260}, Rect{-100, -20, 300, 90}, Rect{-64, -64, 192, 192}}) {
    MakeTarget(kSize, SdlGraphics::Limits{});
    gfx_->DrawSprite("bands_whole.svg", dest, 0, {0.5f, 0.5f}, Color::White());
    const std::vector<Rgba> whole = Image();
    const size_t wholeTextures = gfx_->spriteTextureCount();
    MakeTarget(kSize, SdlGraphics::Limits{});
    gfx_->DrawSprite("bands.svg", dest, 0, {0.5f, 0.5f}, Color::White());
    const std::vector<Rgba> cut = Image();
    EXPECT_EQ(gfx_->spriteTextureCount(), wholeTextures);
    int differ = 0;
    for (size_t i = 0; i < cut.size(); ++i) {
      const int d =
          std::max({std::abs(cut[i].r - whole[i].r), std::abs(cut[i].g - whole[i].g), std::abs(cut[i].b - whole[i].b)});
      differ += d > 40;
    }
    // Only the edges between bands may round to the neighbouring row.
    EXPECT_LT(differ, kSize * 4) << dest.x << "," << dest.y << " " << dest.width << "x" << dest.height;
  }
}

// A picture that keeps moving would need a new cut every frame; after a few it is drawn whole.
TEST_F(OffscreenTarget, AMovingPictureStopsBeingCut) {
  Write("bands.svg", Bands(true));
  for (int i = 0; i < 40; ++i)
    gfx_->DrawSprite("bands.svg", {-64.f - float(i), -64, 192, 192}, 0, {0.5f, 0.5f}, Color::White());
  EXPECT_LE(gfx_->spriteTextureCount(), 12u);
}

// A screen-sized picture scrolling past the edge (the map's tiles) keeps its one whole raster.
TEST_F(OffscreenTarget, AScreenSizedPictureScrollingPastTheEdgeIsNeverCut) {
  Write("bands.svg", Bands(true));
  for (int i = 0; i < 10; ++i)
    gfx_->DrawSprite("bands.svg", {0, -40.f - float(i), 64, 64}, 0, {0.5f, 0.5f}, Color::White());
  EXPECT_EQ(gfx_->spriteTextureCount(), 1u);
}

TEST(SdlGraphicsBucket, SmallChangesShareOneRasterSize) {
  for (int n : {1, 7, 33, 64, 100, 257, 999, 2000}) {
    int b = SdlGraphics::SizeBucket(float(n));
    EXPECT_GE(b, n);
    EXPECT_LE(b, n + n / 8 + 4) << n;
  }
  EXPECT_EQ(SdlGraphics::SizeBucket(100.f), SdlGraphics::SizeBucket(103.5f));
  EXPECT_EQ(SdlGraphics::SizeBucket(64.f), 64);
}

TEST_F(OffscreenTarget, CachesReuseTexturesAndStayWithinTheirBounds) {
  for (int i = 0; i < 10; ++i) {
    gfx_->DrawSprite("white.svg", {0, 0, 100.f + float(i % 2) * 3, 100}, 0, {0.5f, 0.5f}, Color::White());
    gfx_->DrawText("Score", FontFace::Text, 16, {32, 32}, TextAlign::Center,
                   Color::Lerp({1, 0, 0, 1}, {0, 0, 1, 1}, float(i) / 9));
  }
  EXPECT_EQ(gfx_->spriteTextureCount(), 1u);
  EXPECT_LE(gfx_->textTextureCount(), 1u);

  MakeTarget(64, SdlGraphics::Limits{3, 2, 1});
  for (int size = 8; size <= 64; size += 8) {
    gfx_->DrawSprite("quadrants.svg", {0, 0, float(size), float(size)}, 0, {0.5f, 0.5f}, Color::White());
    gfx_->DrawText("label " + std::to_string(size), FontFace::Text, float(size) / 2, {0, 0}, TextAlign::Left,
                   Color::White());
  }
  EXPECT_LE(gfx_->spriteTextureCount(), 3u);
  EXPECT_LE(gfx_->textTextureCount(), 2u);
  // An evicted size comes back correctly.
  gfx_->Clear({0, 0, 0, 1});
  gfx_->DrawSprite("quadrants.svg", {16, 16, 32, 32}, 0, {0.5f, 0.5f}, Color::White());
  ExpectColor(At(24, 40), kRed, 40, "re-rasterised");
  ExpectColor(At(32, 24), kBlue, 40, "re-rasterised");
}

struct SteadyCase {
  const char* what;
  std::vector<std::vector<float>> framesOfEdges;  // the edges drawn in each frame
  size_t textures;                                // sprite textures afterwards
};

// A size drawn in two frames, then in none for `gap` frames, then once more.
std::vector<std::vector<float>> WithGap(uint64_t gap) {
  std::vector<std::vector<float>> frames{{37.6f}, {37.6f}};
  frames.resize(frames.size() + gap);
  frames.push_back({37.6f});
  return frames;
}

class SteadySizes : public OffscreenTarget, public ::testing::WithParamInterface<SteadyCase> {};

TEST_P(SteadySizes, GetARasterOfTheirOwnOnlyOnceTheyHold) {
  for (const std::vector<float>& frame : GetParam().framesOfEdges) {
    for (float edge : frame) gfx_->DrawSprite("quadrants.svg", {0, 0, edge, edge}, 0, {0.5f, 0.5f}, Color::White());
    gfx_->FrameDrawn();
  }
  EXPECT_EQ(gfx_->spriteTextureCount(), GetParam().textures) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SteadySizes,
    ::testing::Values(SteadyCase{"one frame short of steady",
                                 std::vector<std::vector<float>>(SdlGraphics::kSteadyFrames - 1, {37.6f}), 1},
                      SteadyCase{"steady", std::vector<std::vector<float>>(SdlGraphics::kSteadyFrames, {37.6f}), 2},
                      SteadyCase{"steady for long", std::vector<std::vector<float>>(20, {37.6f}), 2},
                      SteadyCase{"many pieces of one size in a single frame", {std::vector<float>(10, 37.6f)}, 1},
                      SteadyCase{"a size a pulse keeps coming back to", {{37.6f}, {}, {}, {37.6f}, {}, {37.6f}}, 2},
                      SteadyCase{"forgotten when it does not come back in time", WithGap(SdlGraphics::kForgetFrames), 1},
                      SteadyCase{"kept while it comes back in time", WithGap(SdlGraphics::kForgetFrames - 1), 2},
                      SteadyCase{"a wobble within a pixel stays steady", {{37.6f}, {37.9f}, {38.2f}}, 2},
                      SteadyCase{"shrinking a pixel a frame", {{40}, {39}, {38}, {37}, {36}, {35}, {34}, {33}}, 2}));

// Once steady, a sprite covers whole pixels at its rounded place and size instead of a stretched copy.
TEST_F(OffscreenTarget, ASteadySpriteIsDrawnTexelForPixelOnWholePixels) {
  const Rect dest{10.3f, 12.6f, 37.6f, 37.6f};
  for (int i = 0; i < SdlGraphics::kSteadyFrames; ++i) {
    gfx_->Clear({0, 0, 0, 1});
    gfx_->DrawSprite("quadrants.svg", dest, 0, {0.5f, 0.5f}, Color::White());
    gfx_->FrameDrawn();
  }
  ASSERT_EQ(gfx_->spriteTextureCount(), 2u);
  // 38 x 38 pixels from (10, 12): red top-left, green top-right, blue below.
  struct Probe {
    int x, y;
    Rgba want;
    const char* where;
  };
  for (const Probe& p : {Probe{9, 45, kBlack, "left of it"}, Probe{10, 45, kRed, "its first column"},
                         Probe{47, 45, kGreen, "its last column"}, Probe{48, 45, kBlack, "right of it"},
                         Probe{30, 12, kBlue, "its bottom row"}, Probe{30, 11, kBlack, "below it"},
                         Probe{30, 49, kGreen, "its top row"}, Probe{30, 50, kBlack, "above it"}})
    ExpectColor(At(p.x, p.y), p.want, 8, p.where);
}

// A background drawn at its own size is not kept at its bucket as well.
TEST_F(OffscreenTarget, ABigSteadyPictureKeepsOneRaster) {
  MakeTarget(512, SdlGraphics::Limits{});
  Write("bands.svg", Bands(true));
  for (int i = 0; i < SdlGraphics::kSteadyFrames; ++i) {
    gfx_->DrawSprite("bands.svg", {0, 0, 301, 301}, 0, {0.5f, 0.5f}, Color::White());
    gfx_->FrameDrawn();
  }
  EXPECT_EQ(gfx_->spriteTextureCount(), 1u);
  ExpectColor(At(300, 300), kRed, 8, "its top right corner");
  ExpectColor(At(3, 150), kBlack, 8, "its left stripe");
}

// Pixels that differ between two images of the same target.
int Differing(const std::vector<Rgba>& a, const std::vector<Rgba>& b) {
  int n = 0;
  for (size_t i = 0; i < a.size(); ++i)
    n += a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a;
  return n + int(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
}

// One frame's calls of every kind that rasterises: stretched and cut pictures, a size held long
// enough to get its own raster, a sliced panel, text and triangles.
void DrawMixedFrame(SdlGraphics& g) {
  g.Clear({0.1f, 0.1f, 0.1f, 1});
  g.DrawSprite("bands.svg", {-100, -20, 300, 90}, 0, {0.5f, 0.5f}, Color::White());
  g.DrawSprite("quadrants.svg", {4.3f, 30.6f, 21.6f, 21.6f}, 0, {0.5f, 0.5f}, Color::White());
  g.DrawSprite("quadrants.svg", {30, 30, 20, 20}, 30, {0.5f, 0.5f}, {1, 1, 1, 0.7f}, true);
  g.DrawSpriteSliced("frame.svg", {36, 2, 26, 20}, {10, 10, 10, 10}, 0.5f, Color::White());
  g.DrawText("Go", FontFace::Display, 12, {20, 10}, TextAlign::Center, Color::White());
  g.DrawTriangles({{{0, 0}, {1, 0, 0, 0.5f}}, {{20, 0}, {1, 0, 0, 0.5f}}, {{0, 20}, {1, 0, 0, 0.5f}}});
}

// Frames made ahead on worker threads are the frames drawn without it, pixel for pixel, in every
// frame of a run in which a size turns steady; the pass ahead draws nothing and leaves the frame
// nothing to rasterise.
TEST_F(OffscreenTarget, RasterisingAheadDrawsTheSameFrames) {
  Write("bands.svg", Bands(true));
  std::vector<std::vector<Rgba>> plain;
  for (int frame = 0; frame < SdlGraphics::kSteadyFrames + 1; ++frame) {
    DrawMixedFrame(*gfx_);
    gfx_->FrameDrawn();
    plain.push_back(Image());
  }
  const size_t plainTextures = gfx_->spriteTextureCount();
  MakeTarget(kSize, SdlGraphics::Limits{});
  for (int frame = 0; frame < SdlGraphics::kSteadyFrames + 1; ++frame) {
    const std::vector<Rgba> before = Image();
    gfx_->RasteriseAhead([this] { DrawMixedFrame(*gfx_); });
    EXPECT_EQ(Differing(Image(), before), 0) << "the pass ahead drew, frame " << frame;
    const size_t made = gfx_->spriteTextureCount();
    DrawMixedFrame(*gfx_);
    EXPECT_EQ(gfx_->spriteTextureCount(), made) << "the frame still rasterised, frame " << frame;
    gfx_->FrameDrawn();
    EXPECT_EQ(Differing(Image(), plain[size_t(frame)]), 0) << "frame " << frame;
  }
  EXPECT_EQ(gfx_->spriteTextureCount(), plainTextures);
}

// What is drawn does not depend on what the caches kept: a picture drawn at its own size, a cut of
// a big picture and a bucket come back the same after being evicted, frame after frame.
TEST_F(OffscreenTarget, EvictedRastersComeBackTheSame) {
  Write("bands.svg", Bands(true));
  auto frames = [this](SdlGraphics::Limits limits) {
    MakeTarget(kSize, limits);
    std::vector<std::vector<Rgba>> images;
    for (int frame = 0; frame < 12; ++frame) {
      gfx_->Clear({0, 0, 0, 1});
      // Two places for the big picture, back and forth: two cuts, never more.
      gfx_->DrawSprite("bands.svg", {-100.f - float(frame % 2) * 7, -20, 300, 90}, 0, {0.5f, 0.5f}, Color::White());
      gfx_->DrawSprite("quadrants.svg", {10.3f, 12.6f, 37.6f, 37.6f}, 0, {0.5f, 0.5f}, Color::White());
      gfx_->DrawSprite("white.svg", {50, 50, 9.5f + float(frame % 3), 9.5f}, 0, {0.5f, 0.5f}, {0, 1, 0, 1});
      gfx_->FrameDrawn();
      images.push_back(Image());
    }
    return images;
  };
  const std::vector<std::vector<Rgba>> kept = frames(SdlGraphics::Limits{});
  // One texture at a time: every draw evicts the one before.
  const std::vector<std::vector<Rgba>> evicted = frames(SdlGraphics::Limits{1, 8, 2});
  for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(Differing(evicted[i], kept[i]), 0) << "frame " << i;
}

// The byte bound evicts the least recently used rasters but never those of the frame being drawn,
// which would otherwise be rasterised again every time it is drawn.
TEST_F(OffscreenTarget, TheByteBoundSparesTheFrameBeingDrawn) {
  Write("bands.svg", Bands(true));
  SdlGraphics::Limits limits;
  limits.spriteBytes = 40 * 40 * 4 * 2;  // two 40 x 40 rasters
  MakeTarget(kSize, limits);
  auto frame = [this](std::initializer_list<const char*> sprites) {
    float x = 0;
    for (const char* sprite : sprites) {
      gfx_->DrawSprite(sprite, {x, 0, 40, 40}, 0, {0.5f, 0.5f}, Color::White());
      x += 8;
    }
    gfx_->FrameDrawn();
  };
  frame({"quadrants.svg", "white.svg", "frame.svg"});
  EXPECT_EQ(gfx_->spriteTextureCount(), 3u);
  EXPECT_GT(gfx_->spriteTextureBytes(), limits.spriteBytes);
  // A new raster in the next frame makes room by the oldest: the other two go.
  frame({"bands.svg", "frame.svg"});
  EXPECT_EQ(gfx_->spriteTextureBytes(), limits.spriteBytes);
  EXPECT_EQ(gfx_->spriteTextureCount(), 2u);
  ExpectColor(At(27, 20), kWhiteRgba, 8, "the middle of the panel drawn last");
}

// Drawn straight onto the target, a big picture's visible part looks exactly as drawn through a
// texture, over what is already there, tinted, half transparent and within a clip, and leaves no
// texture behind.
TEST_F(OffscreenTarget, BigCutsDrawnStraightOntoTheTargetLookTheSame) {
  Write("bands.svg", Bands(true));
  auto draw = [this](bool straight) {
    MakeTarget(kSize, SdlGraphics::Limits{});
    if (straight) gfx_->DrawBigCutsInto(surface_);
    gfx_->DrawSprite("quadrants.svg", {0, 0, 64, 64}, 0, {0.5f, 0.5f}, Color::White());
    gfx_->SetClip(Rect{5, 7, 50, 40});
    gfx_->DrawSprite("bands.svg", {-100, -20, 300, 90}, 0, {0.5f, 0.5f}, {1, 0.5f, 1, 0.6f});
    gfx_->SetClip(std::nullopt);
    gfx_->DrawSprite("white.svg", {20, 20, 8, 8}, 0, {0.5f, 0.5f}, {0, 0, 1, 1});
    return Image();
  };
  const std::vector<Rgba> textured = draw(false);
  const std::vector<Rgba> straight = draw(true);
  EXPECT_EQ(Differing(straight, textured), 0);
  EXPECT_EQ(gfx_->spriteTextureCount(), 2u) << "only the small sprites are kept";
  ExpectColor(At(24, 24), kBlue, 8, "drawn after it, on top");
}

// A big picture's exact raster is made in the background once its size holds; until it is there the
// frames show the picture from its bucket, as before, and then exactly as drawn without it.
TEST_F(OffscreenTarget, ABigPictureGetsItsExactRasterInTheBackground) {
  MakeTarget(512, SdlGraphics::Limits{});
  Write("bands.svg", Bands(true));
  auto frame = [this] {
    gfx_->Clear({0, 0, 0, 1});
    gfx_->DrawSprite("bands.svg", {3, 5, 301, 301}, 0, {0.5f, 0.5f}, Color::White());
  };
  std::vector<std::vector<Rgba>> plain;
  for (int i = 0; i <= SdlGraphics::kSteadyFrames; ++i) {
    frame();
    gfx_->FrameDrawn();
    plain.push_back(Image());
  }
  MakeTarget(512, SdlGraphics::Limits{});
  for (int i = 0; i < SdlGraphics::kSteadyFrames; ++i) {
    gfx_->RasteriseAhead(frame);
    frame();
    gfx_->FrameDrawn();
    EXPECT_EQ(Differing(Image(), plain[0]), 0) << "from the bucket, frame " << i;
  }
  EXPECT_GT(Differing(plain[SdlGraphics::kSteadyFrames], plain[0]), 0) << "the exact raster shows";
  gfx_->TakeBackgroundRasters(true);
  gfx_->RasteriseAhead(frame);
  frame();
  EXPECT_EQ(Differing(Image(), plain[SdlGraphics::kSteadyFrames]), 0);
  EXPECT_EQ(gfx_->spriteTextureCount(), 1u) << "the bucket goes once the exact raster is there";
}

}  // namespace
