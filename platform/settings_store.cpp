// Settings file format, crash-safe saving with a backup, and the per-user data folder.
#include "platform/settings_store.hpp"

#include <SDL_filesystem.h>
#include <SDL_stdinc.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

#include "platform/log.hpp"

// The file is length-prefixed text, readable in an editor yet able to carry any bytes:
//
//   seedgarden settings 1\n
//   <entry count>\n
//   <type> <key length>:<key bytes> <value length>:<value bytes>\n      (once per entry, keys sorted)
//   end <length of everything above> <CRC-32 of everything above, 8 lowercase hex digits>\n
//
// type is 's' (text), 'i' (decimal integer) or 'f' (the float's bits as 8 lowercase hex digits).
// A file is accepted only if it is exactly what Serialize would write for the entries it holds, so
// the structure pins where the trailer must sit (a truncated file cannot reach it, appended bytes
// follow it), and the CRC catches any change confined to one byte with certainty.

namespace {

constexpr std::string_view kHeader = "seedgarden settings 1\n";
constexpr std::string_view kTrailer = "end ";

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

std::uint32_t Crc32(std::string_view data) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (char ch : data) c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string Hex8(std::uint32_t v) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(8, '0');
  for (int i = 7; i >= 0; --i) {
    out[static_cast<std::size_t>(i)] = kDigits[v & 0xFu];
    v >>= 4;
  }
  return out;
}

template <typename T>
std::string Decimal(T v) {
  std::array<char, 32> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  (void)ec;
  return std::string(buf.data(), end);
}

void AppendField(std::string& out, std::string_view bytes) {
  out += Decimal(bytes.size());
  out += ':';
  out += bytes;
}

template <typename Entries>
std::string Serialize(const Entries& entries) {
  std::string out(kHeader);
  out += Decimal(entries.size());
  out += '\n';
  for (const auto& [key, value] : entries) {
    std::string text;
    char type = 's';
    if (const auto* s = std::get_if<std::string>(&value)) {
      text = *s;
    } else if (const auto* i = std::get_if<int>(&value)) {
      type = 'i';
      text = Decimal(*i);
    } else {
      type = 'f';
      text = Hex8(std::bit_cast<std::uint32_t>(std::get<float>(value)));
    }
    out += type;
    out += ' ';
    AppendField(out, key);
    out += ' ';
    AppendField(out, text);
    out += '\n';
  }
  const std::size_t body = out.size();
  const std::uint32_t crc = Crc32(out);
  out += kTrailer;
  out += Decimal(body);
  out += ' ';
  out += Hex8(crc);
  out += '\n';
  return out;
}

// Reads from a position in the file, failing (never throwing) at the first byte out of place.
class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  std::size_t pos() const { return pos_; }
  bool AtEnd() const { return pos_ == data_.size(); }

  bool Literal(std::string_view text) {
    if (data_.substr(pos_, text.size()) != text) return false;
    pos_ += text.size();
    return true;
  }

  // Decimal digits up to `stop`, which is consumed too. The value is bounded by the file's size, so
  // no count or length read from a damaged file can ask for more memory than the file itself.
  std::optional<std::size_t> Number(char stop) {
    std::size_t value = 0;
    const std::size_t start = pos_;
    while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
      value = value * 10 + static_cast<std::size_t>(data_[pos_] - '0');
      if (value > data_.size()) return std::nullopt;
      ++pos_;
    }
    if (pos_ == start || !Literal(std::string_view(&stop, 1))) return std::nullopt;
    return value;
  }

  std::optional<std::string_view> Field() {
    const auto length = Number(':');
    if (!length || *length > data_.size() - pos_) return std::nullopt;
    std::string_view bytes = data_.substr(pos_, *length);
    pos_ += *length;
    return bytes;
  }

  std::optional<char> Byte() {
    if (AtEnd()) return std::nullopt;
    return data_[pos_++];
  }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

std::optional<std::uint32_t> ParseHex8(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  std::uint32_t v = 0;
  for (char c : text) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    v = (v << 4) | digit;
  }
  return v;
}

