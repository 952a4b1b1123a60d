// One level from its start to its win or loss: goals, limits, the pages of the ending and the profile.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/block.hpp"
#include "board/jelly.hpp"
#include "platform/screen.hpp"
#include "platform/settings_store.hpp"
#include "session/animation_assistant.hpp"
#include "tests/session/session_scene.hpp"

namespace session_test {
namespace {

// Levels are driven by writing the session's score, moves and goal counters directly and then
// running frames until its routines react. Tests call Start for a whole level, or Prepare, Build
// and Begin when they need to act between those steps. SetUp fixes the stars at 100, 200 and 300
// points, with five moves and ten seconds. Session, profile and the list of shown pages are shared
// within a test, so a test that plays several rounds clears what the last round left.
class SessionFlow : public SessionScene {
 protected:
  void SetUp() override {
    SessionScene::SetUp();
    profile->firstStarScore = 100;
    profile->secondStarScore = 200;
    profile->thirdStarScore = 300;
    profile->moveCount = 5;
    profile->duration = 10;
    // Level 1 is the one played; level 2 exists so that a win has a level to move on to.
    Level::all()[1] = profile;
    Level::all()[2] = std::make_shared<LevelProfile>();
  }
  // Gives up with false after 1800 frames. It looks at the pages recorded so far, so an old YouWin
  // or YouLose in the list makes it return at once.
  bool Ended() {
    return FramesUntil([this] { return Shown("YouWin") || Shown("YouLose"); }, 60 * 30);
  }
};

TEST_F(SessionFlow, AMovesLevelIsWonOrLostByTheStarsReached) {
  struct Case {
    const char* what;
    int score;
    bool outOfMoves;
    bool won;
  };
  // With stars at 100, 200 and 300, a score of 50 earns none, 150 earns the first and 300 earns
  // all three. Only the last case ends while moves are left.
  const std::vector<Case> cases = {
      {"moves run out below the first star", 50, true, false},
      {"moves run out past the first star", 150, true, true},
      {"the third star ends it with moves left", 300, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, the result page of the previous case would satisfy Ended before the new level
    // has run.
    shown.clear();
    Profile().current_level = 1;
    Profile().score.clear();
    Profile()["live"] = 5;
    Start(FieldTarget::None, Limitation::Moves);
    session->score = c.score;
    if (c.outOfMoves) session->movesCount = 0;
    // A losing level stops at the offer first: wait is set while isPlaying stays true, and the
    // loss follows only once Continue declines.
    if (!c.won) {
      ASSERT_TRUE(FramesUntil([this] { return session->wait; }, 600));
      EXPECT_TRUE(Shown("NoMoreMoves"));
      EXPECT_TRUE(session->isPlaying);
      session->Continue();  // nothing bought
    }
    ASSERT_TRUE(Ended());
    EXPECT_EQ(Shown("YouWin"), c.won);
    EXPECT_EQ(Shown("YouLose"), !c.won);
    EXPECT_EQ(Shown("NoMoreMoves"), !c.won) << "a reached target skips the offer of more moves";
    EXPECT_FALSE(session->isPlaying);
    EXPECT_EQ(Slot::all().size(), 0u) << "the field is removed";
    EXPECT_EQ(int(Profile()["live"]), c.won ? 5 : 4);
    EXPECT_EQ(Profile().GetScore(1), c.won ? c.score : 0);
    EXPECT_EQ(Profile().current_level, c.won ? 2 : 1);
    if (!c.outOfMoves) {
      EXPECT_EQ(session->movesCount, 0) << "the moves left are burnt into bombs at the win";
    }
  }
}

TEST_F(SessionFlow, WinningAnEarlierLevelKeepsTheFurthestAndTheBestScore) {
  // The process id in the name keeps test runs at the same time out of each other's settings.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("m3_session_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  world.set_settings(std::make_shared<SettingsStore>(dir / "settings.dat"));
  AnimationAssistant* swaps = SceneObject::Create("AnimationAssistant")->AddBehaviour<AnimationAssistant>();
  // Both values are better than this win can give: level 1 would lead only to level 2, and 300
  // points are below 900.
  Profile().current_level = 3;
  Profile().SetScore(1, 900);
  Start(FieldTarget::None, Limitation::Moves);
  EXPECT_TRUE(swaps->iteraction) << "every level starts with swaps allowed";
  session->score = 300;
  ASSERT_TRUE(Ended());
  EXPECT_TRUE(Shown("YouWin"));
  EXPECT_FALSE(swaps->iteraction) << "no swap once the target is reached";
  EXPECT_EQ(Profile().current_level, 3);
  EXPECT_EQ(Profile().GetScore(1), 900);
  // The first win is on disk with the profile, so the next start no longer opens on level 1.
  EXPECT_EQ(SettingsStore(dir / "settings.dat").GetInt("FirstPass"), 1);
  // The world lets go of the store before its directory is deleted.
  world.set_settings(nullptr);
  std::filesystem::remove_all(dir);
}

// The popup itself compares and saves the score: 400 against 500 keeps the old best and the plain
// page, while 600 replaces it and shows the best score page.
TEST_F(SessionFlow, TheWinPopupTellsABestScore) {
  Profile().SetScore(1, 500);
  session->score = 400;
  session->ShowYouWinPopup();
  EXPECT_EQ(ui->currentPage, "YouWin");
  EXPECT_EQ(Profile().GetScore(1), 500);
  session->score = 600;
  session->ShowYouWinPopup();
  EXPECT_EQ(ui->currentPage, "YouWinBestScore");
  EXPECT_EQ(Profile().GetScore(1), 600);
}

TEST_F(SessionFlow, GoalsEndTheLevelOnceMetWithTheFirstStar) {
  struct Case {
    const char* what;
    FieldTarget target;
    std::function<void()> before;    // sets up what the goal counts
    std::function<void()> check;     // what StartSession set up for it
    std::function<void()> complete;  // meets the goal
  };
  // Shared by the lambdas, because one creates the object and another destroys it to meet the
  // goal.
  Ref<SceneObject> thing;
  const std::vector<Case> cases = {
      {"jelly", FieldTarget::Jelly,
       [&] {
         thing = SceneObject::Create("Jelly");
         thing->AddBehaviour<Jelly>();
       },
       [&] { EXPECT_EQ(session->jellyCountTotal, 1); }, [&] { thing->Destroy(); }},
      {"blocks", FieldTarget::Block,
       [&] {
         thing = SceneObject::Create("Block");
         thing->AddBehaviour<Block>();
       },
       [&] { EXPECT_EQ(session->blockCountTotal, 1); }, [&] { thing->Destroy(); }},
      {"colours", FieldTarget::Color,
       [&] {
         profile->SetTargetCount(0, 3);
         profile->SetTargetCount(1, 0);
         // Position is the level's colour and value the chip colour: level colour 0 with target 3
         // lands in count 2, and level colour 1 with target 0 lands in count 0.
         session->colorMask = {2, 0, 1, 3, 4, 5};
       },
       [&] {
         EXPECT_EQ(session->countOfEachTargetCount[2], 3) << "the level's colour 0 is played by chip colour 2";
         EXPECT_EQ(session->countOfEachTargetCount[0], 0);
       },
       [&] { session->countOfEachTargetCount[2] = 0; }},
      {"sugar", FieldTarget::SugarDrop, [&] { profile->targetSugarDropsCount = 2; },
       [&] {
         EXPECT_EQ(session->creatingSugarDropsCount, 2);
         EXPECT_EQ(session->targetSugarDropsCount, 0);
       },
       [&] { session->targetSugarDropsCount = 2; }},
  };
  profile->moveCount = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Runs before the session starts, because the totals that check reads are taken at the start.
    c.before();
    Prepare(c.target, Limitation::Moves);
    Build({"RG", "GR"});
    Begin();
    c.check();
    // Three stages follow: 50 points with the goal open, 50 with it met, and 100 with it met. Only
    // the last one ends the goal routine.
    session->score = 50;  // the goal alone is not enough
    Seconds(1);
    EXPECT_FALSE(session->targetRoutineIsOver);
    c.complete();
    Seconds(1);
    EXPECT_FALSE(session->targetRoutineIsOver) << "met below the first star's score, the level goes on";
    session->score = 100;
    Seconds(0.5);
    EXPECT_TRUE(session->targetRoutineIsOver);
    EXPECT_TRUE(session->reachedTheTarget);
    // The round is cut off before its ending plays out, so no routine or chip reaches the next
    // case.
    session->StopAllRoutines();
    fields->RemoveField();
    Frames(1);
  }
}

TEST_F(SessionFlow, AScoreLevelGoesOnPastTheFirstStar) {
  Start(FieldTarget::None, Limitation::Moves);
  // Past the second star but short of the 300 that would end a score level with moves left.
  session->score = 250;
  Seconds(2);
  EXPECT_FALSE(session->targetRoutineIsOver);
  EXPECT_TRUE(session->isPlaying);
}

TEST_F(SessionFlow, TheClockRunsOnlyAtTimeScaleOne) {
  Start(FieldTarget::None, Limitation::Time);
  EXPECT_FLOAT_EQ(session->timeLeft, 9) << "the first second goes at once";
  // One and a half seconds falls between two ticks, so the check does not depend on the exact
  // frame of a tick.
  Seconds(1.5);
  EXPECT_FLOAT_EQ(session->timeLeft, 8);
  Time::set_timeScale(0.5f);
  // Half speed stops the clock instead of slowing it: a scaled clock would have lost about three
  // seconds here.
  Seconds(6);
  EXPECT_FLOAT_EQ(session->timeLeft, 8);
  Time::set_timeScale(0);
  Seconds(3);
  EXPECT_FLOAT_EQ(session->timeLeft, 8);
  Time::set_timeScale(1);
  Seconds(1);
  EXPECT_FLOAT_EQ(session->timeLeft, 7);
}

TEST_F(SessionFlow, ExtraMovesSpendAnItemAndPlayGoesOn) {
  Start(FieldTarget::None, Limitation::Moves);
  session->movesCount = 0;
  ASSERT_TRUE(FramesUntil([this] { return session->wait; }, 600));
  // The item arrives while the session is already waiting at the offer, as a purchase made there
  // would.
  Profile()["move"] = 1;
  shown.clear();
  session->AddExtraMoves();
  EXPECT_EQ(session->movesCount, 5);
  EXPECT_EQ(int(Profile()["move"]), 0);
  EXPECT_FALSE(session->wait);
  EXPECT_TRUE(Shown("Field"));
  // The second call finds no item, so the moves stay at 5 and do not become 10.
  session->AddExtraMoves();
  EXPECT_EQ(session->movesCount, 5) << "no item left";
  // Running on shows that the level accepts the new moves and does not carry on to the loss.
  Seconds(3);
  EXPECT_TRUE(session->isPlaying);
  EXPECT_FALSE(Shown("YouLose"));
}

TEST_F(SessionFlow, ExtraTimeSpendsAnItemAndIsRefusedOutsidePlay) {
  profile->duration = 2;
  Start(FieldTarget::None, Limitation::Time);
  ASSERT_TRUE(FramesUntil([this] { return session->wait; }, 600));
  EXPECT_TRUE(Shown("NoMoreMoves"));
  Profile()["time"] = 2;
  session->AddExtraTime();
  EXPECT_FLOAT_EQ(session->timeLeft, 15);
  EXPECT_EQ(int(Profile()["time"]), 1);
  EXPECT_FALSE(session->wait);
  // One item is still left, so the refusal below comes from isPlaying and not from an empty stock.
  session->isPlaying = false;
  session->AddExtraTime();
  EXPECT_FLOAT_EQ(session->timeLeft, 15);
  EXPECT_EQ(int(Profile()["time"]), 1);
}

TEST_F(SessionFlow, ATimeLevelOutOfTimeOffersMoreThenIsLost) {
  profile->duration = 2;
  Profile()["live"] = 5;
  Start(FieldTarget::None, Limitation::Time);
  ASSERT_TRUE(FramesUntil([this] { return session->wait; }, 600));
  // Running out only opens the offer; outOfLimit is set after it has been declined.
  EXPECT_FALSE(session->outOfLimit) << "more time may still be bought";
  session->Continue();  // nothing bought
  ASSERT_TRUE(Ended());
  EXPECT_TRUE(Shown("YouLose"));
  EXPECT_TRUE(session->outOfLimit);
  EXPECT_TRUE(session->limitationRoutineIsOver);
  EXPECT_EQ(int(Profile()["live"]), 4);
}

TEST_F(SessionFlow, TheBusyCountersComeBackToZeroOnceTheMatchIsOver) {
  Prepare(FieldTarget::None, Limitation::Moves);
  // The row already holds a line of three, so the match needs no swap.
  Build({"GGGR"});
  // Taken before Begin, while the chip still stands; the reference turns false once the chip is
  // destroyed.
  Ref<Chip> matched = At(0, 0);
  Begin();
  ASSERT_TRUE(FramesUntil([this] { return session->score == 9; }, 120)) << "the match routine resolves the line";
  EXPECT_EQ(session->eventCount, 1);
  EXPECT_GT(session->matching, 0);
  // Waits for both the chip's removal and the counter, since the score is added while matching is
  // still above zero.
  ASSERT_TRUE(FramesUntil([&] { return !matched && session->matching == 0; }, 600));
  EXPECT_EQ(session->gravity, 0);
  EXPECT_EQ(session->animate, 0);
  EXPECT_TRUE(session->CanIWait());
}

TEST_F(SessionFlow, StartingAgainLeavesNoRoutineBehind) {
  Start(FieldTarget::None, Limitation::Moves);
  // An equal count after the second start means the old routines were replaced; otherwise they
  // would run twice on the same session.
  const size_t routines = world.routineCount();
  session->StartSession(FieldTarget::None, Limitation::Moves);
  EXPECT_EQ(world.routineCount(), routines);
}

TEST_F(SessionFlow, PausingDuringPlayShowsThePausePage) {
  Screen::state().onPause.Fire();
  EXPECT_FALSE(Shown("Pause")) << "no level is being played";
  Start(FieldTarget::None, Limitation::Moves);
  // In play it is the resume event that is fired, and the page is current at once, with no frame
  // run in between.
  Screen::state().onResume.Fire();
  EXPECT_EQ(ui->currentPage, "Pause");
}

TEST_F(SessionFlow, QuitWaitsForThePanelsThenLeavesForTheLevelList) {
  Start(FieldTarget::None, Limitation::Moves);
  Seconds(1);
  // A count above zero means a panel is moving. It is shared by the panels, so the test must set
  // it back to zero itself.
  CPanel::uiAnimation() = 1;
  session->Quit();
  EXPECT_TRUE(session->isPlaying) << "refused while a panel animates";
  CPanel::uiAnimation() = 0;
  // isPlaying drops within the call, while the loading page, the removal of the field and the
  // level list follow over later frames.
  session->Quit();
  EXPECT_FALSE(session->isPlaying);
  ASSERT_TRUE(FramesUntil([this] { return Shown("LevelList"); }, 600));
  EXPECT_EQ(Utils::waitingStatus(), "Cleaning");
  EXPECT_TRUE(Shown("Loading"));
  EXPECT_EQ(Slot::all().size(), 0u);
  EXPECT_FALSE(camera->playing);
}

}  // namespace
}  // namespace session_test
