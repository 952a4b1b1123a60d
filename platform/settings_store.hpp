// Persistent key-value store of texts, integers and floats, saved atomically with a backup.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

// Each key holds one typed value; reading it as another type gives the caller's default, and setting a
// key replaces whatever type it had. Changes live in memory until Save(): the game decides when a
// moment is worth persisting, so the destructor never writes.
//
// Floats are stored by their bit pattern, so every value comes back bit for bit, including negative
// zero, subnormals, infinities and NaN payloads.
//
// One store owns its file: two stores (or processes) saving the same file at once are not supported.
class SettingsStore {
 public:
  // Loads at once: the file if it is intact, else its backup (with a warning), else nothing (with a
  // warning). A file that does not exist yet is simply a first run and starts empty without a word.
  // A file that exists but cannot be read (permissions, an I/O error) makes the store unreadable(): it
  // then never saves, so that the file is not replaced by what this run knows. A damaged file (one that
  // does not parse, or is larger than any settings file) is kept as "<name>.damaged" by the first save.
  explicit SettingsStore(std::filesystem::path file);

  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;
  SettingsStore(SettingsStore&&) = default;
  SettingsStore& operator=(SettingsStore&&) = default;

  std::string GetString(const std::string& key, const std::string& def = "") const;
  void SetString(const std::string& key, const std::string& value);
  int GetInt(const std::string& key, int def = 0) const;
  void SetInt(const std::string& key, int value);
  float GetFloat(const std::string& key, float def = 0) const;
  void SetFloat(const std::string& key, float value);

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // Writes everything to disk so that a crash or kill at any instant leaves either the previous or the
  // new content loadable. Returns false, with an error logged, when the new content could not be made
  // durable, and false without writing anything when the store is unreadable().
  bool Save();

  // Why the saved file could not be read at load, or empty when it could; changes stay in memory then.
  const std::string& unreadable() const { return unreadable_; }

  const std::filesystem::path& path() const { return path_; }

  // Called by Save after each of its steps with the step's name ("temporary written", "backup staged",
  // "backup renamed", "target renamed", "folder synced"), so that tests can kill a saving process at
  // every point of the sequence. Null in the game.
  static inline void (*save_step_hook)(const char* step) = nullptr;

  // Where the previous intact version is kept: the file name with ".bak" appended.
  std::filesystem::path BackupPath() const;
  // Where a damaged file is kept: its name with ".damaged" appended (".damaged.2" to ".damaged.9" when
  // taken, the last of them replaced from then on).
  static std::filesystem::path DamagedPath(const std::filesystem::path& file);

 private:
  using Value = std::variant<std::string, int, float>;
  using Entries = std::map<std::string, Value, std::less<>>;

  void Load();
  bool KeepDamagedFiles(std::string& why);

  std::filesystem::path path_;
  Entries entries_;
  std::string unreadable_;
  std::vector<std::filesystem::path> damaged_;
};

// The per-user folder for saved data, created if needed. An empty or relative XDG_DATA_HOME counts as
// unset (SDL would otherwise put the folder at the filesystem root); the current folder is the last
// resort when no per-user folder can be made.
std::filesystem::path DefaultDataDir();
