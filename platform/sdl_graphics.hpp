// The drawing device over an SDL renderer: rasterised SVG and PNG sprites, text and triangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/graphics.hpp"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;
struct _TTF_Font;

// Everything here is in screen pixels with the origin bottom-left and y up; the flip to SDL's
// top-left pixels happens in this class only. Sprites and texts are cached as textures, each cache
// bounded and evicted least recently used first, so the same frame drawn again costs no rasterising.
class SdlGraphics final : public Graphics {
 public:
  struct Limits {
    size_t spriteTextures = 256;  // (file, raster size) pairs kept
    size_t textTextures = 512;    // (string, face, size) runs kept
    size_t fonts = 24;            // (face, size) fonts kept open
    // Bytes of sprite rasters kept: a screen-sized picture is 2 MiB at 540 x 960 and 10 MiB at
    // 1080 x 2340, so the count alone does not bound the memory. The rasters of the frame being
    // drawn stay even past it.
    size_t spriteBytes = size_t{40} << 20;
  };

  // Draws through `renderer`, which the caller owns and keeps alive longer than this object.
  // Sprite names are looked up in `spriteDir`; fonts first in `fontDir`, then in the system's
  // DejaVu folder.
  SdlGraphics(SDL_Renderer* renderer, std::filesystem::path spriteDir, std::filesystem::path fontDir = {});
  SdlGraphics(SDL_Renderer* renderer, std::filesystem::path spriteDir, std::filesystem::path fontDir, Limits limits);
  ~SdlGraphics() override;
  SdlGraphics(const SdlGraphics&) = delete;
  SdlGraphics& operator=(const SdlGraphics&) = delete;

  int width() const override;
  int height() const override;

  void DrawSprite(const std::string& sprite, Rect dest, float degrees, Vec2 pivot, Color color, bool flipX = false,
                  bool flipY = false) override;
  void DrawSpriteSliced(const std::string& sprite, Rect dest, Rect border, float borderScale, Color color) override;
  void DrawText(const std::string& utf8, FontFace face, float pixelHeight, Vec2 anchor, TextAlign align, Color color,
                float degrees = 0) override;
  float MeasureText(const std::string& utf8, FontFace face, float pixelHeight) override;
  void DrawTriangles(const std::vector<Vertex>& vertices) override;
  void Clear(Color color) override;
  void SetClip(std::optional<Rect> clip) override;

  // Runs `drawFrame` without drawing, to learn which rasters its calls lack, and makes those on worker
  // threads side by side; the same calls made next then find them all. What is drawn is the same as
  // without it, only sooner: each raster is made by the same code, and every choice (which size,
  // which cut) is still taken when the frame is really drawn.
  // The exact rasters of big pictures are the exception: they are made in the background, and the
  // frames drawn meanwhile show the picture from its bucket, as they did before its size held.
  void RasteriseAhead(const std::function<void()>& drawFrame);
  // Caches the exact rasters made in the background by now, or when `wait`, all of them.
  void TakeBackgroundRasters(bool wait);
  // For a software renderer that draws into `target` and whose frames are drawn one at a time, far
  // apart (headless runs that draw only the frames they save): the visible parts of pictures far
  // bigger than the screen are rasterised and put straight onto the target instead of into a
  // texture kept for later frames. The same pixels, without a texture as big as the screen beside
  // the raster it was made from; each frame drawn rasterises them again.
  void DrawBigCutsInto(SDL_Surface* target) { directTarget_ = target; }
  // Drops every texture and font, e.g. after the renderer lost its device.
  void ClearCaches();
  // Ends a drawn frame. A sprite drawn at one size in kSteadyFrames drawn frames, none of them more
  // than kForgetFrames after the one before, gets a raster of exactly that size, drawn texel for
  // pixel: a size that holds, and each size a pulse keeps coming back to. Sizes passed through once
  // (a chip shrinking as it is crushed) stay on the size buckets.
  void FrameDrawn();
  static constexpr int kSteadyFrames = 3;
  static constexpr uint64_t kForgetFrames = 90;

