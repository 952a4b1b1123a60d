// The drawing device over an SDL renderer: rasterised SVG and PNG sprites, text and triangles.
#include "platform/sdl_graphics.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/log.hpp"

namespace {
constexpr int kMaxRasterEdge = 4096;
constexpr int kMaxFontSize = 512;
const Color kPlaceholder = {1, 0, 1, 1};

Uint8 Channel(float v) { return Uint8(std::lround(Mathf::Clamp01(v) * 255.f)); }
SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

bool EndsWith(const std::string& s, const char* suffix) {
  std::string tail(suffix);
  if (s.size() < tail.size()) return false;
  return std::equal(tail.rbegin(), tail.rend(), s.rbegin(),
                    [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

const char* FontFile(FontFace face) { return face == FontFace::Display ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"; }

// The root element's tag of an SVG file, from "<svg" up to its closing '>'; empty when there is none.
std::string_view RootTag(std::string_view bytes) {
  const size_t open = bytes.find("<svg");
  if (open == std::string_view::npos) return {};
  const size_t close = bytes.find('>', open);
  if (close == std::string_view::npos) return {};
  return bytes.substr(open, close - open);
}

// The quoted value of attribute `name` in a tag; none when it is absent.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name) {
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    const size_t eq = at + name.size();
    if (at == 0 || !std::isspace((unsigned char)tag[at - 1]) || eq + 1 >= tag.size() || tag[eq] != '=') continue;
    const char quote = tag[eq + 1];
    if (quote != '"' && quote != '\'') return std::nullopt;
    const size_t end = tag.find(quote, eq + 2);
    if (end == std::string_view::npos) return std::nullopt;
    return tag.substr(eq + 2, end - eq - 2);
  }
  return std::nullopt;
}

// The width and height of an SVG's root element when both are whole numbers of pixels, as ours
// are: the decoder sizes the picture from them, so reading them saves rasterising the whole picture
// once only to learn its size. None for anything else (units, fractions, only a view box).
std::optional<Vec2> PlainSvgSize(std::string_view bytes) {
  const std::string_view tag = RootTag(bytes);
  auto whole = [&tag](std::string_view name) -> std::optional<float> {
    std::optional<std::string_view> value = Attribute(tag, name);
    if (value && value->size() > 2 && value->substr(value->size() - 2) == "px") value->remove_suffix(2);
    if (!value || value->empty() || value->size() > 5 ||
        value->find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    const int v = std::atoi(std::string(*value).c_str());
    if (v < 1) return std::nullopt;
    return float(v);
  };
  const std::optional<float> w = whole("width");
  const std::optional<float> h = whole("height");
  if (!w || !h) return std::nullopt;
  return Vec2{*w, *h};
}

// Whether the picture can be cut by rewriting its view box: plain pixel sizes, a view box of
// exactly the picture, and no aspect rule of its own.
bool CuttableSvg(std::string_view bytes, Vec2 size) {
  const std::string_view tag = RootTag(bytes);
  std::optional<std::string_view> box = Attribute(tag, "viewBox");
  if (!box || Attribute(tag, "preserveAspectRatio")) return false;
  char expected[64];
  std::snprintf(expected, sizeof expected, "0 0 %d %d", int(size.x), int(size.y));
  return *box == expected;
}

// The SVG with its root element sized `pixelW` x `pixelH` and showing the part `box` (x, y from the
// top-left, in the picture's own units), stretched to fill.
std::string CutSvg(const std::string& bytes, Rect box, int pixelW, int pixelH) {
  const size_t open = bytes.find("<svg");
  const size_t close = bytes.find('>', open);
  std::string tag = bytes.substr(open, close - open);
  for (const char* name : {"width", "height", "viewBox"}) {
    const std::optional<std::string_view> value = Attribute(tag, name);
    const size_t at = size_t(value->data() - tag.data());
    char text[96];
    if (std::string_view(name) == "width") {
      std::snprintf(text, sizeof text, "%d", pixelW);
    } else if (std::string_view(name) == "height") {
      std::snprintf(text, sizeof text, "%d", pixelH);
    } else {
      std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f", double(box.x), double(box.y), double(box.width),
                    double(box.height));
    }
    tag.replace(at, value->size(), text);
  }
  tag += " preserveAspectRatio=\"none\"";
  return bytes.substr(0, open) + tag + bytes.substr(close);
}

// The SVG rasterised at `pixelW` x `pixelH`; null when it cannot be, and with `exactly` when it
// does not come out at that size. Safe on any thread: the decoder (SDL_image's copy of nanosvg)
// keeps no state between calls and parses and rasterises on buffers of its own, SDL guards its
// shared pixel formats with a lock, and its error text is kept per thread.
SDL_Surface* RasteriseSvg(const std::string& bytes, int pixelW, int pixelH, bool exactly = false) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, pixelW, pixelH);
  SDL_RWclose(rw);
  if (surface != nullptr && exactly && (surface->w != pixelW || surface->h != pixelH)) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

Vec2 Rotate(Vec2 p, Vec2 about, float degrees) {
  float r = degrees * Mathf::Deg2Rad;
  float c = std::cos(r), s = std::sin(r);
  Vec2 d = p - about;
  return about + Vec2{d.x * c - d.y * s, d.x * s + d.y * c};
}
}  // namespace

struct SdlGraphics::SourceFile {
  bool missing = true;
  bool svg = false;
  bool cuttable = false;       // its visible part can be rasterised alone (see CutSvg)
  std::set<std::string> cuts;  // the different parts rasterised so far
  std::string bytes;
  float width = 0;  // intrinsic size
  float height = 0;
};

SdlGraphics::SdlGraphics(SDL_Renderer* renderer, std::filesystem::path spriteDir, std::filesystem::path fontDir)
    : SdlGraphics(renderer, std::move(spriteDir), std::move(fontDir), Limits{}) {}

SdlGraphics::SdlGraphics(SDL_Renderer* renderer, std::filesystem::path spriteDir, std::filesystem::path fontDir,
                         Limits limits)
    : renderer_(renderer), spriteDir_(std::move(spriteDir)), fontDir_(std::move(fontDir)), limits_(limits) {
  limits_.spriteTextures = std::max<size_t>(1, limits_.spriteTextures);
  limits_.textTextures = std::max<size_t>(1, limits_.textTextures);
  limits_.fonts = std::max<size_t>(1, limits_.fonts);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  ttfReady_ = TTF_Init() == 0;
  if (!ttfReady_) Log::Warning(std::string("text is unavailable: ") + TTF_GetError());
}

SdlGraphics::~SdlGraphics() {
  ClearCaches();
  if (ttfReady_) TTF_Quit();
}

void SdlGraphics::ClearCaches() {
  for (auto& [key, raster] : background_)
    if (SDL_Surface* surface = raster.get()) SDL_FreeSurface(surface);
  background_.clear();
  sprites_.Clear([](SDL_Texture* t) { SDL_DestroyTexture(t); });
  steady_.clear();
  exactMade_.clear();
  texts_.Clear([](SDL_Texture* t) { SDL_DestroyTexture(t); });
  for (auto& [key, open] : fonts_) TTF_CloseFont(open.font);
  fonts_.clear();
  fontUse_.clear();
}

int SdlGraphics::width() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlGraphics::height() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

int SdlGraphics::SizeBucket(float pixels) {
  int n = std::max(1, int(std::ceil(pixels - 1e-3f)));
  if (n >= kMaxRasterEdge) return kMaxRasterEdge;
  // Steps of about an eighth of the size: at most 12.5% oversampling, and a chip that pulses by a
  // few percent stays on one texture.
  int step = std::max(4, int(std::bit_floor(unsigned(n))) / 8);
  return std::min(kMaxRasterEdge, (n + step - 1) / step * step);
}

SdlGraphics::SourceFile* SdlGraphics::Source(const std::string& sprite) {
  auto found = sources_.find(sprite);
  if (found != sources_.end()) return found->second.get();
  auto source = std::make_unique<SourceFile>();
  std::filesystem::path path = spriteDir_ / sprite;
  std::string problem;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problem = "not found at " + path.string();
  } else {
    std::ostringstream data;
    data << in.rdbuf();
    source->bytes = data.str();
    source->svg = EndsWith(sprite, ".svg");
  }
  if (problem.empty() && source->svg && source->bytes.find("<svg") == std::string::npos) {
    // Checked here because the decoder leaks what it parsed when it gives up on a file.
    problem = "is not an SVG picture";
  } else if (std::optional<Vec2> size = problem.empty() && source->svg ? PlainSvgSize(source->bytes) : std::nullopt) {
    source->width = size->x;
    source->height = size->y;
    source->missing = false;
    source->cuttable = CuttableSvg(source->bytes, *size);
  } else if (problem.empty()) {
    // The intrinsic size comes from the decoder itself, so it agrees with what it rasterises later.
    SDL_RWops* rw = SDL_RWFromConstMem(source->bytes.data(), int(source->bytes.size()));
    SDL_Surface* probe = source->svg ? IMG_LoadSVG_RW(rw) : IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
    if (probe == nullptr || probe->w <= 0 || probe->h <= 0) {
      problem = "cannot be read (" + std::string(IMG_GetError()) + ")";
    } else {
      source->width = float(probe->w);
      source->height = float(probe->h);
      source->missing = false;
    }
    if (probe != nullptr) SDL_FreeSurface(probe);
  }
  if (source->missing) {
    source->bytes.clear();
    if (warned_.insert(sprite).second) Log::Warning("sprite \"" + sprite + "\" " + problem + "; drawing a placeholder");
  }
  return sources_.emplace(sprite, std::move(source)).first->second.get();
}

