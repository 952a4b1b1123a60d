// Writing a whole file where the user pointed, with every step checked.
#include "platform/write_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string& why) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    why = "it is a folder";
    return false;
  }
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  // A full disk shows only at the flush or the close, so both are checked.
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok) return true;
  why = std::strerror(err);
  if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
  return false;
}
