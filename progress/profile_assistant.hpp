// The owner of the running game's profile: reads it at start, runs the first-run gift, saves it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/behaviour.hpp"
#include "platform/notification.hpp"
#include "platform/routine.hpp"
#include "progress/user_profile.hpp"

class ProfileAssistant : public Behaviour {
 public:
  static ProfileAssistant* main();

  // The first run fills lives up to the lives limit (the lives system's limit, 5) and gives the starting seeds.
  static constexpr int32_t first_run_lives = 5;
  static constexpr int32_t first_run_seeds = 300;

  // Absent until Start has read the store.
  std::shared_ptr<UserProfile> local_profile;
  // The first run plays level 1 at once unless the game was started on another level.
  bool firstRunStartsLevel = true;

  // Shown at the bottom of the screen for a while when the saved game exists but cannot be read, so
  // that the player knows this run's progress is not kept.
  static constexpr const char* unsaved_notice_text = "The saved game cannot be read: progress will not be saved";
  static constexpr float unsaved_notice_seconds = 8;

  // Fired after UnlockAllLevels or ClearData put another record in `local_profile`, so that the map and
  // the item counters show it.
  static Notification<>& onProfileReplaced();

  // Listens to every page shown; `page` is not needed.
  void TryToSaveProfile(const std::string& page);
  // After a purchase: saves one frame later.
  void SaveUserInventory();
  Routine SaveUserInventoryRoutine();
  // Runs at every start until a level has been won once.
  Routine FirstPass();
  Routine UnsavedNotice();

  // Maintenance for debug controls.
  void UnlockAllLevels();
  void ClearData();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};
