// The frame loop over SDL: the window (or an offscreen surface when headless), events into the input
// state, the world's step, the registered draw passes and the present.
#include "platform/sdl_app.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <thread>

#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/screen.hpp"
#include "platform/sdl_graphics.hpp"
#include "platform/write_file.hpp"

namespace {

struct DrawPassRegistry {
  struct Entry {
    int priority;
    uint64_t id;
    std::shared_ptr<DrawPass> pass;
  };
  std::vector<Entry> entries;
  uint64_t lastId = 0;
};

DrawPassRegistry& Registry() { return World::current().statics<DrawPassRegistry>(); }

constexpr double kFrameCap = 1.0 / 60.0;

// Our mouse buttons are 0 left, 1 right, 2 middle; SDL counts 1 left, 2 middle, 3 right.
int ButtonOf(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return int(sdlButton) - 1;
  }
}

std::optional<Key> KeyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;
    case SDLK_F11:
      return Key::F11;
    case SDLK_F12:
      return Key::F12;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    default:
      return std::nullopt;
  }
}

}  // namespace

namespace DrawPasses {
uint64_t Add(int priority, DrawPass pass) {
  DrawPassRegistry& r = Registry();
  uint64_t id = ++r.lastId;
  auto at = std::upper_bound(r.entries.begin(), r.entries.end(), priority,
                             [](int p, const DrawPassRegistry::Entry& e) { return p < e.priority; });
  r.entries.insert(at, {priority, id, std::make_shared<DrawPass>(std::move(pass))});
  return id;
}

void Remove(uint64_t id) {
  std::erase_if(Registry().entries, [id](const DrawPassRegistry::Entry& e) { return e.id == id; });
}

void DrawAll(Graphics& g) {
  DrawPassRegistry& r = Registry();
  // A pass may add or remove passes; those added wait for the next frame.
  std::vector<DrawPassRegistry::Entry> snapshot = r.entries;
  for (const auto& e : snapshot) {
    bool present = std::any_of(r.entries.begin(), r.entries.end(), [&](const auto& x) { return x.id == e.id; });
    if (present && *e.pass) (*e.pass)(g);
  }
}

size_t count() { return Registry().entries.size(); }
}  // namespace DrawPasses

namespace {
double Seconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

void SleepFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
}  // namespace

SdlApp::SdlApp(World& world, SdlAppOptions options)
    : world_(world),
      options_(std::move(options)),
      pacer_(kFrameCap, options_.paceClock ? options_.paceClock : FramePacer::Now(Seconds),
             options_.paceSleep ? options_.paceSleep : FramePacer::Sleep(SleepFor)) {
  options_.width = std::max(1, options_.width);
  options_.height = std::max(1, options_.height);
  if (options_.headless) {
    // Set before any subsystem starts, so that whoever opens audio later gets the silent driver.
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  uint32_t wanted = options_.headless ? SDL_INIT_EVENTS : (SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (SDL_InitSubSystem(wanted) != 0) {
    error_ = std::string("SDL could not start: ") + SDL_GetError();
    return;
  }
  subsystems_ = wanted;

  if (options_.headless) {
    target_ = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (target_ != nullptr) renderer_ = SDL_CreateSoftwareRenderer(target_);
    if (renderer_ == nullptr) {
      error_ = std::string("no offscreen renderer: ") + SDL_GetError();
      return;
    }
  } else {
    int w = options_.width, h = options_.height;
    // A portrait window taller than the desktop shrinks, keeping its shape.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      double fit = std::min({1.0, 0.95 * usable.w / w, 0.95 * usable.h / h});
      w = std::max(1, int(w * fit));
      h = std::max(1, int(h * fit));
    }
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
      error_ = std::string("no window: ") + SDL_GetError();
      return;
    }
    uint32_t flags = SDL_RENDERER_ACCELERATED | (options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    if (renderer_ == nullptr) {
      Log::Warning(std::string("no accelerated renderer (") + SDL_GetError() + "); drawing in software");
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
      error_ = std::string("no renderer: ") + SDL_GetError();
      return;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      vsyncActive_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
      screenKeepsFrame_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    // A faster display gets its own rate; a real vsync then paces the loop and the pacer never waits.
    SDL_DisplayMode mode;
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 60)
      pacer_.set_period(1.0 / mode.refresh_rate);
  }
  graphics_ = std::make_unique<SdlGraphics>(renderer_, options_.spriteDir, options_.fontDir);
  if (options_.headless && !options_.drawHeadless) graphics_->DrawBigCutsInto(target_);
  recorder_ = std::make_unique<FrameRecorder>(*graphics_);
  recorder_->set_settleFrames(SdlGraphics::kSteadyFrames);
  UpdateScreenSize();
  lastCounter_ = SDL_GetPerformanceCounter();
}

SdlApp::~SdlApp() {
  DropCanvas();
  graphics_.reset();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (target_ != nullptr) SDL_FreeSurface(target_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (subsystems_ != 0) SDL_QuitSubSystem(subsystems_);
}

Graphics& SdlApp::graphics() { return *graphics_; }

std::string SdlApp::rendererName() const {
  SDL_RendererInfo info;
  if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
  return info.name;
}

void SdlApp::UpdateScreenSize() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w <= 0 || h <= 0) return;  // minimised windows report nothing useful
  ScreenState& s = world_.statics<ScreenState>();
  if (window_ != nullptr) {
    int pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &pw, &ph);
    if (pw > 0) s.dpi = 96.f * float(w) / float(pw);
  }
  // Our world's screen, even when another world is current (a test may hold one).
  if (s.width != w || s.height != h) {
    s.width = w;
    s.height = h;
    s.onResize.Fire();
  }
}