Vec2 SdlGraphics::SpriteSize(const std::string& sprite) {
  SourceFile* source = Source(sprite);
  return source->missing ? Vec2{} : Vec2{source->width, source->height};
}

SdlGraphics::SpriteKey SdlGraphics::BucketKey(const std::string& sprite, const SourceFile& source, float pixelW,
                                              float pixelH) {
  SpriteKey key{sprite, 0, 0};
  if (source.svg) {
    // One uniform scale that covers the wanted box; the stretch to a different aspect happens when
    // the texture is drawn.
    float scale = std::max(pixelW / source.width, pixelH / source.height);
    key.width = SizeBucket(source.width * scale);
    key.height = std::clamp(int(std::ceil(source.height * float(key.width) / source.width - 1e-3f)), 1, kMaxRasterEdge);
  }
  return key;
}

const SdlGraphics::CachedTexture* SdlGraphics::SpriteTexture(const std::string& sprite, float pixelW, float pixelH) {
  SourceFile* source = Source(sprite);
  if (source->missing) return nullptr;
  const SpriteKey key = BucketKey(sprite, *source, pixelW, pixelH);
  if (CachedTexture* hit = sprites_.Find(key, frame_)) return hit;
  if (planning_) {
    // A picture of another kind, or one that fails, is left to the frame itself.
    if (source->svg) Plan(key, source->bytes, false);
    return nullptr;
  }

  SDL_Surface* surface = nullptr;
  if (source->svg) {
    surface = RasteriseSvg(source->bytes, key.width, key.height);
  } else {
    SDL_RWops* rw = SDL_RWFromConstMem(source->bytes.data(), int(source->bytes.size()));
    surface = IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
  }
  if (surface == nullptr) {
    if (warned_.insert(sprite).second) Log::Warning("sprite \"" + sprite + "\" failed to rasterise: " + IMG_GetError());
    // Not tried again every frame: its size came from its header, and the rest of it is bad.
    source->missing = true;
    source->bytes.clear();
    return nullptr;
  }
  CachedTexture* stored = CacheSurface(key, surface);
  if (stored == nullptr && warned_.insert(sprite).second)
    Log::Warning("sprite \"" + sprite + "\" has no texture: " + SDL_GetError());
  return stored;
}