template <typename Entries>
std::optional<Entries> Parse(std::string_view data, std::string& why) {
  using Value = typename Entries::mapped_type;
  Reader in(data);
  if (!in.Literal(kHeader)) {
    why = "unknown header";
    return std::nullopt;
  }
  const auto count = in.Number('\n');
  if (!count) {
    why = "bad entry count";
    return std::nullopt;
  }
  Entries entries;
  for (std::size_t n = 0; n < *count; ++n) {
    const auto type = in.Byte();
    std::optional<std::string_view> key;
    std::optional<std::string_view> text;
    if (!type || !in.Literal(" ") || !(key = in.Field()) || !in.Literal(" ") || !(text = in.Field()) ||
        !in.Literal("\n")) {
      why = "entry " + Decimal(n + 1) + " is cut or malformed";
      return std::nullopt;
    }
    Value value;
    if (*type == 's') {
      value = std::string(*text);
    } else if (*type == 'i') {
      int i = 0;
      auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), i);
      if (ec != std::errc() || end != text->data() + text->size()) {
        why = "entry " + Decimal(n + 1) + " has a bad integer";
        return std::nullopt;
      }
      value = i;
    } else if (*type == 'f') {
      const auto bits = ParseHex8(*text);
      if (!bits) {
        why = "entry " + Decimal(n + 1) + " has a bad float";
        return std::nullopt;
      }
      value = std::bit_cast<float>(*bits);
    } else {
      why = "entry " + Decimal(n + 1) + " has an unknown type";
      return std::nullopt;
    }
    entries.insert_or_assign(std::string(*key), std::move(value));
  }
  const std::size_t body = in.pos();
  if (!in.Literal(kTrailer)) {
    why = "no trailer after the entries";
    return std::nullopt;
  }
  const auto length = in.Number(' ');
  const auto crc_start = in.pos();
  const auto crc = ParseHex8(data.substr(crc_start, 8));
  if (!length || !crc || *length != body) {
    why = "bad trailer";
    return std::nullopt;
  }
  Reader tail(data.substr(crc_start + 8));
  if (!tail.Literal("\n") || !tail.AtEnd()) {
    why = "bytes after the trailer";
    return std::nullopt;
  }
  if (*crc != Crc32(data.substr(0, body))) {
    why = "checksum mismatch";
    return std::nullopt;
  }
  // Catches what the checksum alone would let through when a file is written by hand or damaged
  // in a way that happens to keep the checksum: unsorted or repeated keys, leading zeros, "-0".
  if (Serialize(entries) != data) {
    why = "not in canonical form";
    return std::nullopt;
  }
  return entries;
}

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Settings are a few kilobytes; a file far larger (or one that never ends, such as a link to /dev/zero)
// is damage, and reading it whole would only run out of memory.
constexpr std::size_t kMaxFileBytes = std::size_t{4} << 20;
// Damaged files are kept as "<name>.damaged", then ".damaged.2" up to this number.
constexpr int kDamagedCopies = 9;

enum class ReadResult { Ok, Missing, Failed, TooLarge };

ReadResult ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string& why) {
  out.clear();
  int fd = -1;
  do {
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
    why = ErrnoText(errno);
    return ReadResult::Failed;
  }
  std::array<char, 65536> buf{};
  for (;;) {
    const ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = ErrnoText(errno);
      ::close(fd);
      return ReadResult::Failed;
    }
    if (n == 0) break;
    if (out.size() + static_cast<std::size_t>(n) > kMaxFileBytes) {
      why = "larger than " + Decimal(kMaxFileBytes) + " bytes";
      out.clear();
      ::close(fd);
      return ReadResult::TooLarge;
    }
    out.append(buf.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return ReadResult::Ok;
}

// Creates or replaces `file` with `data` and makes the bytes durable before returning true.
bool WriteDurable(const std::filesystem::path& file, std::string_view data, std::string& why) {
  int fd = -1;
  do {
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    why = "open " + file.string() + ": " + ErrnoText(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "write " + file.string() + ": " + ErrnoText(errno);
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  int rc = 0;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    why = "fsync " + file.string() + ": " + ErrnoText(errno);
    ::close(fd);
    return false;
  }
  // A close error can report a write that failed late (network filesystems); on Linux the descriptor
  // is gone either way, so it is never retried.
  if (::close(fd) != 0 && errno != EINTR) {
    why = "close " + file.string() + ": " + ErrnoText(errno);
    return false;
  }
  return true;
}

bool SyncDirectory(const std::filesystem::path& dir, std::string& why) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    why = "open folder " + dir.string() + ": " + ErrnoText(errno);
    return false;
  }
  int rc = 0;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  const int err = errno;
  ::close(fd);
  // Some filesystems cannot sync a folder at all; the rename is as durable there as it gets.
  if (rc != 0 && err != EINVAL && err != ENOTSUP) {
    why = "fsync folder " + dir.string() + ": " + ErrnoText(err);
    return false;
  }
  return true;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
  std::filesystem::path out = file;
  out += suffix;
  return out;
}

void RemoveIfPresent(const std::filesystem::path& file) { ::unlink(file.c_str()); }

