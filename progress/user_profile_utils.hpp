// Writing the profile into the settings store and reading it back, under six fixed keys.
#pragma once

#include <memory>
#include <string>

#include "progress/user_profile.hpp"

class SettingsStore;

class UserProfileUtils {
 public:
  static constexpr const char* kName = "Profile_name";
  static constexpr const char* kCurrentLevel = "Profile_current_level";
  static constexpr const char* kLastSave = "Profile_last_save";
  static constexpr const char* kNextLiveTime = "Profile_next_live_time";
  static constexpr const char* kInventory = "Profile_inventory";
  static constexpr const char* kScore = "Profile_score";

  // Stamps `lastSave` with the current UTC time, writes the six keys and flushes the store. Without a
  // store (or without a profile) nothing is written.
  static void WriteProfileOnDevice(UserProfile& profile);
  static void WriteProfileOnDevice(const std::shared_ptr<UserProfile>& profile);
  // A new profile from the store; a default one when there is no store. A stored entry that does not
  // parse is skipped with a warning and everything else is kept.
  static std::shared_ptr<UserProfile> ReadProfileFromDevice();
  // The later saved of the two; `a` on a tie.
  static std::shared_ptr<UserProfile> GetLastVersion(std::shared_ptr<UserProfile> a, std::shared_ptr<UserProfile> b);

  // The stored texts, on their own so that every one of their rules can be checked.
  static std::string InventoryText(const UserProfile& profile);
  static std::string ScoreText(const UserProfile& profile);
  static void ReadInventoryText(const std::string& text, UserProfile& profile);
  static void ReadScoreText(const std::string& text, UserProfile& profile);
  // Empty text keeps `date`; a word that does not parse keeps it too, with a warning naming `key`.
  static void ReadDateText(const std::string& key, const std::string& text, DateTime& date);
};