SdlGraphics::CachedTexture* SdlGraphics::CacheSurface(const SpriteKey& key, SDL_Surface* surface) {
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  CachedTexture entry{texture, surface->w, surface->h, frame_};
  SDL_FreeSurface(surface);
  if (texture == nullptr) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  CachedTexture* stored = sprites_.Insert(key, entry, limits_.spriteTextures, limits_.spriteBytes, evicted_);
  for (SDL_Texture* t : evicted_) SDL_DestroyTexture(t);
  evicted_.clear();
  if (key.exact) ExactRasterMade(key);
  return stored;
}

void SdlGraphics::ExactRasterMade(const SpriteKey& key) {
  steady_.erase(key);
  // Remembered so that, once evicted, it comes back at once instead of from its bucket for a few
  // frames: what is drawn does not depend on what the caches kept.
  constexpr size_t kRemembered = 4096;
  if (exactMade_.size() >= kRemembered) exactMade_.clear();
  exactMade_.insert(key);
  // A big picture (a background) would otherwise be kept twice, at its bucket and at its own size.
  const SourceFile* source = Source(key.file);
  if (key.width * key.height >= kBigRaster && !source->missing)
    if (SDL_Texture* bucket = sprites_.Take(BucketKey(key.file, *source, float(key.width), float(key.height))))
      SDL_DestroyTexture(bucket);
}

