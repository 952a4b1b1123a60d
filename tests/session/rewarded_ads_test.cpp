// The session's rewarded videos with a scripted advertising service: which reward a finished video
// gives, that nothing is given without one, and that all three are replaced after every close.
#include <gtest/gtest.h>

#include "platform/log.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "presentation/ui_assistant.hpp"
#include "progress/item_counter.hpp"
#include "progress/profile_assistant.hpp"
#include "session/session_assistant.hpp"
#include "tests/support/scripted_ad_service.hpp"

namespace {

using test_support::ScriptedAdService;

// Each test plays the session's rewarded videos against a service that ends a video only when told
// to. SetUp installs that service, creates the pages, profile and session, steps one frame, and
// leaves lives, moves and time at zero with the NoMoreMoves page open. A test then asks for a
// video, ends it with Finish(true) or Finish(false), and steps a frame before it looks at the
// counts and the page. The last test builds its own world, because its service must fail one unit
// from the first load.
class RewardedAds : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the session is created: its three videos are already made when SetUp ends, and
    // they have to come from this service.
    Advertising::set_service(service);
    SceneObject::Create("Ads")->AddBehaviour<AdvertisingPump>();
    UIAssistant* pages = SceneObject::Create("UI")->AddBehaviour<UIAssistant>();
    for (const char* name : {"Field", "NoMoreMoves"}) {
      Page page;
      page.name = name;
      pages->pages.push_back(page);
    }
    ProfileAssistant* profile = SceneObject::Create("Profile")->AddBehaviour<ProfileAssistant>();
    profile->firstRunStartsLevel = false;
    session = SceneObject::Create("Session")->AddBehaviour<SessionAssistant>();
    // Lives and limits are overwritten only after this step, so nothing the first frame does can
    // show up in the counts.
    Frame();
    profile->StopAllRoutines();  // no first-run gift of lives
    profile->local_profile = std::make_shared<UserProfile>();
    (*profile->local_profile)["live"] = 0;
    session->movesCount = 0;
    session->timeLeft = 0;
    OutOfLimit();
  }
  void Frame() { world.Step(1.0 / 60); }
  // As the session leaves things when the moves or the time have run out.
  void OutOfLimit() {
    session->isPlaying = true;
    session->wait = true;
    UIAssistant::main()->ShowPage("NoMoreMoves");
  }
  // An unknown name asks for no video at all.
  void Watch(const std::string& rewardType) {
    if (rewardType == "OutOfLivesRewardedAd") session->WatchOutOfLivesRewardedAd();
    if (rewardType == "OutOfMovesRewardedAd") session->WatchOutOfMovesRewardedAd();
    if (rewardType == "OutOfTimeRewardedAd") session->WatchOutOfTimeRewardedAd();
  }
  int Lives() { return ProfileAssistant::main()->local_profile->GetItem("live"); }

  World world;
  std::shared_ptr<ScriptedAdService> service = std::make_shared<ScriptedAdService>();
  SessionAssistant* session = nullptr;
};

TEST_F(RewardedAds, TheThreeVideosAreMadeForTheirUnitsInOrderAndLoadInAdvance) {
  // Comparing the whole list also proves that no fourth video was made.
  EXPECT_EQ(service->madeUnits,
            (std::vector<std::string>{"house-rewarded-lives", "house-rewarded-moves", "house-rewarded-time"}));
  EXPECT_TRUE(session->OutOfLivesRewardedAd->IsLoaded());
  EXPECT_TRUE(session->OutOfMovesRewardedAd->IsLoaded());
  EXPECT_TRUE(session->OutOfTimeRewardedAd->IsLoaded());
}

// The numbers are totals after one full watch that starts from zero, so the moves row expects 3
// moves, 0 lives and 0 seconds.
struct RewardCase {
  const char* rewardType;
  const char* unit;
  int lives, moves, seconds;
  // False for lives: a life won back does not resume the level, so the offer page stays and wait
  // remains true.
  bool backToField;
};

class EachReward : public RewardedAds, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(EachReward, AVideoWatchedToTheEndGivesItsRewardOnceAndAClosedEarlyOneNothing) {
  const RewardCase c = GetParam();
  Watch(c.rewardType);
  EXPECT_EQ(session->RewardType, c.rewardType);
  EXPECT_EQ(service->shownUnits, (std::vector<std::string>{c.unit}));
  // The early close comes first, while every count is zero, so a reward wrongly given for it would
  // show at once.
  service->Finish(false);
  Frame();
  EXPECT_EQ(Lives(), 0);
  EXPECT_EQ(session->movesCount, 0);
  EXPECT_EQ(session->timeLeft, 0);
  EXPECT_EQ(UIAssistant::main()->GetCurrentPage(), "NoMoreMoves") << "the offer stays as it was";
  EXPECT_TRUE(session->wait);