Vec2 SdlApp::WindowToPixels(float x, float y) const {
  // Mouse coordinates are in window points; drawing is in drawable pixels (HiDPI screens differ).
  int w = 0, h = 0, pw = 1, ph = 1;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (window_ != nullptr) SDL_GetWindowSize(window_, &pw, &ph);
  float sx = window_ != nullptr && pw > 0 ? float(w) / float(pw) : 1.f;
  float sy = window_ != nullptr && ph > 0 ? float(h) / float(ph) : 1.f;
  return {x * sx, float(h) - y * sy};
}

void SdlApp::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  ScreenState& s = world_.statics<ScreenState>();
  if (paused) {
    s.onPause.Fire();
  } else {
    s.onResume.Fire();
  }
}

void SdlApp::ToggleFullscreen() {
  if (window_ == nullptr) return;
  bool want = !fullscreen_;
  // Full screen is a borderless window over the whole display. The system's full-screen mode is
  // carried out by the window manager: without one the window kept its size while SDL reported the
  // display's, and the game laid itself out for a screen it did not have. A plain resize is done by
  // the window system itself, and the size the game sees is the one the window really gets.
  if (want) {
    SDL_Rect bounds;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
      Log::Warning(std::string("could not change full screen: ") + SDL_GetError());
      return;
    }
    SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
    SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
  } else {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, windowedW_, windowedH_);
    SDL_SetWindowPosition(window_, windowedX_, windowedY_);
  }
  fullscreen_ = want;
  world_.statics<ScreenState>().fullScreen = want;
}