void SdlGraphics::Plan(const SpriteKey& key, std::string svg, bool exactSize) {
  if (!planned_.insert(key).second) return;
  jobs_.push_back({key, std::move(svg), exactSize});
}

void SdlGraphics::RasteriseAhead(const std::function<void()>& drawFrame) {
  TakeBackgroundRasters(false);
  planning_ = true;
  drawFrame();
  planning_ = false;
  planned_.clear();
  // A big picture whose size has held gets its exact raster in the background while its bucket is
  // still drawn: at 540 x 960 that raster takes 15 to 35 ms, two frames' stall a few frames after
  // every page with a background shows.
  std::erase_if(jobs_, [this](RasterJob& job) {
    if (!job.key.exact || job.key.width * job.key.height < kBigRaster) return false;
    background_.emplace(
        job.key, std::async(std::launch::async, [svg = std::move(job.svg), w = job.key.width, h = job.key.height] {
          return RasteriseSvg(svg, w, h, true);
        }));
    return true;
  });
  if (jobs_.empty()) return;
  // Each picture on a thread of its own, up to a few: on the first frames several backgrounds of
  // 15 to 35 ms each are made at once. Textures are made here on the calling thread, as SDL wants.
  constexpr size_t kMaxThreads = 4;
  std::vector<SDL_Surface*> surfaces(jobs_.size(), nullptr);
  std::atomic<size_t> next = 0;
  auto work = [&] {
    for (size_t i; (i = next++) < jobs_.size();)
      surfaces[i] = RasteriseSvg(jobs_[i].svg, jobs_[i].key.width, jobs_[i].key.height, jobs_[i].exactSize);
  };
  {
    std::vector<std::jthread> helpers;
    for (size_t n = 1; n < std::min(kMaxThreads, jobs_.size()); ++n) helpers.emplace_back(work);
    work();
  }
  // What does not come out right is left for the frame to make again, and to report.
  for (size_t i = 0; i < jobs_.size(); ++i)
    if (surfaces[i] != nullptr) CacheSurface(jobs_[i].key, surfaces[i]);
  jobs_.clear();
}

void SdlGraphics::TakeBackgroundRasters(bool wait) {
  for (auto it = background_.begin(); it != background_.end();) {
    if (!wait && it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++it;
      continue;
    }
    if (SDL_Surface* surface = it->second.get()) CacheSurface(it->first, surface);
    it = background_.erase(it);
  }
}

void SdlGraphics::FrameDrawn() {
  ++frame_;
  // Sizes not asked for again in time are forgotten.
  constexpr size_t kKeep = 512;
  if (steady_.size() > kKeep)
    std::erase_if(steady_, [this](const auto& e) { return e.second.lastFrame + kForgetFrames < frame_; });
}

SdlGraphics::CachedTexture* SdlGraphics::CacheSvgRaster(const SpriteKey& key, std::string bytes) {
  if (planning_) {
    Plan(key, std::move(bytes), true);
    return nullptr;
  }
  SDL_Surface* surface = RasteriseSvg(bytes, key.width, key.height, true);
  return surface != nullptr ? CacheSurface(key, surface) : nullptr;
}

