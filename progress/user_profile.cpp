// Item counts, best scores and the profile's one-line description.
#include "progress/user_profile.hpp"

#include <algorithm>

// Reads treat a missing key as 0 without adding an entry, while setting a score adds one and keeps
// the larger value.
int32_t UserProfile::GetItem(const std::string& key) const {
  const int32_t* count = inventory.find(key);
  return count ? *count : 0;
}

int32_t UserProfile::GetScore(int32_t level_number) const {
  const int32_t* best = score.find(level_number);
  return best ? *best : 0;
}

void UserProfile::SetScore(int32_t level_number, int32_t value) {
  // A new entry starts at 0, so a first score of -5 is stored as 0.
  int32_t& best = score.GetOrAdd(level_number);
  best = std::max(best, value);
}

bool UserProfile::IsEmpty() const {
  if (current_level > 1) return false;
  // An entry whose count is 0 or negative still leaves the profile empty.
  return std::none_of(inventory.begin(), inventory.end(), [](const auto& entry) { return entry.second > 0; });
}

std::string UserProfile::ToString() const {
  return "Name: " + name + ", Current level: " + std::to_string(current_level) +
         ", Score count: " + std::to_string(score.size()) + ", Last save: " + lastSave.ToString() +
         ", Next live time: " + next_live_time.ToShortDateString();
}
