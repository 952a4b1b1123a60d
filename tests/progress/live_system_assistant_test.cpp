// Lives over real time: crediting from the stored due time, and the routine's one-second step.
#include "progress/live_system_assistant.hpp"

#include <gtest/gtest.h>

#include "platform/scene_object.hpp"
#include "progress/profile_assistant.hpp"
#include "progress/user_profile.hpp"
#include "tests/progress/profile_test_util.hpp"

namespace {

using namespace std::chrono;
using profile_test::StoreWorld;

// One row of the crediting table. Times are relative to now, so a negative dueFromNow means the
// life was already due. The rows assume a limit of 5 lives and a period of 20 minutes.
struct Credit {
  const char* what;
  int lives;
  minutes dueFromNow;  // the stored due time, from now
  int livesAfter;
  minutes dueAfter;
};

class LivesCredit : public StoreWorld, public ::testing::WithParamInterface<Credit> {};

TEST_P(LivesCredit, OneLifeForEveryPeriodPastTheDueTimeUpToTheLimit) {
  const Credit c = GetParam();
  UserProfile profile;
  profile["live"] = c.lives;
  // Read once and used for both the call and the expectations, so the due times can be compared
  // exactly.
  const DateTime now = DateTime::Now();
  profile.next_live_time = now + c.dueFromNow;
  const bool credited = LiveSystemAssistant::CreditLives(profile, now);
  EXPECT_EQ(profile["live"], c.livesAfter) << c.what;
  EXPECT_EQ(profile.next_live_time, now + c.dueAfter) << c.what;
  // The return value reports a change in lives only. In the "full" row the due time moves from 3
  // to 20 minutes, yet the result is false.
  EXPECT_EQ(credited, c.livesAfter != c.lives) << c.what;
}

// "several periods": lives fall due at -50, -30 and -10 minutes, so 1 becomes 4 and the next is
// due at +10. "past the limit": -25 and -5 fill 3 up to 5, and a full profile restarts the period
// at now + 20 instead of keeping +15. Seven lives are above the limit but are not cut down.
INSTANTIATE_TEST_SUITE_P(Edges, LivesCredit,
                         ::testing::Values(Credit{"full", 5, minutes(3), 5, minutes(20)},
                                           Credit{"one period past", 3, minutes(-5), 4, minutes(15)},
                                           Credit{"past the limit", 3, minutes(-25), 5, minutes(20)},
                                           Credit{"several periods", 1, minutes(-50), 4, minutes(10)},
                                           Credit{"not due yet", 2, minutes(10), 2, minutes(10)},
                                           Credit{"due this instant", 2, minutes(0), 3, minutes(20)},
                                           Credit{"more than the limit", 7, minutes(-90), 7, minutes(20)}));

// A new profile's due time is the zero date, about two thousand years of periods ago. The limit
// caps the credit at 5, and the due time ends up one period from now, not somewhere in the past.
TEST_F(StoreWorld, AFirstRunProfileWithTheZeroDateIsFilledAtOnce) {
  UserProfile profile;
  profile["live"] = 0;
  LiveSystemAssistant::CreditLives(profile, DateTime::Now());
  EXPECT_EQ(profile["live"], 5);
  EXPECT_EQ(profile.next_live_time, DateTime::Now() + minutes(20));
}

TEST_F(StoreWorld, TheRoutineWaitsForTheProfileStepsOnGameTimeAndStandsStillWhileTimeIsStopped) {
  store().SetInt("FirstPass", 1);
  store().SetString("Profile_inventory", "live:2");
  // Created before the profile owner on purpose, so the routine has to run with no profile and
  // pick it up once it appears.
  SceneObject::Create("Lives")->AddBehaviour<LiveSystemAssistant>();
  Frames(2);  // no profile owner yet: nothing to credit, nothing breaks
  ProfileAssistant* owner = SceneObject::Create("ProfileAssistant")->AddBehaviour<ProfileAssistant>();
  owner->firstRunStartsLevel = false;
  Frames(2);
  UserProfile& profile = *owner->local_profile;
  EXPECT_EQ(profile["live"], 5) << "the zero due time lies far in the past: lives come up to the limit at once";
  profile["live"] = 2;
  profile.next_live_time = DateTime::Now() + seconds(30);
  // Puts the due time one second in the past. Stepping frames does not move this clock, so the
  // later comparison with Now is exact.
  clock->Advance(seconds(31));
  Time::set_timeScale(0);
  // Two seconds' worth of frames, more than the routine's one-second step, so a wait on unscaled
  // time would have credited the life here.
  Frames(120);
  EXPECT_EQ(profile["live"], 2) << "a stopped game credits nothing";
  Time::set_timeScale(1);
  // One frame more than a second of game time, enough for the routine's next step.
  Frames(61);
  EXPECT_EQ(profile["live"], 3);
  EXPECT_EQ(profile.next_live_time, DateTime::Now() - seconds(1) + minutes(20))
      << "the next one is due a period after the last was due, not after it was credited";
}

}  // namespace