const SdlGraphics::CachedTexture* SdlGraphics::ExactSpriteTexture(const std::string& sprite, int pixelW, int pixelH) {
  if (pixelW < 1 || pixelH < 1 || pixelW > kMaxRasterEdge || pixelH > kMaxRasterEdge) return nullptr;
  SourceFile* source = Source(sprite);
  if (source->missing || !source->cuttable) return nullptr;
  SpriteKey key{sprite, pixelW, pixelH, true};
  if (CachedTexture* hit = sprites_.Find(key, frame_)) return hit;
  if (background_.contains(key)) return nullptr;
  if (!exactMade_.contains(key)) {
    // Counted once a frame, however many passes draw it.
    SteadySize& steady = steady_[key];
    if (steady.lastFrame != frame_) {
      steady.frames = steady.frames > 0 && frame_ - steady.lastFrame <= kForgetFrames ? steady.frames + 1 : 1;
      steady.lastFrame = frame_;
    }
    if (steady.frames < kSteadyFrames) return nullptr;
  }
  if (!planning_) steady_.erase(key);
  return CacheSvgRaster(key, CutSvg(source->bytes, {0, 0, source->width, source->height}, pixelW, pixelH));
}

bool SdlGraphics::DrawVisiblePart(const std::string& sprite, Rect dest, Color color) {
  // Backgrounds stretched far past the screen would otherwise be rasterised whole, most of them
  // never seen: on a tall phone the field's picture came to 4096 x 4096 pixels.
  // Only pictures larger than the screen several times over are cut: those on screen size, such as
  // the map's tiles as they scroll, would otherwise be cut again at every step.
  constexpr float kScreens = 2;
  constexpr float kMostlyHidden = 0.6f;  // cut when less than this share of the sprite shows
  constexpr int kMaxCuts = 4;            // a big picture that keeps moving is drawn whole, as before
  SourceFile* source = Source(sprite);
  if (source->missing || !source->cuttable) return false;
  const float screenW = float(width()), screenH = float(height());
  if (dest.width * dest.height < kScreens * screenW * screenH) return false;
  const float x0 = std::max(0.f, std::floor(dest.x)), x1 = std::min(screenW, std::ceil(dest.x + dest.width));
  const float y0 = std::max(0.f, std::floor(dest.y)), y1 = std::min(screenH, std::ceil(dest.y + dest.height));
  if (x1 <= x0 || y1 <= y0) return true;  // nothing of it shows
  const int pixelW = int(x1 - x0), pixelH = int(y1 - y0);
  if (float(pixelW) * float(pixelH) >= kMostlyHidden * dest.width * dest.height) return false;
  // The visible pixels in the picture's units, whose y runs down from its top.
  const float sx = source->width / dest.width, sy = source->height / dest.height;
  const Rect box{(x0 - dest.x) * sx, (dest.y + dest.height - y1) * sy, float(pixelW) * sx, float(pixelH) * sy};
  char cut[96];
  std::snprintf(cut, sizeof cut, "#%.4f,%.4f,%.4f,%.4f", double(box.x), double(box.y), double(box.width),
                double(box.height));
  if (!source->cuts.contains(cut) && source->cuts.size() >= kMaxCuts) return false;
  source->cuts.insert(cut);
  if (directTarget_ != nullptr && !planning_) {
    const SDL_Rect at{int(x0), int(FlipY(y1)), pixelW, pixelH};
    return BlitSvgRaster(CutSvg(source->bytes, box, pixelW, pixelH), at, color);
  }
  SpriteKey key{sprite + cut, pixelW, pixelH};
  CachedTexture* tex = sprites_.Find(key, frame_);
  if (tex == nullptr) tex = CacheSvgRaster(key, CutSvg(source->bytes, box, pixelW, pixelH));
  if (planning_) return true;
  if (tex == nullptr) return false;
  SDL_Color tint = ToSdl(color);
  SDL_SetTextureColorMod(tex->texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex->texture, tint.a);
  SDL_FRect d{x0, FlipY(y1), float(pixelW), float(pixelH)};
  SDL_RenderCopyF(renderer_, tex->texture, nullptr, &d);
  return true;
}

