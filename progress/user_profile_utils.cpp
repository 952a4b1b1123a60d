// The profile's stored texts: written exactly as they always were, read back entry by entry.
#include "progress/user_profile_utils.hpp"

#include <charconv>
#include <string_view>
#include <vector>

#include "platform/log.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

namespace {

// A profile becomes six settings values and is rebuilt from them. Writing stamps the save time,
// joins counts as "key:count" pieces and flushes last. Reading starts from a default profile and
// fills it field by field, so a damaged piece costs only itself. The stamped time is what
// GetLastVersion compares when two copies of a profile exist.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(separator, start);
    // Empty parts are kept: "a;;b" gives "a", "" and "b", and empty text gives one empty part. The
    // views point into the caller's text, which must outlive them.
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A decimal integer that fits T: surrounding white space and one leading sign are allowed, nothing else.
template <class T>
bool ParseDecimal(std::string_view text, T& out) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  // std::from_chars takes a leading minus but no plus, so the plus is removed by hand. The minus
  // check then refuses "+-5", which would otherwise read as -5.
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  T value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses overflow as well as leftovers such as the "x" in "12x". The caller's value is assigned
  // only after this test, so a failure leaves it as it was.
  if (error != std::errc() || end != text.data() + text.size()) return false;
  out = value;
  return true;
}

// Damaged text can be long or unprintable; the warning shows enough of it to find it again.
std::string Shown(std::string_view piece) {
  constexpr size_t kShown = 60;
  std::string shown;
  // The cast matters where char is signed: bytes above 0x7f would be negative there and be
  // replaced as if they were control characters.
  for (char c : piece.substr(0, kShown)) shown += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
  if (piece.size() > kShown) shown += "...";
  return shown;
}

void Skip(const char* key, std::string_view piece, const char* why) {
  Log::Warning(std::string(key) + ": skipped the entry \"" + Shown(piece) + "\" (" + why + ")");
}

// "{key}:{count}" pieces joined by ";". `keyOf` turns the first part into a key, or refuses it.
template <class K, class KeyOf>
void ReadPairs(const char* storeKey, const std::string& text, CountMap<K>& into, KeyOf keyOf) {
  // Clearing comes before the empty check, so empty text gives an empty map instead of leaving
  // earlier entries in place.
  into.clear();
  if (text.empty()) return;
  for (std::string_view piece : Split(text, ';')) {
    std::vector<std::string_view> parts = Split(piece, ':');
    K key{};
    int32_t count = 0;
    // The tests run in order and TryAdd comes last, so a piece enters the map only when both
    // halves are good. "seed:5;seed:9" keeps 5 and warns about the second piece.
    if (parts.size() < 2)
      Skip(storeKey, piece, "no \":\"");
    else if (!keyOf(parts[0], key))
      Skip(storeKey, piece, "the level is not a 32-bit decimal number");
    else if (!ParseDecimal(parts[1], count))
      Skip(storeKey, piece, "the count is not a 32-bit decimal number");
    else if (!into.TryAdd(key, count))
      Skip(storeKey, piece, "given twice; the first is kept");
  }
}

template <class K>
std::string WritePairs(const CountMap<K>& map) {
  std::string text;
  for (const auto& [key, count] : map) {
    // The separator goes before every entry but the first, giving "seed:5;spoon:2". A trailing ";"
    // would read back as an empty piece and raise a warning.
    if (!text.empty()) text += ';';
    if constexpr (std::is_same_v<K, std::string>)
      text += key;
    else
      text += std::to_string(key);
    text += ':';
    text += std::to_string(count);
  }
  return text;
}

}  // namespace

std::string UserProfileUtils::InventoryText(const UserProfile& profile) { return WritePairs(profile.inventory); }

std::string UserProfileUtils::ScoreText(const UserProfile& profile) { return WritePairs(profile.score); }

void UserProfileUtils::ReadInventoryText(const std::string& text, UserProfile& profile) {
  ReadPairs(kInventory, text, profile.inventory, [](std::string_view part, std::string& key) {
    // Every key text is accepted, so the message about a bad level cannot arise for the inventory.
    key = std::string(part);
    return true;
  });
}

void UserProfileUtils::ReadScoreText(const std::string& text, UserProfile& profile) {
  // Levels are compared as numbers, so "3" and "+3" are the same key and the later one is skipped
  // as a duplicate.
  ReadPairs(kScore, text, profile.score,
            [](std::string_view part, int32_t& level) { return ParseDecimal(part, level); });
}

void UserProfileUtils::ReadDateText(const std::string& key, const std::string& text, DateTime& date) {
  if (text.empty()) return;
  int64_t word = 0;
  if (!ParseDecimal(std::string_view(text), word)) {
    Log::Warning(key + ": kept the default date, \"" + Shown(text) + "\" is not a 64-bit decimal number");
    return;
  }
  // A number can fit 64 bits and still be no date, so the result is checked before the caller's
  // date is replaced.
  std::optional<DateTime> decoded = DateTime::FromBinary(word);
  if (!decoded) {
    Log::Warning(key + ": kept the default date, " + text + " lies outside the calendar");
    return;
  }
  date = *decoded;
}

void UserProfileUtils::WriteProfileOnDevice(UserProfile& profile) {
  SettingsStore* store = World::current().settings();
  if (store == nullptr) return;
  // Stamped before anything is written, so the stored time belongs to this save; the caller's
  // profile changes too.
  profile.lastSave = DateTime::UtcNow();
  store->SetString(kName, profile.name);
  store->SetInt(kCurrentLevel, profile.current_level);
  store->SetString(kLastSave, std::to_string(profile.lastSave.ToBinary()));
  store->SetString(kNextLiveTime, std::to_string(profile.next_live_time.ToBinary()));
  store->SetString(kInventory, InventoryText(profile));
  store->SetString(kScore, ScoreText(profile));
  store->Save();
}

void UserProfileUtils::WriteProfileOnDevice(const std::shared_ptr<UserProfile>& profile) {
  if (profile) WriteProfileOnDevice(*profile);
}

std::shared_ptr<UserProfile> UserProfileUtils::ReadProfileFromDevice() {
  auto profile = std::make_shared<UserProfile>();
  SettingsStore* store = World::current().settings();
  if (store == nullptr) return profile;
  profile->name = store->GetString(kName);
  profile->current_level = store->GetInt(kCurrentLevel);
  // Only 0 is replaced by the first level; other stored values pass through unchanged.
  if (profile->current_level == 0) profile->current_level = 1;
  ReadDateText(kLastSave, store->GetString(kLastSave), profile->lastSave);
  ReadDateText(kNextLiveTime, store->GetString(kNextLiveTime), profile->next_live_time);
  ReadInventoryText(store->GetString(kInventory), *profile);
  ReadScoreText(store->GetString(kScore), *profile);
  return profile;
}

std::shared_ptr<UserProfile> UserProfileUtils::GetLastVersion(std::shared_ptr<UserProfile> a,
                                                              std::shared_ptr<UserProfile> b) {
  // With both copies missing the result is null.
  if (!a) return b;
  if (!b) return a;
  return a->lastSave >= b->lastSave ? a : b;
}
