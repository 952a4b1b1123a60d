// Writing a whole file where the user pointed, with every step checked.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Creates or replaces `file` with `bytes`. No folder is made on the way: a missing folder is an error.
// On failure `why` says what went wrong and a regular file left cut short is removed, so that no
// half-written file passes for a good one.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& why);