bool SdlGraphics::BlitSvgRaster(const std::string& bytes, SDL_Rect at, Color color) {
  SDL_Surface* raster = RasteriseSvg(bytes, at.w, at.h, true);
  if (raster == nullptr) return false;
  // What the renderer has queued lands first. Then the blit the software renderer makes for a
  // texture copied at its own size: the same modulation and blending, within the renderer's clip.
  SDL_RenderFlush(renderer_);
  const SDL_Color tint = ToSdl(color);
  SDL_SetSurfaceColorMod(raster, tint.r, tint.g, tint.b);
  SDL_SetSurfaceAlphaMod(raster, tint.a);
  SDL_SetSurfaceBlendMode(raster, SDL_BLENDMODE_BLEND);
  SDL_Rect kept;
  SDL_GetClipRect(directTarget_, &kept);
  SDL_Rect clip{0, 0, directTarget_->w, directTarget_->h};
  if (SDL_RenderIsClipEnabled(renderer_)) {
    SDL_Rect set;
    SDL_RenderGetClipRect(renderer_, &set);
    SDL_IntersectRect(&set, &clip, &clip);
  }
  SDL_SetClipRect(directTarget_, &clip);
  SDL_BlitSurface(raster, nullptr, directTarget_, &at);
  SDL_SetClipRect(directTarget_, &kept);
  SDL_FreeSurface(raster);
  return true;
}

void SdlGraphics::DrawPlaceholder(Rect dest, float degrees, Vec2 pivot) {
  Vec2 about{dest.x + pivot.x * dest.width, dest.y + pivot.y * dest.height};
  Vec2 a = Rotate({dest.x, dest.y}, about, degrees);
  Vec2 b = Rotate({dest.x + dest.width, dest.y}, about, degrees);
  Vec2 c = Rotate({dest.x + dest.width, dest.y + dest.height}, about, degrees);
  Vec2 d = Rotate({dest.x, dest.y + dest.height}, about, degrees);
  DrawTriangles({{a, kPlaceholder},
                 {b, kPlaceholder},
                 {c, kPlaceholder},
                 {a, kPlaceholder},
                 {c, kPlaceholder},
                 {d, kPlaceholder}});
}

void SdlGraphics::DrawSprite(const std::string& sprite, Rect dest, float degrees, Vec2 pivot, Color color, bool flipX,
                             bool flipY) {
  // A negative extent is a mirror, as a negative scale is in the scene.
  if (dest.width < 0) {
    dest.x += dest.width;
    dest.width = -dest.width;
    pivot.x = 1 - pivot.x;
    flipX = !flipX;
  }
  if (dest.height < 0) {
    dest.y += dest.height;
    dest.height = -dest.height;
    pivot.y = 1 - pivot.y;
    flipY = !flipY;
  }
  if (dest.width <= 0 || dest.height <= 0 || color.a <= 0) return;
  if (degrees == 0 && !flipX && !flipY && DrawVisiblePart(sprite, dest, color)) return;
  // Texel for pixel on whole pixels where the size holds: a stretched copy takes SDL's software
  // renderer through its slow scaling blitters, and it is softer on every renderer.
  const int exactW = int(std::lround(dest.width)), exactH = int(std::lround(dest.height));
  const CachedTexture* tex = ExactSpriteTexture(sprite, exactW, exactH);
  if (planning_) {
    if (tex == nullptr && !planned_.contains(SpriteKey{sprite, exactW, exactH, true}))
      SpriteTexture(sprite, dest.width, dest.height);
    return;
  }
  SDL_FRect d{dest.x, FlipY(dest.y + dest.height), dest.width, dest.height};
  if (tex != nullptr) {
    d = {std::round(d.x), std::round(d.y), float(exactW), float(exactH)};
  } else {
    tex = SpriteTexture(sprite, dest.width, dest.height);
  }
  if (tex == nullptr) {
    DrawPlaceholder(dest, degrees, pivot);
    return;
  }
  SDL_Color tint = ToSdl(color);
  SDL_SetTextureColorMod(tex->texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex->texture, tint.a);
  if (degrees == 0 && !flipX && !flipY) {
    SDL_RenderCopyF(renderer_, tex->texture, nullptr, &d);
    return;
  }
  // SDL turns clockwise on a y-down screen, which is the same sense as anticlockwise with y up
  // negated.
  SDL_FPoint center{pivot.x * d.w, (1 - pivot.y) * d.h};
  int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
  SDL_RenderCopyExF(renderer_, tex->texture, nullptr, &d, -double(degrees), &center, SDL_RendererFlip(flip));
}