  size_t spriteTextureCount() const { return sprites_.size(); }
  size_t spriteTextureBytes() const { return sprites_.bytes(); }
  size_t textTextureCount() const { return texts_.size(); }
  // The intrinsic size of a sprite file (SVG user units or PNG pixels); zero when it cannot be read.
  Vec2 SpriteSize(const std::string& sprite);

  // The raster edge used for a wanted edge of `pixels`: rounded up to a bucket so that small size
  // changes (a pulsing chip) reuse one texture.
  static int SizeBucket(float pixels);

 private:
  struct SourceFile;
  struct CachedTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    uint64_t lastFrame = 0;  // the drawn frame that last used it
    size_t bytes() const { return size_t(width) * size_t(height) * 4; }
  };
  // A map bounded by count and by bytes whose least recently used entries go first; the caller
  // frees what falls out. Entries used in the frame of the one inserted stay past the byte bound: a
  // frame that needs more would otherwise rasterise its pictures again every time it is drawn.
  template <class Key, class Hash>
  class Lru {
   public:
    CachedTexture* Find(const Key& key, uint64_t frame) {
      auto it = index_.find(key);
      if (it == index_.end()) return nullptr;
      order_.splice(order_.begin(), order_, it->second);
      it->second->second.lastFrame = frame;
      return &it->second->second;
    }
    CachedTexture* Insert(const Key& key, CachedTexture value, size_t limit, size_t byteLimit,
                          std::vector<SDL_Texture*>& evicted) {
      while (!order_.empty() && (order_.size() >= limit || (bytes_ + value.bytes() > byteLimit &&
                                                            order_.back().second.lastFrame != value.lastFrame))) {
        evicted.push_back(order_.back().second.texture);
        bytes_ -= order_.back().second.bytes();
        index_.erase(order_.back().first);
        order_.pop_back();
      }
      order_.emplace_front(key, value);
      index_[key] = order_.begin();
      bytes_ += value.bytes();
      return &order_.front().second;
    }
    // The texture under `key`, taken out of the cache for the caller to free; null when absent.
    SDL_Texture* Take(const Key& key) {
      auto it = index_.find(key);
      if (it == index_.end()) return nullptr;
      SDL_Texture* texture = it->second->second.texture;
      bytes_ -= it->second->second.bytes();
      order_.erase(it->second);
      index_.erase(it);
      return texture;
    }
    template <class Free>
    void Clear(Free free) {
      for (auto& entry : order_) free(entry.second.texture);
      order_.clear();
      index_.clear();
      bytes_ = 0;
    }
    size_t size() const { return order_.size(); }
    size_t bytes() const { return bytes_; }

   private:
    size_t bytes_ = 0;
    std::list<std::pair<Key, CachedTexture>> order_;
    std::unordered_map<Key, typename std::list<std::pair<Key, CachedTexture>>::iterator, Hash> index_;
  };
  struct SpriteKey {
    std::string file;
    int width;
    int height;
    bool exact = false;  // stretched to exactly width x height rather than scaled evenly to cover it
    bool operator==(const SpriteKey&) const = default;
  };
  struct SpriteKeyHash {
    size_t operator()(const SpriteKey& k) const {
      return std::hash<std::string>()(k.file) ^
             (size_t(k.width) * 0x9E3779B1u + size_t(k.height) * 0x85EBCA77u + size_t(k.exact));
    }
  };
  struct SteadySize {
    uint64_t lastFrame = 0;
    int frames = 0;  // drawn frames in which the size was asked for, none kForgetFrames after the last
  };
  struct TextKey {
    std::string text;
    int face;
    int size;
    bool operator==(const TextKey&) const = default;
  };
  struct TextKeyHash {
    size_t operator()(const TextKey& k) const {
      return std::hash<std::string>()(k.text) ^ (size_t(k.face) * 0x9E3779B1u + size_t(k.size) * 0x85EBCA77u);
    }
  };
  struct FontKey {
    int face;
    int size;
    bool operator==(const FontKey&) const = default;
  };
  struct FontKeyHash {
    size_t operator()(const FontKey& k) const { return std::hash<int>()(k.face * 4099 + k.size); }
  };

  SourceFile* Source(const std::string& sprite);
  // The raster size bucket of `sprite` drawn at `pixelW` x `pixelH`.
  static SpriteKey BucketKey(const std::string& sprite, const SourceFile& source, float pixelW, float pixelH);
  // A texture of `sprite` rasterised to cover at least `pixelW` x `pixelH`; null when missing.
  const CachedTexture* SpriteTexture(const std::string& sprite, float pixelW, float pixelH);
  // The raster of exactly `pixelW` x `pixelH` once that size has been steady; null before, and for
  // pictures that cannot be stretched by their view box.
  const CachedTexture* ExactSpriteTexture(const std::string& sprite, int pixelW, int pixelH);
  // Rasterises SVG `bytes` at exactly the key's size into the sprite cache under `key`; null when it
  // does not come out at that size, and while planning (see RasteriseAhead).
  CachedTexture* CacheSvgRaster(const SpriteKey& key, std::string bytes);
  // Makes a texture of `surface`, which it frees, and caches it under `key`; null when it cannot.
  CachedTexture* CacheSurface(const SpriteKey& key, SDL_Surface* surface);
  void ExactRasterMade(const SpriteKey& key);
  // Notes a raster for RasteriseAhead to make; `exactSize` when it must come out at the key's size.
  void Plan(const SpriteKey& key, std::string svg, bool exactSize);
  const CachedTexture* TextTexture(const std::string& utf8, FontFace face, int size);
  _TTF_Font* Font(FontFace face, int size);
  void DrawPlaceholder(Rect dest, float degrees, Vec2 pivot);
  // Draws SVG `bytes` rasterised at `at`'s size onto the direct target at `at` (top-left pixels), as
  // the software renderer would draw its texture there; false when it does not come out at that size.
  bool BlitSvgRaster(const std::string& bytes, SDL_Rect at, Color color);
  // Draws only the on-screen part of an SVG sprite that reaches far past the screen, rasterised at
  // the size it shows; false when the sprite is drawn whole instead.
  bool DrawVisiblePart(const std::string& sprite, Rect dest, Color color);
  float FlipY(float y) const { return float(height()) - y; }

  SDL_Renderer* renderer_;
  std::filesystem::path spriteDir_;
  std::filesystem::path fontDir_;
  Limits limits_;
  std::unordered_map<std::string, std::unique_ptr<SourceFile>> sources_;
  std::set<std::string> warned_;
  Lru<SpriteKey, SpriteKeyHash> sprites_;
  std::unordered_map<SpriteKey, SteadySize, SpriteKeyHash> steady_;
  std::unordered_set<SpriteKey, SpriteKeyHash> exactMade_;  // exact sizes that were steady once
  struct RasterJob {
    SpriteKey key;
    std::string svg;
    bool exactSize;
  };
  bool planning_ = false;  // calls only note what they lack, drawing nothing
  std::unordered_set<SpriteKey, SpriteKeyHash> planned_;
  std::vector<RasterJob> jobs_;
  std::unordered_map<SpriteKey, std::future<SDL_Surface*>, SpriteKeyHash> background_;
  // Rasters of this many pixels or more are big: made in the background once steady, kept once.
  static constexpr int kBigRaster = 256 * 256;
  SDL_Surface* directTarget_ = nullptr;  // see DrawBigCutsInto
  uint64_t frame_ = 1;
  Lru<TextKey, TextKeyHash> texts_;
  std::unordered_map<TextKey, float, TextKeyHash> measured_;  // widths of runs measured, not drawn
  std::vector<SDL_Texture*> evicted_;
  struct OpenFont {
    _TTF_Font* font = nullptr;
    std::list<FontKey>::iterator use;
  };
  std::unordered_map<FontKey, OpenFont, FontKeyHash> fonts_;
  std::list<FontKey> fontUse_;
  std::vector<SDL_Vertex> vertexBuffer_;
  bool ttfReady_ = false;
};
