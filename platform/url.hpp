// Opening a web or store address in the system's browser or store application.
#pragma once

#include <functional>
#include <string>

namespace Url {
// Whether `address` may be handed to the system: an http or https address without spaces or
// control characters. Anything else (a file, a command, an option) is never opened.
bool IsOpenable(const std::string& address);
// Hands an openable address to the system's URL handler (SDL_OpenURL, no shell); returns whether it
// was handed over. Only a player's choice calls it: the game opens nothing on its own.
bool Open(const std::string& address);
// Tests see the addresses instead of the system opening them; an empty opener restores the system.
void SetOpener(std::function<bool(const std::string&)> opener);
}  // namespace Url
