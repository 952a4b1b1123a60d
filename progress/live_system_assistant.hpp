// Lives coming back over real time: one every 20 minutes up to five, counted from the stored due time.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/behaviour.hpp"
#include "platform/routine.hpp"
#include "progress/date_time.hpp"

class UserProfile;

class LiveSystemAssistant : public Behaviour {
 public:
  static constexpr int32_t lives_limit = 5;
  static constexpr TimeSpan refilling_time{std::chrono::minutes(20)};

  // Credits every life that fell due by `now` (local time) and keeps the due time moving while
  // lives are full. True when a life was credited.
  static bool CreditLives(UserProfile& profile, DateTime now);

  // Runs for the life of the game: one step a second of game time, so a paused game credits nothing
  // until it runs again (the absolute due time makes up for the pause).
  Routine LiveSystemRoutine();

 protected:
  void Start() override;
};
