// Advertising and the rating prompt in the real game loop, headless, with scripted mouse input and
// the scripted advertising service (and once with the game's own house advertisements).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/headless_driver.hpp"
#include "board/level_profile.hpp"
#include "platform/ui/button.hpp"
#include "platform/world.hpp"
#include "progress/profile_assistant.hpp"
#include "session/session_assistant.hpp"
#include "tests/support/scripted_ad_service.hpp"

namespace {

using test_support::ScriptedAdService;

constexpr long kLong = 60 * 120;

// A 3 x 3 board without generators and one move: swapping the top middle chip down makes the only
// line, and the score stays far from the first star, so the level runs out of moves.
//   row 0 (top): 1 2 1
//   row 1:       3 1 3
//   row 2:       4 3 4
std::shared_ptr<LevelProfile> OneMoveShort() {
  auto p = std::make_shared<LevelProfile>();
  p->width = 3;
  p->height = 3;
  p->chipCount = 4;
  p->moveCount = 1;
  p->firstStarScore = 1000;
  p->secondStarScore = 2000;
  p->thirdStarScore = 3000;
  const int codes[3][3] = {{1, 2, 1}, {3, 1, 3}, {4, 3, 4}};
  for (int r = 0; r < 3; ++r)
    for (int x = 0; x < 3; ++x) {
      p->SetChip(x, r, codes[r][x]);
      p->SetGenerator(x, r, false);
    }
  return p;
}

class Services : public ::testing::Test {
 protected:
  std::unique_ptr<HeadlessDriver> Start(std::shared_ptr<LevelProfile> profile = nullptr,
                                        std::filesystem::path dataDir = {}) {
    DriverOptions o;
    o.profile = std::move(profile);
    o.seed = 4;
    o.ads = ads;
    o.dataDir = std::move(dataDir);
    auto driver = std::make_unique<HeadlessDriver>(o);
    EXPECT_TRUE(driver->ok()) << driver->error();
    return driver;
  }
  // Plays the one move and waits for the offer of more.
  void RunOutOfMoves(HeadlessDriver& d) {
    ASSERT_TRUE(d.RunUntilCalm(kLong));
    d.Swap(1, 2, Side::Bottom);
    ASSERT_TRUE(d.RunUntil([&] { return d.page() == "NoMoreMoves"; }, kLong)) << d.page();
    d.Step(30);
  }
  void BackToTheMap(HeadlessDriver& d) {
    ASSERT_TRUE(d.RunUntilCalm(kLong));
    SessionAssistant::main()->Quit();
    ASSERT_TRUE(d.RunUntil([&] { return d.page() == "LevelList"; }, kLong));
    d.Step(30);
  }
  static Button* ActiveButton(const std::string& name) {
    for (Button* b : World::current().FindObjectsOfType<Button>())
      if (b->sceneObject()->name() == name) return b;
    return nullptr;
  }
  static int Moves() { return SessionAssistant::main()->movesCount; }

