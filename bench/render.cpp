// The cost of drawing a busy frame (sprites, labels, particles) and of getting the first frame up.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl_app.hpp"
#include "platform/world.hpp"

namespace {

// As early as anything of ours runs in the process.
const auto kProcessStart = std::chrono::steady_clock::now();

const std::array<const char*, 6> kChips = {"chip_red.svg",    "chip_green.svg",  "chip_blue.svg",
                                           "chip_yellow.svg", "chip_purple.svg", "chip_orange.svg"};

// 300 sprites, 20 labels (one of them a counter that changes every frame) and 500 particles.
void DrawBusyFrame(Graphics& g, long frame) {
  g.Clear({0.1f, 0.1f, 0.15f, 1});
  float w = float(g.width()), h = float(g.height());
  for (int i = 0; i < 300; ++i) {
    // Fifteen columns by twenty rows spread over the surface: sprite 37 sits in column 7 of row 2,
    // which at 540 x 960 is x 252, y 96.
    float x = float(i % 15) / 15.f * w, y = float(i / 15) / 20.f * h;
    // Every tenth sprite turns 3 degrees a frame, a full circle in 120 frames; the other 270 stay
    // upright.
    float turn = i % 10 == 0 ? float(frame * 3 % 360) : 0.f;
    g.DrawSprite(kChips[size_t(i) % kChips.size()], {x, y, 48, 48}, turn, {0.5f, 0.5f}, Color::White());
  }
  for (int i = 0; i < 19; ++i) {
    g.DrawText("Label " + std::to_string(i), FontFace::Text, 22, {w / 2, h - 40.f * float(i + 1)}, TextAlign::Center,
               Color::White());
  }
  g.DrawText("Score " + std::to_string(frame), FontFace::Display, 32, {20, h - 30}, TextAlign::Left,
             {1, 0.9f, 0.2f, 1});
  // Clearing keeps the capacity, so after the first frame the vertex list no longer allocates and
  // the figure is not blurred by it.
  static thread_local std::vector<Vertex> particles;
  particles.clear();
  for (int i = 0; i < 500; ++i) {
    float a = float(i) * 0.37f + float(frame) * 0.05f;
    Vec2 c{w / 2 + std::cos(a) * float(i % 200), h / 2 + std::sin(a) * float(i % 200)};
    Color col{1, float(i % 7) / 7.f, 0.2f, 0.6f};
    Vec2 p0 = c + Vec2{-3, -3}, p1 = c + Vec2{3, -3}, p2 = c + Vec2{3, 3}, p3 = c + Vec2{-3, 3};
    // Each particle is a square of two triangles sharing the diagonal from p0 to p2, which makes
    // 3,000 vertices a frame.
    particles.insert(particles.end(), {{p0, col}, {p1, col}, {p2, col}, {p0, col}, {p2, col}, {p3, col}});
  }
  g.DrawTriangles(particles);
}

SdlAppOptions Options(bool headless) {
  SdlAppOptions o;
  o.headless = headless;
  o.spriteDir = std::filesystem::path(M3_ASSET_DIR) / "sprites";
  o.vsync = false;  // measure the drawing, not the display's refresh
  o.capFrameRate = false;
  o.drawHeadless = true;  // headless frames are otherwise drawn only for screenshots
  return o;
}

// Starts SDL's video to see which driver it picks, then stops it again so the app can start its
// own. Success alone proves nothing, as the dummy and offscreen drivers also start without a
// display.
bool HaveDisplay() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  bool real = driver != nullptr && std::string(driver) != "dummy" && std::string(driver) != "offscreen" &&
              SDL_GetNumVideoDisplays() > 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return real;
}

void RunFrames(benchmark::State& state, bool headless) {
  if (!headless && !HaveDisplay()) {
    state.SkipWithError("no display (run under xvfb-run for the window renderer)");
    return;
  }
  // Declared before the app, so it is destroyed after it.
  World world;
  SdlApp app(world, Options(headless));
  if (!app.ok()) {
    state.SkipWithError(app.error().c_str());
    return;
  }
  long frame = 0;
  long drawn = 0;
  // The pass refers to this function's locals, so it must not run once the function has returned.
  DrawPasses::Add(DrawPriority::Scene, [&frame, &drawn](Graphics& g) {
    DrawBusyFrame(g, frame);
    ++drawn;
  });
  for (int i = 0; i < 5; ++i) app.RunFrame();  // rasterise the sprites and labels once
  // The warm-up frames must not count, or the comparison with the iterations below would fail.
  drawn = 0;
  for (auto _ : state) {
    ++frame;
    app.RunFrame();
  }
  // Every timed frame must have drawn exactly once; skipped drawing would pass for speed.
  if (drawn != long(state.iterations())) {
    state.SkipWithError("frames were run without drawing");
    return;
  }
  state.SetLabel(app.rendererName() + (headless ? " offscreen 540x960" : " window"));
  // The rate flag divides the count by the elapsed time, giving frames per second.
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_BusyFrameOffscreenSoftware(benchmark::State& state) { RunFrames(state, true); }
void BM_BusyFrameWindow(benchmark::State& state) { RunFrames(state, false); }

// A fresh loop owner up to its first presented frame, sprites and fonts loaded from cold caches.
void BM_FreshAppToFirstPresent(benchmark::State& state) {
  // Asked once outside the loop, because the probe starts and stops the video subsystem and would
  // be timed with each iteration.
  bool headless = !HaveDisplay();
  // World and app live inside the loop body, so the figure includes tearing them down as well.
  for (auto _ : state) {
    World world;
    SdlApp app(world, Options(headless));
    DrawPasses::Add(DrawPriority::Scene, [](Graphics& g) { DrawBusyFrame(g, 0); });
    app.RunFrame();
    benchmark::DoNotOptimize(app.firstPresent());
  }
  state.SetLabel(headless ? "offscreen" : "window");
}

BENCHMARK(BM_BusyFrameOffscreenSoftware)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyFrameWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreshAppToFirstPresent)->Unit(benchmark::kMillisecond);

}  // namespace

// Takes the start-up figure before the benchmark library is set up, while nothing has warmed the
// process. The inner scope destroys that first app before the benchmarks create theirs. The
// display probe is part of the measured time.
int main(int argc, char** argv) {
  {
    // Process start (our first static) to the first presented frame of the first loop owner.
    bool headless = !HaveDisplay();
    World world;
    SdlApp app(world, Options(headless));
    DrawPasses::Add(DrawPriority::Scene, [](Graphics& g) { DrawBusyFrame(g, 0); });
    app.RunFrame();
    if (app.firstPresent()) {
      double ms = std::chrono::duration<double, std::milli>(*app.firstPresent() - kProcessStart).count();
      std::printf("first frame presented %.1f ms after process start (%s, %s)\n", ms, headless ? "offscreen" : "window",
                  app.rendererName().c_str());
    }
  }
  // Initialize removes the options it knows from argv, so whatever is left over is reported as
  // unrecognised and ends the run.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