void SdlGraphics::DrawSpriteSliced(const std::string& sprite, Rect dest, Rect border, float borderScale, Color color) {
  if (dest.width <= 0 || dest.height <= 0 || color.a <= 0) return;
  SourceFile* source = Source(sprite);
  if (source->missing) {
    if (!planning_) DrawPlaceholder(dest, 0, {0, 0});
    return;
  }
  float left = std::max(0.f, border.x), bottom = std::max(0.f, border.y);
  float right = std::max(0.f, border.width), top = std::max(0.f, border.height);
  // Borders wider than the panel shrink together, as the corners of a too small panel would.
  float scale = borderScale > 0 ? borderScale : 1;
  if ((left + right) * scale > dest.width) scale = dest.width / (left + right);
  if ((bottom + top) * scale > dest.height) scale = dest.height / (bottom + top);
  // Rasterised so that the corners land one texel per screen pixel.
  const CachedTexture* tex = SpriteTexture(sprite, source->width * scale, source->height * scale);
  if (planning_) return;
  if (tex == nullptr) {
    DrawPlaceholder(dest, 0, {0, 0});
    return;
  }
  SDL_Color tint = ToSdl(color);
  SDL_SetTextureColorMod(tex->texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex->texture, tint.a);

  float kx = float(tex->width) / source->width, ky = float(tex->height) / source->height;
  // Texture columns and rows (rows top-down, as SDL has them).
  int sx[4] = {0, int(std::lround(left * kx)), tex->width - int(std::lround(right * kx)), tex->width};
  int sy[4] = {0, int(std::lround(top * ky)), tex->height - int(std::lround(bottom * ky)), tex->height};
  sx[2] = std::max(sx[1], sx[2]);
  sy[2] = std::max(sy[1], sy[2]);
  // Every slice edge on a whole pixel, the corners as many pixels as they have texels: edges between
  // pixels leave hairline seams where two slices each cover part of a pixel.
  float x0 = std::round(dest.x), x3 = std::round(dest.x + dest.width);
  float y0 = std::round(FlipY(dest.y + dest.height)), y3 = std::round(FlipY(dest.y));
  float dx[4] = {x0, x0 + float(sx[1]), x3 - float(tex->width - sx[2]), x3};
  float dy[4] = {y0, y0 + float(sy[1]), y3 - float(tex->height - sy[2]), y3};
  for (float* d : {dx, dy}) {
    if (d[1] > d[2]) d[1] = d[2] = std::round((d[1] + d[2]) * 0.5f);
    d[1] = std::clamp(d[1], d[0], d[3]);
    d[2] = std::clamp(d[2], d[1], d[3]);
  }
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      SDL_Rect s{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      SDL_FRect d{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
      if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) continue;
      SDL_RenderCopyF(renderer_, tex->texture, &s, &d);
    }
  }
}

TTF_Font* SdlGraphics::Font(FontFace face, int size) {
  if (!ttfReady_) return nullptr;
  FontKey key{int(face), size};
  auto it = fonts_.find(key);
  if (it != fonts_.end()) {
    fontUse_.splice(fontUse_.begin(), fontUse_, it->second.use);
    return it->second.font;
  }
  const char* file = FontFile(face);
  TTF_Font* font = nullptr;
  std::vector<std::filesystem::path> places;
  if (!fontDir_.empty()) places.push_back(fontDir_ / file);
  places.push_back(std::filesystem::path("/usr/share/fonts/truetype/dejavu") / file);
  for (const auto& place : places) {
    std::error_code ec;
    if (!std::filesystem::exists(place, ec)) continue;
    font = TTF_OpenFont(place.string().c_str(), size);
    if (font != nullptr) break;
  }
  if (font == nullptr) {
    if (warned_.insert(std::string("font:") + file).second)
      Log::Warning(std::string("font \"") + file + "\" not found; text is not drawn");
    return nullptr;
  }
  if (fontUse_.size() >= limits_.fonts) {
    FontKey old = fontUse_.back();
    fontUse_.pop_back();
    // Text textures made with that font stay valid: they are plain pixels by now.
    TTF_CloseFont(fonts_[old].font);
    fonts_.erase(old);
  }
  fontUse_.push_front(key);
  fonts_[key] = OpenFont{font, fontUse_.begin()};
  return font;
}