std::filesystem::path SdlApp::NextScreenshotPath() const {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::filesystem::path dir = options_.screenshotDir.empty() ? std::filesystem::path(".") : options_.screenshotDir;
  std::filesystem::path path = dir / ("screenshot-" + std::string(stamp) + ".png");
  for (int n = 2; std::filesystem::exists(path); ++n) {
    path = dir / ("screenshot-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
  }
  return path;
}

void SdlApp::HandleEvent(const SDL_Event& e) {
  InputState& input = world_.statics<InputState>();
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          quit_ = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          redraw_ = true;
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          SetPaused(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          SetPaused(false);
          break;
        default:
          break;  // size changes are read once per frame
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      SetPaused(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      SetPaused(false);
      break;
    case SDL_RENDER_DEVICE_RESET:
      graphics_->ClearCaches();
      DropCanvas();
      redraw_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      // Target textures lost what they held; the others are intact.
      DropCanvas();
      redraw_ = true;
      break;
    case SDL_MOUSEMOTION:
      // SDL also reports touches as a mouse; those already arrived as fingers.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      input.MouseMove(WindowToPixels(float(e.motion.x), float(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      input.MouseMove(WindowToPixels(float(e.button.x), float(e.button.y)));
      input.MouseButton(ButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // SDL's positive y already means away from the user, which is up in our space too.
      float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
      input.MouseWheel(Vec2{e.wheel.preciseX, e.wheel.preciseY} * sign);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // a mouse dressed up as a finger
      int w = 0, h = 0;
      SDL_GetRendererOutputSize(renderer_, &w, &h);
      // Finger positions are 0..1 of the window, top-down.
      Vec2 p{e.tfinger.x * float(w), (1.f - e.tfinger.y) * float(h)};
      // SDL's finger ids are arbitrary large numbers; the game counts fingers from 0 like touch APIs do.
      const int64_t sdlId = int64_t(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN && !fingerIds_.count(sdlId)) {
        int64_t id = 0;
        for (bool taken = true; taken; ++id) {
          taken = false;
          for (const auto& [from, to] : fingerIds_) taken = taken || to == id;
          if (!taken) break;
        }
        fingerIds_[sdlId] = id;
      }
      auto found = fingerIds_.find(sdlId);
      if (found == fingerIds_.end()) break;  // moves or lifts of a finger we never saw go down
      const int64_t id = found->second;
      if (e.type == SDL_FINGERDOWN) {
        input.FingerDown(id, p);
      } else if (e.type == SDL_FINGERMOTION) {
        input.FingerMove(id, p);
      } else {
        input.FingerUp(id, p);
        fingerIds_.erase(found);
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      std::optional<Key> key = KeyOf(e.key.keysym.sym);
      if (!key) break;
      if (e.type == SDL_KEYUP) {
        input.KeyUp(*key);
        break;
      }
      if (e.key.repeat != 0) break;
      input.KeyDown(*key);
      if (*key == Key::F11) ToggleFullscreen();
      if (*key == Key::F12) RequestScreenshot(NextScreenshotPath());
      break;
    }
    default:
      break;
  }
}

void SdlApp::RequestScreenshot(std::filesystem::path png) { pendingScreenshot_ = std::move(png); }

namespace {
// The PNG is encoded into memory first: SDL_image's file writer does not report a short write, so a
// full disk would otherwise leave a cut-off picture behind a "saved" message.
size_t SDLCALL AppendToString(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
  return count;
}

Sint64 SDLCALL StringSize(SDL_RWops* rw) { return Sint64(static_cast<std::string*>(rw->hidden.unknown.data1)->size()); }

Sint64 SDLCALL StringTell(SDL_RWops* rw, Sint64 offset, int whence) {
  return offset == 0 && whence == RW_SEEK_CUR ? StringSize(rw) : -1;
}

size_t SDLCALL NoRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

int SDLCALL KeepOpen(SDL_RWops*) { return 0; }

bool EncodePng(SDL_Surface* surface, std::string& bytes) {
  SDL_RWops rw{};
  rw.size = StringSize;
  rw.seek = StringTell;
  rw.read = NoRead;
  rw.write = AppendToString;
  rw.close = KeepOpen;
  rw.hidden.unknown.data1 = &bytes;
  return IMG_SavePNG_RW(surface, &rw, 0) == 0;
}

}  // namespace

namespace {
// Makes 32-bit pixels opaque, as the screen is whatever alpha it kept; with `swap`, also turns them
// between the offscreen surface's order (B, G, R, A in memory) and the PNG encoder's (R, G, B, A).
void OpaquePixels(SDL_Surface* s, bool swap) {
  for (int y = 0; y < s->h; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      if (swap) std::swap(row[x * 4], row[x * 4 + 2]);
      row[x * 4 + 3] = 255;
    }
  }
}
}  // namespace

bool SdlApp::SaveScreenshot(const std::filesystem::path& png) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  // Headless, the offscreen surface is encoded where it lies rather than read back into a second
  // picture of the screen (10 MB on a tall phone): its bytes are put in the encoder's order and back.
  const bool inPlace = target_ != nullptr && target_->format->format == SDL_PIXELFORMAT_ARGB8888 &&
                       SDL_BYTEORDER == SDL_LIL_ENDIAN && SDL_RenderFlush(renderer_) == 0;
  SDL_Surface* shot = inPlace ? SDL_CreateRGBSurfaceWithFormatFrom(target_->pixels, target_->w, target_->h, 32,
                                                                    target_->pitch, SDL_PIXELFORMAT_RGBA32)
                              : SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (shot == nullptr) {
    Log::Error(std::string("screenshot failed: ") + SDL_GetError());
    return false;
  }
  bool ok = inPlace || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
  if (ok) {
    OpaquePixels(shot, inPlace);
    std::string bytes;
    std::string why;
    ok = EncodePng(shot, bytes) && WriteWholeFile(png, bytes, why);
    if (inPlace) OpaquePixels(shot, true);  // back in the surface's order
    if (!ok && why.empty()) why = SDL_GetError();
    if (!ok) Log::Error("screenshot " + png.string() + " failed: " + why);
  } else {
    Log::Error("screenshot " + png.string() + " failed: " + SDL_GetError());
  }
  if (ok) Log::Info("screenshot saved to " + png.string());
  SDL_FreeSurface(shot);
  return ok;
}

void SdlApp::InjectMouse(PointerAction action, Vec2 screen) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Event e{};
  const int x = int(std::lround(screen.x));
  const int y = int(std::lround(float(h) - screen.y));
  if (action == PointerAction::Move) {
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.type = action == PointerAction::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

void SdlApp::InjectFinger(PointerAction action, int64_t finger, Vec2 screen) {
  int w = 1, h = 1;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  SDL_Event e{};
  e.type = action == PointerAction::Down   ? SDL_FINGERDOWN
           : action == PointerAction::Move ? SDL_FINGERMOTION
                                           : SDL_FINGERUP;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = SDL_FingerID(finger);
  e.tfinger.x = screen.x / float(std::max(1, w));
  e.tfinger.y = 1.0f - screen.y / float(std::max(1, h));
  SDL_PushEvent(&e);
}

void SdlApp::InjectWheel(Vec2 amount) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  e.wheel.preciseX = amount.x;
  e.wheel.preciseY = amount.y;
  e.wheel.x = int(amount.x);
  e.wheel.y = int(amount.y);
  SDL_PushEvent(&e);
}

bool SdlApp::RunFrame() {
  if (!ok()) return false;
  world_.statics<InputState>().BeginFrame();
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) HandleEvent(e);
  UpdateScreenSize();

  uint64_t now = SDL_GetPerformanceCounter();
  double real = double(now - lastCounter_) / double(SDL_GetPerformanceFrequency());
  lastCounter_ = now;
  double delta = options_.headless || options_.fixedDeltaInWindow ? options_.headlessDelta
                 : frames_ == 0                                   ? kFrameCap
                                                                  : real;

  if (options_.headless) {
    // Headless frames that nobody looks at are not drawn: the game itself never reads pixels back.
    if (options_.drawHeadless || pendingScreenshot_.has_value()) {
      world_.Step(delta, [this] { DrawInto(*graphics_); });
      graphics_->FrameDrawn();
    } else {
      world_.Step(delta);
    }
    Present();
  } else {
    // The frame is recorded while the world draws and rasterised only when it differs from the one
    // on screen, so a still screen costs the update alone.
    world_.Step(delta, [this] {
      recorder_->Begin();
      DrawInto(*recorder_);
    });
    if (DrawRecorded()) {
      graphics_->FrameDrawn();
      redraw_ = false;
      Present();
    }
  }
  ++frames_;
  if (!options_.headless && options_.capFrameRate) pacer_.EndFrame();
  return !quit_;
}