void StepDone(const char* step) {
  if (SettingsStore::save_step_hook != nullptr) SettingsStore::save_step_hook(step);
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : path_(std::move(file)) { Load(); }

std::filesystem::path SettingsStore::BackupPath() const { return WithSuffix(path_, ".bak"); }

std::string SettingsStore::GetString(const std::string& key, const std::string& def) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return def;
  const auto* value = std::get_if<std::string>(&it->second);
  return value != nullptr ? *value : def;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) { entries_[key] = value; }

int SettingsStore::GetInt(const std::string& key, int def) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return def;
  const auto* value = std::get_if<int>(&it->second);
  return value != nullptr ? *value : def;
}

void SettingsStore::SetInt(const std::string& key, int value) { entries_[key] = value; }

float SettingsStore::GetFloat(const std::string& key, float def) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return def;
  const auto* value = std::get_if<float>(&it->second);
  return value != nullptr ? *value : def;
}

void SettingsStore::SetFloat(const std::string& key, float value) { entries_[key] = value; }

bool SettingsStore::HasKey(const std::string& key) const { return entries_.find(key) != entries_.end(); }

void SettingsStore::DeleteKey(const std::string& key) { entries_.erase(key); }

void SettingsStore::DeleteAll() { entries_.clear(); }

std::filesystem::path SettingsStore::DamagedPath(const std::filesystem::path& file) {
  return WithSuffix(file, ".damaged");
}

void SettingsStore::Load() {
  entries_.clear();
  unreadable_.clear();
  damaged_.clear();
  std::string data;
  std::string main_why;
  ReadResult main = ReadWholeFile(path_, data, main_why);
  if (main == ReadResult::Ok) {
    if (auto parsed = Parse<Entries>(data, main_why)) {
      entries_ = std::move(*parsed);
      return;
    }
  }
  std::string backup_why;
  ReadResult backup = ReadWholeFile(BackupPath(), data, backup_why);
  if (main == ReadResult::Missing && backup == ReadResult::Missing) return;

  // A file that is there but cannot be read may hold the only copy of the player's progress: nothing
  // may replace it, so this run keeps its changes in memory.
  for (const auto& [result, file, why] :
       {std::tuple{main, path_, main_why}, std::tuple{backup, BackupPath(), backup_why}}) {
    if (result == ReadResult::Failed && unreadable_.empty()) {
      unreadable_ = file.string() + " cannot be read (" + why + ")";
    }
  }
  const bool mainDamaged = main == ReadResult::Ok || main == ReadResult::TooLarge;
  if (mainDamaged) damaged_.push_back(path_);

  const std::string main_state = main == ReadResult::Missing ? "is missing" : "is unusable (" + main_why + ")";
  bool loaded = false;
  if (backup == ReadResult::Ok) {
    if (auto parsed = Parse<Entries>(data, backup_why)) {
      entries_ = std::move(*parsed);
      loaded = true;
      Log::Warning("Settings file " + path_.string() + " " + main_state + "; loaded the backup " +
                   BackupPath().string());
    } else {
      damaged_.push_back(BackupPath());
    }
  } else if (backup == ReadResult::TooLarge) {
    damaged_.push_back(BackupPath());
  } else if (backup == ReadResult::Missing) {
    backup_why = "missing";
  }
  if (!loaded) {
    Log::Warning("Settings file " + path_.string() + " " + main_state + " and its backup is unusable (" + backup_why +
                 "); starting with empty settings");
  }
  if (!unreadable_.empty()) {
    Log::Error("Settings file " + unreadable_ + "; it is left untouched and nothing will be saved this time");
  }
}

// A damaged file is renamed aside rather than replaced, so that whatever it still holds can be
// recovered by hand. An older damaged copy is never replaced either: the next free number is taken.
bool SettingsStore::KeepDamagedFiles(std::string& why) {
  for (const std::filesystem::path& file : damaged_) {
    std::filesystem::path aside = DamagedPath(file);
    for (int n = 2;; ++n) {
      if (::link(file.c_str(), aside.c_str()) == 0) break;
      if (errno == ENOENT) break;  // gone already: nothing left to keep
      if (errno == EEXIST && n <= kDamagedCopies) {
        aside = WithSuffix(DamagedPath(file), ("." + Decimal(n)).c_str());
        continue;
      }
      // Filesystems without hard links, or every name taken: a rename keeps it too. Only the newest
      // damaged copy is ever replaced, so that a file damaged at every start cannot stop the saves.
      const std::string err = ErrnoText(errno);
      if ((errno == EEXIST || ::access(aside.c_str(), F_OK) != 0) && ::rename(file.c_str(), aside.c_str()) == 0) break;
      why = "keep " + file.string() + " as " + aside.string() + ": " + err;
      return false;
    }
    if (::access(aside.c_str(), F_OK) == 0) Log::Warning("Damaged settings file kept as " + aside.string());
  }
  damaged_.clear();
  return true;
}

