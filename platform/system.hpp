// What the game asks of the operating system: opening web or store addresses, the kind of device,
// where the program and its files are.
#pragma once

#include <filesystem>
#include <string>

// Hands `url` to the system's browser or store. Only addresses with a scheme ("https://...",
// "market://...") and no control characters or spaces are passed on; nothing goes through a shell.
// False when refused or when the system could not open it.
bool OpenUrl(const std::string& url);

// True on phones and tablets (Android, iOS).
bool IsMobilePlatform();

// True when `url` is an address OpenUrl would pass on.
bool IsOpenableUrl(const std::string& url);

// The folder that holds the running program; empty when the system cannot tell.
std::filesystem::path ProgramDir();

// `programDir` / `installed` when that folder exists (the program runs from where it was installed),
// otherwise `builtIn`.
std::filesystem::path FindAssetDir(const std::filesystem::path& programDir, const std::filesystem::path& installed,
                                   const std::filesystem::path& builtIn);

// The game's authored files: the installed copy beside the program, or else the source tree the
// program was built from. Looked up once.
const std::filesystem::path& AssetDir();