bool SdlApp::EnsureCanvas() {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (canvas_ != nullptr && w == canvasW_ && h == canvasH_) return true;
  DropCanvas();
  if (canvasFailed_ || w <= 0 || h <= 0 || !SDL_RenderTargetSupported(renderer_)) return false;
  // The window's own format, so that the copy to the screen converts nothing.
  uint32_t format = window_ != nullptr ? SDL_GetWindowPixelFormat(window_) : uint32_t(SDL_PIXELFORMAT_UNKNOWN);
  if (format == SDL_PIXELFORMAT_UNKNOWN || SDL_ISPIXELFORMAT_INDEXED(format)) format = SDL_PIXELFORMAT_ARGB8888;
  canvas_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, w, h);
  if (canvas_ == nullptr) {
    Log::Warning(std::string("frames are drawn whole: no canvas (") + SDL_GetError() + ")");
    canvasFailed_ = true;
    return false;
  }
  SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);  // copied texel for pixel: nothing to filter
  canvasW_ = w;
  canvasH_ = h;
  redraw_ = true;
  return true;
}

void SdlApp::DropCanvas() {
  if (canvas_ != nullptr) SDL_DestroyTexture(canvas_);
  canvas_ = nullptr;
}

bool SdlApp::ScreenKeepsFrame() {
  if (!screenKeepsFrame_) return false;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  if (w != canvasW_ || h != canvasH_) redraw_ = true;  // a new surface, of another size
  canvasW_ = w;
  canvasH_ = h;
  return true;
}

