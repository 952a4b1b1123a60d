// Log lines: "[level] text" on stderr unless a test captures them.
#include "platform/log.hpp"

#include <cstdio>

namespace Log {
namespace {
// Sends each log line to stderr, or to the innermost living Capture when there is one; captures
// form a stack linked through outer_, with its top here.
Capture* g_capture = nullptr;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

void Write(LogLevel level, const std::string& text) {
  if (g_capture != nullptr) {
    g_capture->lines_.push_back({level, text});
    return;
  }
  std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
}

Capture::Capture() : outer_(g_capture) { g_capture = this; }
// Puts back the capture that was in force before, or null, so captures must end in the reverse
// order of their creation.
Capture::~Capture() { g_capture = outer_; }

bool Capture::Contains(LogLevel level, const std::string& fragment) const {
  for (const Line& line : lines_) {
    if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace Log
