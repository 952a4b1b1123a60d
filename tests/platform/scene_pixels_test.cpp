// The scene pass drawn for real, through the SDL drawing device on an offscreen software
// surface, with the draw order read back from the pixels.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/line_renderer.hpp"
#include "platform/scene_renderer.hpp"
#include "platform/sdl_graphics.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"

namespace {

constexpr int kSize = 200;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A camera of size 5 on a 200 x 200 surface: 20 pixels per unit, the origin at pixel (100, 100).
class ScenePixelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("m3_scene_pixels_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // A plain white square, so that each sprite's tint is exactly its colour on screen.
    std::ofstream(dir_ / "white.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
                                         "viewBox=\"0 0 16 16\"><rect width=\"16\" height=\"16\" fill=\"#fff\"/></svg>";
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    graphics_ = std::make_unique<SdlGraphics>(renderer_, dir_);
    Camera* cam = SceneObject::Create("camera")->AddBehaviour<Camera>();
    cam->orthographicSize = 5;
    cam->backgroundColor = {0, 0, 0, 1};
  }
  void TearDown() override {
    graphics_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    std::filesystem::remove_all(dir_);
  }

  SpriteRenderer* Square(Vec2 at, float size, Color color, const std::string& layer, int order) {
    SceneObject* o = SceneObject::Create("square");
    o->set_position(at);
    SpriteRenderer* s = o->AddBehaviour<SpriteRenderer>();
    s->sprite = "white.svg";
    s->size = {size, size};
    s->color = color;
    s->sortingLayerName = layer;
    s->sortingOrder = order;
    return s;
  }
  void Render() {
    SceneRenderer::Draw(*graphics_);
    SDL_RenderFlush(renderer_);
  }
  // Pixel (x, y) counted from the bottom-left, as everywhere outside the SDL calls.
  Rgb At(int x, int y) const {
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + (kSize - 1 - y) * surface_->pitch;
    Uint8 r, g, b, a;
    SDL_GetRGBA(*reinterpret_cast<const Uint32*>(row + x * 4), surface_->format, &r, &g, &b, &a);
    return {r, g, b};
  }

  World world;
  std::filesystem::path dir_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlGraphics> graphics_;
};

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0},
    kWhite{255, 255, 255};

TEST_F(ScenePixelsTest, LayersOrdersAndCreationDecideWhatIsOnTop) {
  // Pixel spans: green 40..160 square; red x 40..120, blue x 80..160 (both y 60..140); yellow 80..120.
  Square({0, 0}, 6, {0, 1, 0, 1}, "Slots", 100);
  SpriteRenderer* red = Square({-1, 0}, 4, {1, 0, 0, 1}, "Chips", 0);
  Square({1, 0}, 4, {0, 0, 1, 1}, "Chips", 0);
  SpriteRenderer* yellow = Square({0, 0}, 2, {1, 1, 0, 1}, "Chips", -1);
  LineRenderer* line = SceneObject::Create("line")->AddBehaviour<LineRenderer>();
  line->SetPositions({{-4, -4}, {4, -4}});
  line->startWidth = line->endWidth = 0.5f;
  line->sortingLayerName = "UI";

  Render();
  EXPECT_EQ(At(20, 100), kBlack) << "the camera's background";
  EXPECT_EQ(At(100, 50), kGreen) << "a lower layer stays below whatever its order";
  EXPECT_EQ(At(50, 100), kRed);
  EXPECT_EQ(At(150, 100), kBlue);
  EXPECT_EQ(At(100, 100), kBlue) << "same layer and order: the newer on top, the lower order under both";
  EXPECT_EQ(At(100, 20), kWhite) << "the line";
  EXPECT_EQ(At(100, 28), kBlack) << "the line is half a unit wide";

  red->sortingOrder = 1;
  Render();
  EXPECT_EQ(At(100, 100), kRed);
  EXPECT_EQ(At(150, 100), kBlue);

  yellow->sortingLayerName = "UI";
  Render();
  EXPECT_EQ(At(100, 100), kYellow);
  EXPECT_EQ(At(130, 100), kBlue);
}

}  // namespace
