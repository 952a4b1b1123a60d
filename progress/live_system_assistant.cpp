// The lives routine: credits due lives from the profile's next-life time, one step a second.
#include "progress/live_system_assistant.hpp"

#include "progress/item_counter.hpp"
#include "progress/profile_assistant.hpp"

void LiveSystemAssistant::Start() { StartRoutine(LiveSystemRoutine()); }

bool LiveSystemAssistant::CreditLives(UserProfile& profile, DateTime now) {
  bool credited = false;
  // The due time advances from its own value, not from now, so time away earns one life a period.
  while (profile["live"] < lives_limit && profile.next_live_time <= now) {
    profile["live"] += 1;
    profile.next_live_time += refilling_time;
    credited = true;
    ItemCounter::RefreshAll();
  }
  if (profile["live"] >= lives_limit) profile.next_live_time = now + refilling_time;
  return credited;
}

Routine LiveSystemAssistant::LiveSystemRoutine() {
  while (!ProfileAssistant::main() || !ProfileAssistant::main()->local_profile) co_await NextFrame{};
  for (;;) {
    // The maintenance operations may swap the record, so it is looked up at every step.
    if (ProfileAssistant* owner = ProfileAssistant::main(); owner && owner->local_profile)
      CreditLives(*owner->local_profile, DateTime::Now());
    co_await WaitForSeconds{1};
  }
}
