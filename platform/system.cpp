// What the game asks of the operating system: the kind of device, where the program and its files are.
#include "platform/system.hpp"

#include <SDL.h>

#include <cstring>

#include "platform/log.hpp"

// Answers platform questions through SDL and picks the asset folder, preferring one found relative
// to the program over the built-in path.
bool IsMobilePlatform() {
  const char* platform = SDL_GetPlatform();
  return std::strcmp(platform, "Android") == 0 || std::strcmp(platform, "iOS") == 0;
}

std::filesystem::path ProgramDir() {
  char* base = SDL_GetBasePath();
  if (base == nullptr) return {};
  std::filesystem::path dir(base);
  // The path has already copied the text, so SDL's buffer can go.
  SDL_free(base);
  return dir;
}

std::filesystem::path FindAssetDir(const std::filesystem::path& programDir, const std::filesystem::path& installed,
                                   const std::filesystem::path& builtIn) {
  // With an empty programDir, a relative installed path would resolve against the current folder.
  if (!programDir.empty()) {
    std::filesystem::path candidate = (programDir / installed).lexically_normal();
    std::error_code ec;
    // With an error code, a failed lookup yields false instead of throwing, and builtIn is
    // returned unchecked.
    if (std::filesystem::is_directory(candidate, ec)) return candidate;
  }
  return builtIn;
}

const std::filesystem::path& AssetDir() {
  static const std::filesystem::path dir = FindAssetDir(ProgramDir(), M3_INSTALLED_ASSET_DIR, M3_ASSET_DIR);
  return dir;
}