bool SdlApp::DrawRecorded() {
  // The software renderer draws into the window's own surface, which keeps its pixels from one
  // present to the next: it is the canvas. Other renderers present buffers that lose theirs.
  const bool onScreen = ScreenKeepsFrame();
  const bool canvas = onScreen || EnsureCanvas();  // a new canvas asks for a whole frame
  const bool wanted = redraw_ || pendingScreenshot_.has_value();
  if (!canvas) {
    if (!wanted && !recorder_->changed()) return false;
    ReplayWhole();
    return true;
  }
  std::vector<PixelRect> damage;
  if (!redraw_) damage = recorder_->Damage();
  if (damage.empty() && !wanted) return false;
  // A change over most of the screen is drawn whole: clipping every call costs more than it saves.
  long damaged = 0;
  for (const PixelRect& r : damage) damaged += r.area();
  // A screenshot is of the whole frame as drawn at once.
  const bool whole = wanted || 2 * damaged > long(canvasW_) * long(canvasH_);
  if (!onScreen && SDL_SetRenderTarget(renderer_, canvas_) != 0) {
    DropCanvas();
    canvasFailed_ = true;
    ReplayWhole();
    return true;
  }
  if (whole) {
    ReplayWhole();
  } else {
    recorder_->Replay(damage);
  }
  if (!onScreen) {
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderCopy(renderer_, canvas_, nullptr, nullptr);
  }
  return true;
}

void SdlApp::ReplayWhole() {
  // The pictures the frame lacks are rasterised side by side first; a partial frame seldom lacks
  // any, and makes them as it goes.
  graphics_->RasteriseAhead([this] { recorder_->Rehearse(); });
  recorder_->Replay();
}

void SdlApp::DrawInto(Graphics& g) {
  g.Clear(options_.clearColor);
  DrawPasses::DrawAll(g);
}

void SdlApp::Present() {
  if (pendingScreenshot_) {
    std::filesystem::path path = *pendingScreenshot_;
    pendingScreenshot_.reset();
    lastScreenshot_.reset();
    if (SaveScreenshot(path)) lastScreenshot_ = path;
  }
  SDL_RenderPresent(renderer_);
  if (!firstPresent_) firstPresent_ = std::chrono::steady_clock::now();
  ++presents_;
}

void SdlApp::Run(std::optional<long> maxFrames) {
  while (!maxFrames || frames_ < *maxFrames) {
    if (!RunFrame()) break;
  }
}