// The order of steps is what makes a kill harmless at any instant:
//   1. the new content goes to "<name>.tmp" and is fsynced: the target and backup are untouched;
//   2. if the target is intact it becomes the backup through a hard link renamed over "<name>.bak",
//      so the target never disappears, and a damaged target never replaces a good backup;
//   3. the temporary file is renamed over the target, atomically: old or new, never a mix;
//   4. the folder is fsynced so that the renames survive a power cut too.
// Leftover scratch files from an interrupted save are never read and are replaced by the next save.
bool SettingsStore::Save() {
  const std::string data = Serialize(entries_);
  const std::filesystem::path dir = path_.has_parent_path() ? path_.parent_path() : std::filesystem::path(".");
  const std::filesystem::path tmp = WithSuffix(path_, ".tmp");
  const std::filesystem::path backup = BackupPath();
  const std::filesystem::path backup_tmp = WithSuffix(path_, ".bak.tmp");
  auto fail = [&](const std::string& why) {
    Log::Error("Could not save settings to " + path_.string() + ": " + why);
    return false;
  };
  if (!unreadable_.empty()) return false;  // said once at load; repeating it every page would bury the log

  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail("create folder " + dir.string() + ": " + ec.message());

  std::string why;
  if (!WriteDurable(tmp, data, why)) {
    RemoveIfPresent(tmp);
    return fail(why);
  }
  StepDone("temporary written");
  if (!KeepDamagedFiles(why)) {
    RemoveIfPresent(tmp);
    return fail(why);
  }

  std::string previous;
  std::string ignored;
  if (ReadWholeFile(path_, previous, ignored) == ReadResult::Ok && Parse<Entries>(previous, ignored)) {
    RemoveIfPresent(backup_tmp);
    // Filesystems without hard links get a durable copy instead.
    const bool staged = ::link(path_.c_str(), backup_tmp.c_str()) == 0 || WriteDurable(backup_tmp, previous, why);
    bool renamed = false;
    if (staged) {
      StepDone("backup staged");
      renamed = ::rename(backup_tmp.c_str(), backup.c_str()) == 0;
      if (!renamed) why = ErrnoText(errno);
    }
    // The new content is still worth saving: the old backup, if any, stays a complete older version.
    if (renamed) {
      StepDone("backup renamed");
    } else {
      Log::Warning("Settings backup " + backup.string() + " not refreshed: " + why);
    }
    // rename does nothing when both names already link the same file (left by an interrupted save).
    RemoveIfPresent(backup_tmp);
  }

  if (::rename(tmp.c_str(), path_.c_str()) != 0) {
    const std::string err = ErrnoText(errno);
    RemoveIfPresent(tmp);
    return fail("rename " + tmp.string() + ": " + err);
  }
  StepDone("target renamed");
  if (!SyncDirectory(dir, why)) return fail(why);
  StepDone("folder synced");
  return true;
}

namespace {

constexpr const char* kOrganisation = "seedgarden";
constexpr const char* kApplication = "match3";

std::filesystem::path WithoutTrailingSlash(std::string text) {
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::filesystem::path FromSdl() {
  char* pref = SDL_GetPrefPath(kOrganisation, kApplication);
  if (pref == nullptr) return {};
  std::filesystem::path out = WithoutTrailingSlash(pref);
  SDL_free(pref);
  return out;
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  std::filesystem::path dir;
#if defined(__unix__) && !defined(__APPLE__) && !defined(__ANDROID__)
  auto IsAbsoluteSetting = [](const char* value) { return value != nullptr && value[0] == '/'; };
  // SDL joins XDG_DATA_HOME (or HOME) with the names as it finds them, so an empty or relative value
  // lands the folder at the root or wherever the game was started. Those count as unset here.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (IsAbsoluteSetting(xdg) || (xdg == nullptr && IsAbsoluteSetting(home))) {
    dir = FromSdl();
  } else if (IsAbsoluteSetting(home)) {
    const std::filesystem::path own = std::filesystem::path(home) / ".local" / "share" / kOrganisation / kApplication;
    std::error_code ec;
    std::filesystem::create_directories(own, ec);
    if (!ec) dir = own;
  }
#else
  dir = FromSdl();
#endif
  if (!dir.empty()) return dir;
  std::error_code ec;
  std::filesystem::path here = std::filesystem::current_path(ec);
  if (ec) here = ".";
  Log::Warning("No per-user data folder could be made; saving in " + here.string());
  return here;
}
