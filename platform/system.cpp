// What the game asks of the operating system: opening web or store addresses, the kind of device,
// where the program and its files are.
#include "platform/system.hpp"

#include <SDL.h>

#include <cctype>
#include <cstring>

#include "platform/log.hpp"

bool IsOpenableUrl(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size()) return false;
  if (!std::isalpha((unsigned char)url[0])) return false;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = (unsigned char)url[i];
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  // Spaces and control characters never belong in an address; refusing them keeps a crafted
  // string from reaching the opener as something else.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

bool OpenUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Log::Warning("not an address that can be opened: \"" + url + "\"");
    return false;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("could not open " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

bool IsMobilePlatform() {
  const char* platform = SDL_GetPlatform();
  return std::strcmp(platform, "Android") == 0 || std::strcmp(platform, "iOS") == 0;
}

std::filesystem::path ProgramDir() {
  char* base = SDL_GetBasePath();
  if (base == nullptr) return {};
  std::filesystem::path dir(base);
  SDL_free(base);
  return dir;
}

std::filesystem::path FindAssetDir(const std::filesystem::path& programDir, const std::filesystem::path& installed,
                                   const std::filesystem::path& builtIn) {
  if (!programDir.empty()) {
    std::filesystem::path candidate = (programDir / installed).lexically_normal();
    std::error_code ec;
    if (std::filesystem::is_directory(candidate, ec)) return candidate;
  }
  return builtIn;
}

const std::filesystem::path& AssetDir() {
  static const std::filesystem::path dir = FindAssetDir(ProgramDir(), M3_INSTALLED_ASSET_DIR, M3_ASSET_DIR);
  return dir;
}
