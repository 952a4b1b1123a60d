// What the game asks of the operating system: opening web or store addresses, the kind of device.
#pragma once

#include <string>

// Hands `url` to the system's browser or store. Only addresses with a scheme ("https://...",
// "market://...") and no control characters or spaces are passed on; nothing goes through a shell.
// False when refused or when the system could not open it.
bool OpenUrl(const std::string& url);

// True on phones and tablets (Android, iOS).
bool IsMobilePlatform();

// True when `url` is an address OpenUrl would pass on.
bool IsOpenableUrl(const std::string& url);
