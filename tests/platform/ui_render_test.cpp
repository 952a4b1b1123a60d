// A small user interface drawn headless through the SDL device, checked by its pixels.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/scene_object.hpp"
#include "platform/sdl_graphics.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_text.hpp"
#include "tests/platform/ui_test_util.hpp"

namespace {

using uitest::Element;

// Draws a popup into an in-memory SDL surface and judges it by sampling single pixels, so layout,
// scaling and sprite drawing are tested together without a window. The fixture chains surface,
// software renderer and graphics device; the test lays out elements in canvas units, draws them
// once, then reads colours back through At. Expected positions are canvas units halved, with y
// counted upwards from the bottom edge.
struct Rgb {
  int r, g, b;
};

class UIRender : public ::testing::Test {
 protected:
  static constexpr int kW = 270, kH = 480;  // half the reference size: canvas scale 0.5

  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr);
    // Sprites are read from the asset tree that the M3_ASSET_DIR build macro names.
    gfx_ = std::make_unique<SdlGraphics>(renderer_, std::filesystem::path(M3_ASSET_DIR) / "sprites");
  }
  // Teardown runs in reverse order of creation: the device holds the renderer, and the renderer
  // draws into the surface.
  void TearDown() override {
    gfx_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  // Reads back the whole frame on each call and picks one pixel. SDL rows run downwards, so the
  // row is flipped: yUp = 10 reads row 480 - 1 - 10 = 469.
  Rgb At(int x, int yUp) {
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    EXPECT_EQ(SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), kW * 4), 0);
    size_t i = (size_t(kH - 1 - yUp) * kW + size_t(x)) * 4;
    return {px[i], px[i + 1], px[i + 2]};
  }

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlGraphics> gfx_;
};

UIImage* AddImage(RectTransform* rt, const char* sprite, Rect border = {}) {
  UIImage* image = rt->sceneObject()->AddBehaviour<UIImage>();
  image->sprite = sprite;
  image->border = border;
  return image;
}

TEST_F(UIRender, APopupWithAButtonAndAScoreBar) {
  uitest::UIScene ui;
  // Must follow the UIScene constructor, which sets 540 x 960. The new width gives 270 / 540 = 0.5
  // and matches the surface.
  Screen::SetSize(kW, kH);
  ASSERT_FLOAT_EQ(ui.canvas->scaleFactor(), 0.5f);

  RectTransform* dim = Element("dim", ui.canvasObject, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  dim->sceneObject()->AddBehaviour<UIImage>()->color = {0.1f, 0.2f, 0.1f, 1};

  // Centred on (270, 480) units, so it spans x 50..490 and y 220..740 before halving.
  RectTransform* panel = Element("panel", ui.canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {440, 520});
  AddImage(panel, "panel.svg", {56, 56, 56, 56});
  RectTransform* title = Element("title", panel->sceneObject(), {0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {-80, 70});
  UIText* titleText = title->sceneObject()->AddBehaviour<UIText>();
  titleText->text = "Level 12";
  titleText->font = FontFace::Display;
  titleText->fontSize = 56;
  titleText->color = Color::Rgb(0x3B2A1C);

  RectTransform* bar = Element("bar", panel->sceneObject(), {0, 0.5f}, {1, 0.5f}, {0.5f, 0.5f}, {0, 40}, {-80, 48});
  AddImage(bar, "score_bar_bg.svg", {24, 0, 24, 0});
  RectTransform* fill = Element("fill", bar->sceneObject(), {0, 0}, {1, 1}, {0, 0.5f}, {}, {});
  AddImage(fill, "score_bar_fill.svg", {24, 0, 24, 0});
  Slider* slider = bar->sceneObject()->AddBehaviour<Slider>();
  slider->fillRect = fill;
  slider->set_value(0.6f);

  // Stands 50 units above the panel's bottom edge: y 270..366 units, or 135..183 pixels, which
  // holds the sample at y = 150.
  RectTransform* play = Element("play", panel->sceneObject(), {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 50}, {240, 96});
  AddImage(play, "button_green.svg", {46, 46, 46, 46});
  play->sceneObject()->AddBehaviour<Button>();
  RectTransform* label = Element("label", play->sceneObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 4}, {});
  UIText* playText = label->sceneObject()->AddBehaviour<UIText>();
  playText->text = "Play";
  playText->font = FontFace::Display;
  playText->fontSize = 40;

  gfx_->Clear({0, 0, 0, 1});
  DrawUI(*gfx_);
  if (const char* out = std::getenv("M3_UI_PNG")) IMG_SavePNG(surface_, out);

  // Canvas 540 x 960 units at half scale: the panel covers x 25..245, y 110..370 in pixels.
  Rgb outside = At(10, 10);
  // 0.1 * 255 is about 26 and 0.2 * 255 is 51; black from Clear would fail here.
  EXPECT_NEAR(outside.r, 26, 3);
  EXPECT_NEAR(outside.g, 51, 3);
  Rgb panelMiddle = At(135, 300);
  EXPECT_GT(panelMiddle.r, 230) << "the flat cream centre of the panel";
  // Bar: 360 units wide from x = 130 units, so the fill ends at 130 + 0.6 * 360 = 346 units = 173 px.
  Rgb filled = At(120, 260), empty = At(200, 260);
  EXPECT_GT(filled.g, filled.r + 40) << "green fill";
  EXPECT_LT(empty.g, 90) << "dark track beyond the fill";
  Rgb button = At(100, 150);
  EXPECT_GT(button.g, button.r + 40) << "green button face";
  // The title text is dark on the cream panel somewhere along its line.
  int dark = 0;
  // The title colour has red 0x3B = 59, well under 120, while the cream is above 230.
  for (int x = 60; x < 210; ++x) dark += At(x, 340).r < 120 ? 1 : 0;
  EXPECT_GT(dark, 5);
}

}  // namespace