  std::shared_ptr<ScriptedAdService> ads = std::make_shared<ScriptedAdService>();
};

TEST_F(Services, ATappedLevelShowsALoadedInterstitialEvenWhenItIsLockedAndOpensNoPopup) {
  auto d = Start();
  BackToTheMap(*d);
  ASSERT_EQ(ProfileAssistant::main()->local_profile->current_level, 1);
  ASSERT_TRUE(d->Click("Level3"));
  d->Step(3);
  EXPECT_EQ(ads->shownUnits, (std::vector<std::string>{"house-interstitial-1"}));
  EXPECT_EQ(d->page(), "LevelList");

  // The used slot is replaced after the close; the next tap, on an open level, shows one again.
  ads->Finish(false);
  d->Step(3);
  ASSERT_TRUE(d->Click("Level1"));
  d->Step(3);
  EXPECT_EQ(ads->shownUnits.size(), 2u);
  EXPECT_EQ(d->page(), "LevelSelectedPopup");
}

TEST_F(Services, WatchingTheOutOfMovesVideoToTheEndAddsThreeMovesAndClosingItEarlyNothing) {
  auto d = Start(OneMoveShort());
  RunOutOfMoves(*d);
  ASSERT_EQ(Moves(), 0);

  // Taps the video button and lets the scripted video end, watched to the end or closed early.
  auto watch = [&](bool toTheEnd) {
    ASSERT_TRUE(d->Click("VideoButton"));
    d->Step(3);
    ASSERT_NE(ads->showing(), nullptr);
    ads->Finish(toTheEnd);
    d->Step(3);
  };
  watch(false);
  EXPECT_EQ(ads->shownUnits, (std::vector<std::string>{"house-rewarded-moves"}));
  d->Step(60);
  EXPECT_EQ(Moves(), 0);
  EXPECT_EQ(d->page(), "NoMoreMoves");

  for (int reward = 1; reward <= 2; ++reward) {
    SCOPED_TRACE(reward);
    watch(true);
    EXPECT_EQ(Moves(), 3);
    EXPECT_EQ(d->page(), "Field");
    // For the second reward in the same level the moves are spent here, a while later, rather than
    // played out.
    d->Step(60);
    SessionAssistant::main()->movesCount = 0;
    ASSERT_TRUE(d->RunUntil([&] { return d->page() == "NoMoreMoves"; }, kLong)) << d->page();
    d->Step(30);
  }
  EXPECT_EQ(ads->shownUnits.size(), 3u);
}

TEST_F(Services, TheOutOfTimeVideoAddsFifteenSeconds) {
  auto level = OneMoveShort();
  level->limitation = Limitation::Time;
  level->duration = 3;
  auto d = Start(level);
  ASSERT_TRUE(d->RunUntil([&] { return d->page() == "NoMoreMoves"; }, kLong)) << d->page();
  d->Step(30);
  ASSERT_TRUE(d->Click("VideoButton"));
  d->Step(3);
  EXPECT_EQ(ads->shownUnits, (std::vector<std::string>{"house-rewarded-time"}));
  ads->Finish(true);
  d->Step(3);
  EXPECT_EQ(SessionAssistant::main()->timeLeft, 15.0f);
  EXPECT_EQ(d->page(), "Field");
}

TEST_F(Services, TheLosePopupsVideoGivesTheLifeBackAndARestartShowsTheSecondInterstitial) {
  auto d = Start(OneMoveShort());
  RunOutOfMoves(*d);
  const int lives = ProfileAssistant::main()->local_profile->GetItem("live");
  ASSERT_TRUE(d->Click("GiveUpButton"));
  ASSERT_TRUE(d->RunUntilLevelEnds(kLong));
  d->Step(30);
  ASSERT_EQ(d->page(), "YouLose");
  ASSERT_EQ(ProfileAssistant::main()->local_profile->GetItem("live"), lives - 1);
  ASSERT_TRUE(d->Click("VideoButton"));
  d->Step(3);
  ads->Finish(true);
  d->Step(3);
  EXPECT_EQ(ProfileAssistant::main()->local_profile->GetItem("live"), lives);
  EXPECT_EQ(d->page(), "YouLose");

  ASSERT_TRUE(d->Click("RetryButton"));
  d->Step(3);
  EXPECT_EQ(ads->shownUnits, (std::vector<std::string>{"house-rewarded-lives", "house-interstitial-2"}));
  EXPECT_TRUE(d->RunUntil([&] { return d->page() == "LevelSelectedPopup"; }, kLong))
      << "the level is chosen again behind the advertisement";
}

TEST_F(Services, AVideoThatFailedToLoadIsGreyedOutShowsNothingAndGrantsNothing) {
  ads->failingUnits = {"*"};
  auto d = Start(OneMoveShort());
  RunOutOfMoves(*d);
  Button* video = ActiveButton("VideoButton");
  ASSERT_NE(video, nullptr);
  EXPECT_FALSE(video->interactable);
  ASSERT_TRUE(d->Click("VideoButton"));
  d->Step(60);
  EXPECT_TRUE(ads->shownUnits.empty());
  EXPECT_EQ(Moves(), 0);
  EXPECT_EQ(d->page(), "NoMoreMoves");
}

TEST_F(Services, TheHouseVideoRewardsOnlyAfterItsCountdown) {
  ads = nullptr;  // the game's own advertisements
  auto d = Start(OneMoveShort());
  RunOutOfMoves(*d);
  ASSERT_TRUE(d->Click("VideoButton"));
  d->Step(60 * 2);
  ASSERT_TRUE(d->Click("CloseButton"));
  d->Step(60);
  EXPECT_EQ(Moves(), 0);
  EXPECT_EQ(d->page(), "NoMoreMoves");

  ASSERT_TRUE(d->Click("VideoButton"));
  d->Step(60 * 6);
  ASSERT_TRUE(d->Click("CloseButton"));
  d->Step(3);
  EXPECT_EQ(Moves(), 3);
  EXPECT_EQ(d->page(), "Field");
}

TEST_F(Services, TheRatingPromptComesOnTheMapAndNoThanksStopsItForGood) {
  const auto dir = std::filesystem::temp_directory_path() / ("m3_rate_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Returns to the map, from the chosen level's popup, until the prompt comes or `tries` run out.
  auto promptOnTheMap = [](HeadlessDriver& d, int tries) {
    for (int i = 0; i < tries; ++i) {
      if (!d.Click("Level1")) return false;
      d.Step(30);
      d.Click("CloseButton");
      d.Step(40);
      if (d.page() == "RateIt") return true;
    }
    return false;
  };
  {
    auto d = Start(nullptr, dir);
    ProfileAssistant::main()->local_profile->current_level = 2;
    BackToTheMap(*d);
    EXPECT_FALSE(promptOnTheMap(*d, 30)) << "not before level 3";
    ProfileAssistant::main()->local_profile->current_level = 3;
    ASSERT_TRUE(promptOnTheMap(*d, 40));
    ASSERT_TRUE(d->Click("NoThanksButton"));
    d->Step(30);
    EXPECT_EQ(ActiveButton("NoThanksButton"), nullptr);
    EXPECT_TRUE(d->Click("Level2")) << "the map takes taps again";
    d->Step(30);
  }
  {
    auto d = Start(nullptr, dir);
    BackToTheMap(*d);
    EXPECT_FALSE(promptOnTheMap(*d, 40));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