const SdlGraphics::CachedTexture* SdlGraphics::TextTexture(const std::string& utf8, FontFace face, int size) {
  // Colour is not part of the key: white glyphs are tinted when drawn, so a label that fades or
  // flashes keeps one texture.
  TextKey key{utf8, int(face), size};
  if (CachedTexture* hit = texts_.Find(key, frame_)) return hit;
  TTF_Font* font = Font(face, size);
  if (font == nullptr) return nullptr;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  if (surface == nullptr) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  CachedTexture entry{texture, surface->w, surface->h, frame_};
  SDL_FreeSurface(surface);
  if (texture == nullptr) return nullptr;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  CachedTexture* stored = texts_.Insert(key, entry, limits_.textTextures, SIZE_MAX, evicted_);
  for (SDL_Texture* t : evicted_) SDL_DestroyTexture(t);
  evicted_.clear();
  return stored;
}

void SdlGraphics::DrawText(const std::string& utf8, FontFace face, float pixelHeight, Vec2 anchor, TextAlign align,
                           Color color, float degrees) {
  // Text is made when drawn: a run takes a fraction of a millisecond, and the fonts are not to be
  // shared between threads.
  if (planning_ || utf8.empty() || color.a <= 0 || pixelHeight <= 0) return;
  int size = std::clamp(int(std::lround(pixelHeight)), 1, kMaxFontSize);
  const CachedTexture* tex = TextTexture(utf8, face, size);
  if (tex == nullptr) return;
  float w = float(tex->width), h = float(tex->height);
  float left = align == TextAlign::Left ? anchor.x : (align == TextAlign::Center ? anchor.x - w / 2 : anchor.x - w);
  SDL_FRect d{left, FlipY(anchor.y) - h / 2, w, h};
  SDL_Color tint = ToSdl(color);
  SDL_SetTextureColorMod(tex->texture, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(tex->texture, tint.a);
  if (degrees == 0) {
    SDL_RenderCopyF(renderer_, tex->texture, nullptr, &d);
    return;
  }
  SDL_FPoint center{anchor.x - left, h / 2};
  SDL_RenderCopyExF(renderer_, tex->texture, nullptr, &d, -double(degrees), &center, SDL_FLIP_NONE);
}

float SdlGraphics::MeasureText(const std::string& utf8, FontFace face, float pixelHeight) {
  if (utf8.empty() || pixelHeight <= 0) return 0;
  int size = std::clamp(int(std::lround(pixelHeight)), 1, kMaxFontSize);
  TextKey key{utf8, int(face), size};
  if (CachedTexture* hit = texts_.Find(key, frame_)) return float(hit->width);
  // Layouts measure the same words frame after frame (line breaking): they are shaped once.
  if (auto known = measured_.find(key); known != measured_.end()) return known->second;
  TTF_Font* font = Font(face, size);
  int w = 0, h = 0;
  if (font == nullptr || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) {
    // Without a font, a rough width keeps layouts from collapsing.
    size_t codepoints = size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    return 0.55f * float(size) * float(codepoints);
  }
  constexpr size_t kMaxMeasures = 4096;
  if (measured_.size() >= kMaxMeasures) measured_.clear();
  measured_.emplace(std::move(key), float(w));
  return float(w);
}

void SdlGraphics::DrawTriangles(const std::vector<Vertex>& vertices) {
  size_t n = vertices.size() - vertices.size() % 3;
  if (n == 0 || planning_) return;
  vertexBuffer_.resize(n);
  float h = float(height());
  for (size_t i = 0; i < n; ++i) {
    const Vertex& v = vertices[i];
    vertexBuffer_[i] = SDL_Vertex{SDL_FPoint{v.position.x, h - v.position.y}, ToSdl(v.color), SDL_FPoint{0, 0}};
  }
  SDL_RenderGeometry(renderer_, nullptr, vertexBuffer_.data(), int(n), nullptr, 0);
}

void SdlGraphics::SetClip(std::optional<Rect> clip) {
  if (planning_) return;
  if (!clip) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    return;
  }
  // Whole pixels, so that two clips that meet leave neither a gap nor an overlap.
  const int x0 = int(std::lround(clip->x)), x1 = int(std::lround(clip->x + clip->width));
  const int y0 = int(std::lround(FlipY(clip->y + clip->height))), y1 = int(std::lround(FlipY(clip->y)));
  SDL_Rect r{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  SDL_RenderSetClipRect(renderer_, &r);
}

void SdlGraphics::Clear(Color color) {
  if (planning_) return;
  SDL_Color c = ToSdl(color);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderClear(renderer_);
}
