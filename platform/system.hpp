// What the game asks of the operating system: the kind of device, where the program and its files are
// (web and store addresses open through platform/url.hpp).
#pragma once

#include <filesystem>
#include <string>

// True on phones and tablets (Android, iOS).
bool IsMobilePlatform();

// The folder that holds the running program; empty when the system cannot tell.
std::filesystem::path ProgramDir();

// `programDir` / `installed` when that folder exists (the program runs from where it was installed),
// otherwise `builtIn`.
std::filesystem::path FindAssetDir(const std::filesystem::path& programDir, const std::filesystem::path& installed,
                                   const std::filesystem::path& builtIn);

// The game's authored files: the installed copy beside the program, or else the source tree the
// program was built from. Looked up once.
const std::filesystem::path& AssetDir();
