// The level-end bonus on a small field: the bombs left go off one at a time, then the moves or seconds
// left become bombs in batches of at most 8, and a field whose chips are all in a match waits for it.
#include <algorithm>
#include <string>
#include <vector>

#include "content/session_tables.hpp"
#include "pieces/simple_chip.hpp"
#include "tests/session/session_scene.hpp"

namespace session_test {
namespace {

// Colours in diagonal stripes of five, so that no line of three stands anywhere.
const std::vector<std::string> kField = {"RGBYPR", "GBYPRG", "BYPRGB", "YPRGBY", "PRGBYP", "RGBYPR"};

class LevelEndBonus : public SessionScene {
 protected:
  void SetUp() override {
    SessionScene::SetUp();
    profile->chipCount = 5;
    session->powerups = SessionPowerUps();
    Prepare(FieldTarget::None, Limitation::Moves);
    Build(kField);
    // Only the bonus runs: no limit, goal or match routine competes with it.
    session->isPlaying = true;
  }

  std::vector<Chip*> LiveBombs() {
    std::vector<Chip*> bombs = session->FindPowerups();
    std::erase_if(bombs, [](const Chip* c) { return c->destroying; });
    return bombs;
  }
  int Destroying() {
    const std::vector<Chip*> all = session->FindPowerups();
    return int(std::count_if(all.begin(), all.end(), [](const Chip* c) { return c->destroying; }));
  }

  struct Run {
    bool ended = false;
    int largestBatch = 0;  // the most bombs waiting on the field at once
    int mostGoingOff = 0;  // the most bombs going off at once
  };
  Run RunToEnd(Routine routine, int frameLimit = 60 * 120) {
    Run run;
    RoutineHandle handle = session->StartRoutine(std::move(routine));
    for (int i = 0; i < frameLimit && handle.running(); ++i) {
      Frames(1);
      run.largestBatch = std::max(run.largestBatch, int(LiveBombs().size()));
      run.mostGoingOff = std::max(run.mostGoingOff, Destroying());
    }
    run.ended = !handle.running();
    return run;
  }
};

TEST_F(LevelEndBonus, TheLimitLeftTurnsIntoBatchesOfBombsThatAllGoOff) {
  struct Case {
    const char* what;
    Limitation limitation;
    int moves;
    float seconds;
    int largestBatch;
  };
  const std::vector<Case> cases = {
      {"no move left: no bomb", Limitation::Moves, 0, 0, 0},
      {"3 moves left: 3 bombs", Limitation::Moves, 3, 0, 3},
      {"12 moves left: a batch of 8, then 4", Limitation::Moves, 12, 0, 8},
      {"20 seconds left: 7 bombs, one per 3 seconds begun", Limitation::Time, 0, 20, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    profile->limitation = c.limitation;
    Rebuild(kField);
    session->movesCount = c.moves;
    session->timeLeft = c.seconds;
    const int scoreBefore = session->score;
    const Run run = RunToEnd(session->BurnLastMovesToPowerups());
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.largestBatch, c.largestBatch);
    EXPECT_TRUE(LiveBombs().empty()) << "every bomb made has gone off";
    EXPECT_EQ(c.limitation == Limitation::Moves ? session->movesCount : int(session->timeLeft), 0)
        << "the display counts down to 0";
    if (c.largestBatch > 0) {
      EXPECT_GT(session->score, scoreBefore) << "the bombs' blasts score";
    }
    EXPECT_EQ(session->matching, 0);
    EXPECT_EQ(session->gravity, 0);
  }
}

TEST_F(LevelEndBonus, TheBombsOnTheFieldGoOffOneAtATime) {
  // Far enough apart that no blast reaches another bomb, even once the chips have fallen.
  fields->AddPowerup(0, 0, "SimpleBomb");
  fields->AddPowerup(0, 5, "SimpleBomb");
  fields->AddPowerup(5, 5, "SimpleBomb");
  ASSERT_EQ(LiveBombs().size(), 3u);
  const int eventsBefore = session->eventCount;
  const Run run = RunToEnd(session->CollapseAllPowerups());
  ASSERT_TRUE(run.ended);
  EXPECT_TRUE(LiveBombs().empty());
  EXPECT_EQ(run.mostGoingOff, 1);
  EXPECT_GE(session->eventCount - eventsBefore, 3) << "each bomb set off counts an event";
  EXPECT_GT(session->score, 0);
}

TEST_F(LevelEndBonus, ABombWaitsForAMatchThatHoldsEveryOrdinaryChip) {
  session->movesCount = 2;
  RoutineHandle bonus = session->StartRoutine(session->BurnLastMovesToPowerups());
  ASSERT_TRUE(FramesUntil([this] { return LiveBombs().size() == 1; }));
  std::vector<Ref<SimpleChip>> held;
  for (SimpleChip* simple : World::current().FindObjectsOfType<SimpleChip>()) {
    simple->set_matching(true);
    held.emplace_back(simple);
  }
  Seconds(2);
  EXPECT_EQ(LiveBombs().size(), 1u) << "no chip was free to take the second bomb";
  EXPECT_TRUE(bonus.running());
  for (Ref<SimpleChip>& simple : held)
    if (simple) simple->set_matching(false);
  ASSERT_TRUE(FramesUntil([this] { return LiveBombs().size() == 2; }, 30)) << "the bomb follows once the match is over";
  ASSERT_TRUE(FramesUntil([&bonus] { return !bonus.running(); }, 60 * 60));
  EXPECT_EQ(session->movesCount, 0);
}

}  // namespace
}  // namespace session_test
