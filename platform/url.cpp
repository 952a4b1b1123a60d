// The URL call over SDL, with a replaceable opener for tests.
#include "platform/url.hpp"

#include <SDL2/SDL.h>

#include "platform/log.hpp"
#include "platform/world.hpp"

namespace {
// Vets an address, then passes it to the replacement opener if one is set, otherwise to SDL. The
// replacement lives in the current World's statics, so it is dropped with that World and sees only
// openable addresses.
struct Opener {
  std::function<bool(const std::string&)> open;
};

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

bool Url::IsOpenable(const std::string& address) {
  const bool web = StartsWith(address, "https://") || StartsWith(address, "http://");
  if (!web || address.size() > 2048) return false;
  // Unsigned, so UTF-8 bytes above 0x7f pass; negative chars would count as control characters.
  for (unsigned char c : address)
    if (c <= ' ' || c == 0x7f) return false;
  return address.find("://") + 3 < address.size();
}

bool Url::Open(const std::string& address) {
  if (!IsOpenable(address)) {
    if (!address.empty()) Log::Warning("Not an address to open: " + address);
    return false;
  }
  if (auto& opener = World::current().statics<Opener>().open) return opener(address);
  if (SDL_OpenURL(address.c_str()) != 0) {
    Log::Warning(std::string("Cannot open ") + address + ": " + SDL_GetError());
    return false;
  }
  return true;
}

void Url::SetOpener(std::function<bool(const std::string&)> opener) {
  World::current().statics<Opener>().open = std::move(opener);
}
