// The frame loop over SDL: the window (or an offscreen surface when headless), events into the input
// state, the world's step, the registered draw passes and the present.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/frame_pacer.hpp"
#include "platform/frame_recorder.hpp"
#include "platform/graphics.hpp"
#include "platform/world.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
union SDL_Event;
class SdlGraphics;

// Where a draw pass goes among the others: lower first.
namespace DrawPriority {
constexpr int Scene = 0;      // the cameras' sprites, lines, texts and particles
constexpr int Ui = 100;       // the screen-space canvas
constexpr int Overlay = 200;  // full-screen things above the UI (advertisements, fades)
}  // namespace DrawPriority

using DrawPass = std::function<void(Graphics&)>;

// The current world's draw passes, run every frame after the clear. They live in the world's statics,
// so a test's world starts with none.
namespace DrawPasses {
// Lower priorities draw first; equal ones in the order added. Returns the id that Remove takes.
uint64_t Add(int priority, DrawPass pass);
// Safe while drawing: a pass removed by an earlier one this frame is not run.
void Remove(uint64_t id);
void DrawAll(Graphics& g);
size_t count();
}  // namespace DrawPasses

struct SdlAppOptions {
  bool headless = false;  // no window: an offscreen surface, the software renderer, dummy audio
  int width = 540;        // window size in points, or the offscreen size in pixels
  int height = 960;
  std::string title = "Seed Garden";
  std::filesystem::path spriteDir;      // sprites are looked up here
  std::filesystem::path fontDir;        // fonts here first, then the system's
  std::filesystem::path screenshotDir;  // where F12 saves; the current folder when empty
  bool vsync = true;
  bool capFrameRate = true;  // wait out the rest of each display refresh, vsync or not
  double headlessDelta = 1.0 / 60.0;
  bool fixedDeltaInWindow = false;  // a window's frames step by headlessDelta too (a script watched)
  Color clearColor = {0, 0, 0, 1};
  bool drawHeadless = false;  // headless: draw every frame, not only the ones saved as screenshots
  // The clock and the sleep that pace a window's frames; the real ones when empty (tests pass virtual ones).
  FramePacer::Now paceClock;
  FramePacer::Sleep paceSleep;
};

class SdlApp {
 public:
  // Starts SDL and opens the window or the offscreen target; check ok() before running.
  SdlApp(World& world, SdlAppOptions options);
  ~SdlApp();
  SdlApp(const SdlApp&) = delete;
  SdlApp& operator=(const SdlApp&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  bool headless() const { return options_.headless; }

  Graphics& graphics();
  // The renderer's name ("software", "opengl", ...).
  std::string rendererName() const;
  bool vsync() const { return vsyncActive_; }

  // The world's draw passes (the same as DrawPasses::Add).
  static uint64_t AddDrawPass(int priority, DrawPass pass) { return DrawPasses::Add(priority, std::move(pass)); }

  // Scripted input for tests and replays: queued as SDL events, so it reaches the game next frame
  // through the same path as a player's. Positions are screen pixels, origin bottom-left, y up.
  enum class PointerAction { Down, Move, Up };
  void InjectMouse(PointerAction action, Vec2 screen);
  void InjectFinger(PointerAction action, int64_t finger, Vec2 screen);
  // A mouse wheel turn; positive y turns away from the user.
  void InjectWheel(Vec2 amount);

  // One frame: events into the input state, the world's step with the draw passes, present.
  // False once the window was closed (or RequestQuit was called).
  bool RunFrame();
  // Frames until the window closes, or `maxFrames` of them when given.
  void Run(std::optional<long> maxFrames = std::nullopt);
  void RequestQuit() { quit_ = true; }
  bool quitRequested() const { return quit_; }

  // The next frame, once drawn and before it is presented, is saved as a PNG at `png`.
  void RequestScreenshot(std::filesystem::path png);
  // The outcome of the last requested screenshot: its path when written, none when it failed.
  const std::optional<std::filesystem::path>& lastScreenshot() const { return lastScreenshot_; }
  // Writes what is drawn right now (call between drawing and presenting).
  bool SaveScreenshot(const std::filesystem::path& png);

  long frameCount() const { return frames_; }
  // Frames drawn and presented; in a window a frame equal to the one on screen is neither.
  long presentCount() const { return presents_; }
  // When the first frame was presented; none before.
  std::optional<std::chrono::steady_clock::time_point> firstPresent() const { return firstPresent_; }

 private:
  std::map<int64_t, int64_t> fingerIds_;  // SDL finger id -> the game's finger number
  void HandleEvent(const SDL_Event& e);
  void UpdateScreenSize();
  void SetPaused(bool paused);
  void DrawInto(Graphics& g);
  // Draws the recorded frame if it differs from the one on screen: into the canvas only where it
  // changed, or whole. False when nothing needed drawing.
  bool DrawRecorded();
  // Draws the whole recorded frame.
  void ReplayWhole();
  // The canvas at the output's size, made anew when it is missing or the size changed; false when
  // the renderer cannot draw into textures.
  bool EnsureCanvas();
  // Whether the window's surface itself keeps the last frame (the software renderer's does); a size
  // change then asks for a whole frame.
  bool ScreenKeepsFrame();
  void DropCanvas();
  // Saves a pending screenshot, then presents.
  void Present();
  void ToggleFullscreen();
  Vec2 WindowToPixels(float x, float y) const;
  std::filesystem::path NextScreenshotPath() const;

  World& world_;
  SdlAppOptions options_;
  std::string error_;
  uint32_t subsystems_ = 0;
  SDL_Window* window_ = nullptr;
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlGraphics> graphics_;
  bool vsyncActive_ = false;
  bool quit_ = false;
  bool paused_ = false;
  bool fullscreen_ = false;
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;  // the window before full screen
  long frames_ = 0;
  long presents_ = 0;
  uint64_t lastCounter_ = 0;
  std::unique_ptr<FrameRecorder> recorder_;
  FramePacer pacer_;
  bool redraw_ = true;  // the window lost what it showed (exposed, resized, device reset)
  // The last drawn frame, kept so that the next one need only be drawn where it differs; null
  // before the first frame and where the renderer cannot draw into textures.
  SDL_Texture* canvas_ = nullptr;
  int canvasW_ = 0, canvasH_ = 0;
  bool canvasFailed_ = false;
  bool screenKeepsFrame_ = false;
  std::optional<std::filesystem::path> pendingScreenshot_;
  std::optional<std::filesystem::path> lastScreenshot_;
  std::optional<std::chrono::steady_clock::time_point> firstPresent_;
};