  // The close brought three new videos, so the reward can be offered again at once.
  Frame();
  // Counting starts after the early close, so only the second watch can raise it.
  int refreshes = 0;
  ItemCounter::refresh().AddListener(nullptr, [&refreshes] { ++refreshes; });
  Watch(c.rewardType);
  service->Finish(true);
  Frame();
  EXPECT_GT(refreshes, 0) << "the item counters and masks are told";
  EXPECT_EQ(Lives(), c.lives);
  EXPECT_EQ(session->movesCount, c.moves);
  EXPECT_EQ(session->timeLeft, float(c.seconds));
  EXPECT_EQ(session->RewardType, "");
  EXPECT_EQ(UIAssistant::main()->GetCurrentPage(), c.backToField ? "Field" : "NoMoreMoves");
  EXPECT_EQ(session->wait, !c.backToField);
  // Three made at the start, three after the early close and three after the full watch make 9.
  EXPECT_EQ(service->madeUnits.size(), 9u) << "all three replaced after each of the two closes";
}

INSTANTIATE_TEST_SUITE_P(Rewards, EachReward,
                         ::testing::Values(RewardCase{"OutOfLivesRewardedAd", "house-rewarded-lives", 1, 0, 0, false},
                                           RewardCase{"OutOfMovesRewardedAd", "house-rewarded-moves", 0, 3, 0, true},
                                           RewardCase{"OutOfTimeRewardedAd", "house-rewarded-time", 0, 0, 15, true}));

TEST_F(RewardedAds, ALivesCounterShowsTheLifeWonBack) {
  SceneObject* o = SceneObject::Create("Lives");
  UIText* label = o->AddBehaviour<UIText>();
  o->AddBehaviour<ItemCounter>()->itemID = "live";
  ItemCounter::RefreshAll();
  ASSERT_EQ(label->text, "0");
  session->WatchOutOfLivesRewardedAd();
  // The test does not refresh the counters again, so the label can reach 1 only through the
  // refresh that the reward itself sets off.
  service->Finish(true);
  Frame();
  EXPECT_EQ(label->text, "1");
}

TEST_F(RewardedAds, ARewardWithoutAVideoAskedForGivesNothing) {
  // The handler is called directly, first with no type asked for and then with an unknown one.
  // RewardType decides what is given, not the video that raises the event: the moves video is
  // passed both times and movesCount stays 0. An unknown type is still cleared.
  session->HandleUserEarnedReward(session->OutOfMovesRewardedAd.get(), {"coins", 1});
  session->RewardType = "SomethingElse";
  session->HandleUserEarnedReward(session->OutOfMovesRewardedAd.get(), {"coins", 1});
  EXPECT_EQ(session->RewardType, "");
  EXPECT_EQ(session->movesCount, 0);
  EXPECT_EQ(Lives(), 0);
  EXPECT_EQ(UIAssistant::main()->GetCurrentPage(), "NoMoreMoves");
}

TEST(RewardedAdsFailing, AVideoThatFailedToLoadIsNeitherShownNorRewardedNorAskedForAgainUntilAClose) {
  World fresh;
  auto failing = std::make_shared<ScriptedAdService>();
  failing->failingUnits = {"house-rewarded-moves"};
  Advertising::set_service(failing);
  SceneObject::Create("Ads")->AddBehaviour<AdvertisingPump>();
  auto* s = SceneObject::Create("Session")->AddBehaviour<SessionAssistant>();
  // Capturing starts before the first step, so the load messages of that frame are caught.
  Log::Capture log;
  fresh.Step(1.0 / 60);
  EXPECT_FALSE(s->OutOfMovesRewardedAd->IsLoaded());
  EXPECT_TRUE(log.Contains(LogLevel::Info, "HandleRewardedAdLoaded event received"));
  s->WatchOutOfMovesRewardedAd();
  // No video is on show, so finishing has nothing to reward.
  failing->Finish(true);
  // Several frames leave room for a repeated request; the count of 1 below shows that none is made
  // without a close.
  for (int i = 0; i < 5; ++i) fresh.Step(1.0 / 60);
  EXPECT_EQ(s->RewardType, "");
  EXPECT_TRUE(failing->shownUnits.empty());
  EXPECT_EQ(s->movesCount, 0);
  EXPECT_EQ(failing->MadeFor("house-rewarded-moves"), 1);
}

}  // namespace
