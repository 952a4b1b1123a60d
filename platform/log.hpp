// Plain text log lines on stderr, with a capture hook for tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

enum class LogLevel { Info, Warning, Error };

namespace Log {

void Write(LogLevel level, const std::string& text);
inline void Info(const std::string& text) { Write(LogLevel::Info, text); }
inline void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
inline void Error(const std::string& text) { Write(LogLevel::Error, text); }

// "info", "warning" or "error": the word that starts each line.
const char* LevelName(LogLevel level);

// While a capture lives, lines go to it instead of stderr (the innermost capture wins).
class Capture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  const std::vector<Line>& lines() const { return lines_; }
  bool Contains(LogLevel level, const std::string& fragment) const;
  void Clear() { lines_.clear(); }

 private:
  friend void Write(LogLevel, const std::string&);
  std::vector<Line> lines_;
  Capture* outer_;
};

}  // namespace Log
