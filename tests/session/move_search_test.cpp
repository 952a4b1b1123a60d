// The move search (which swaps it offers and what each is worth), the hint a calm field shows, and
// the shuffle that rearranges a field without a move.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "board/block_interface.hpp"
#include "platform/animation.hpp"
#include "platform/audio.hpp"
#include "presentation/audio_assistant.hpp"
#include "session/animation_assistant.hpp"
#include "tests/session/session_scene.hpp"
#include "tests/support/test_sounds.hpp"

namespace {

using session_test::SessionScene;

// Fields drawn top row first; none of them holds a ready group.
// Two lines of three across and a line of four made by a vertical swap.
const std::vector<std::string> kThreeMoves = {"BPYB", "RRBR", "GGYG", "PBGP"};
// No swap makes anything.
const std::vector<std::string> kNoMove = {"GRRB", "YBGY", "BRYG", "YGBB"};

class MoveSearch : public SessionScene {
 protected:
  void SetUp() override {
    SessionScene::SetUp();
    test_support::TestAudio({"Shuffle"});
    animation = SceneObject::Create("AnimationAssistant")->AddBehaviour<AnimationAssistant>();
    profile->moveCount = 30;
  }

  using Found = std::tuple<int, int, int, int, int>;  // from x, y, to x, y, worth
  std::vector<Found> Moves() {
    std::vector<Found> found;
    for (const SessionAssistant::Move& m : session->FindMoves())
      found.emplace_back(m.fromX, m.fromY, m.toX, m.toY, m.potencial);
    return found;
  }

  Chip* PlaceBomb(const std::string& kind, int colour, int x, int y) {
    At(x, y)->sceneObject()->Destroy();
    SceneObject* o = content->GetItem(kind + Chip::chipTypes()[size_t(colour)], Cell(x, y));
    Chip* c = o->GetBehaviour<Chip>();
    Slot::GetSlot(x, y)->SetChip(c);
    return c;
  }

  static bool Flashing(Chip* c) { return c->anim && c->anim->IsPlaying("Flashing"); }
  static std::vector<Chip*> FlashingChips() {
    std::vector<Chip*> on;
    for (Chip* c : World::current().FindObjectsOfType<Chip>())
      if (Flashing(c)) on.push_back(c);
    return on;
  }
  static void StopFlashing() {
    for (Chip* c : World::current().FindObjectsOfType<Chip>())
      if (c->anim) c->anim->Stop("Flashing");
  }
  static bool Played(const std::string& sound) {
    const auto& b = AudioAssistant::mixBuffer();
    return std::find(b.begin(), b.end(), sound) != b.end();
  }

  // A swap that makes nothing: it plays back, costs no move, and is one event.
  void FailedSwap(int x, int y, int toX, int toY) {
    const int events = session->eventCount;
    animation->SwapTwoItem(At(x, y), At(toX, toY), false);
    ASSERT_TRUE(FramesUntil([&] { return session->eventCount > events && session->animate == 0; }));
  }

  // The goal routine has just found the target reached; then something happens on the field.
  void EventAfterTheTarget(const std::vector<std::string>& rows) {
    Start(FieldTarget::None, Limitation::Moves, rows);
    Seconds(1.5);
    session->reachedTheTarget = true;
    FailedSwap(0, 0, 1, 0);
  }

  // Runs until the shuffle has shrunk the field and grown it back, or `limit` frames.
  bool RunThroughShuffle(int limit = 1200) {
    if (!FramesUntil([&] { return !session->isPlaying; }, limit)) return false;
    return FramesUntil([&] { return session->isPlaying; }, limit);
  }

  std::map<std::string, Chip*> Layout() const {
    std::map<std::string, Chip*> at;
    for (Slot* s : Slot::all().Slots()) at[s->key()] = s->GetChip();
    return at;
  }

  AnimationAssistant* animation = nullptr;
};

struct SearchCase {
  const char* name;
  std::vector<std::string> rows;
  std::vector<std::tuple<int, int, int, int, int>> moves;
};

class MoveSearchTable : public MoveSearch, public ::testing::WithParamInterface<SearchCase> {};

// A chip of a group is worth 2 on a score level without blocks, so a line of three is worth 6.
TEST_P(MoveSearchTable, OffersEveryWorthwhileSwapAcrossFirstThenUpWithItsWorth) {
  Start(FieldTarget::None, Limitation::Moves, GetParam().rows);
  EXPECT_EQ(Moves(), GetParam().moves);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, MoveSearchTable,
    ::testing::Values(
        SearchCase{
            "LinesAndALineOfFourAtTheUpperCell", kThreeMoves, {{2, 1, 3, 1, 6}, {2, 2, 3, 2, 6}, {2, 0, 2, 1, 8}}},
        // (2,1)-(2,2) makes a line of four at one cell and a line of three at the other: both count.
        SearchCase{"GroupsAtBothCellsAddUp", {"GYRY", "RRYR", "YGPG"}, {{2, 1, 3, 1, 6}, {2, 1, 2, 2, 14}}},
        // (1,0)-(2,0) makes a square of four, worth more than any line there.
        SearchCase{"ASquareCounts", {"GPYB", "RRPY", "RBRG"}, {{1, 0, 2, 0, 8}, {1, 0, 1, 1, 6}, {2, 0, 2, 1, 6}}},
        SearchCase{"NoMove", kNoMove, {}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(MoveSearch, AMoveCarriesTheBetterGroupOfItsTwoCells) {
  Start(FieldTarget::None, Limitation::Moves, {"GYRY", "RRYR", "YGPG"});
  std::vector<SessionAssistant::Move> moves = session->FindMoves();
  ASSERT_EQ(moves.size(), 2u);
  const SessionAssistant::Move& both = moves[1];
  ASSERT_TRUE(both.solution.has_value());
  EXPECT_EQ(both.solution->count, 4) << "the line of four, not the line of three";
  EXPECT_TRUE(both.solution->h);
  EXPECT_EQ(At(2, 1)->id, 3) << "the search puts the chips back";
  EXPECT_EQ(At(2, 2)->id, 0);
  EXPECT_EQ(fields->field->chips(2, 2), 0);
}

// Trying a move puts chips into other holders and back; a chip left a rounding error away from its
// holder would start to travel, and the field would never be calm.
TEST_F(MoveSearch, TheSearchLeavesEveryChipExactlyAtRest) {
  Start(FieldTarget::None, Limitation::Moves, kThreeMoves);
  Slot::folder()->set_position({0.123f, 0.456f});
  Frames(60);
  const int ids = session->lastMovementId;
  ASSERT_EQ(session->gravity, 0);
  session->FindMoves();
  for (Slot* s : Slot::all().Slots()) EXPECT_EQ(s->GetChip()->sceneObject()->localPosition(), Vec2(0, 0)) << s->key();
  Frames(1);
  EXPECT_EQ(session->gravity, 0);
  EXPECT_EQ(session->lastMovementId, ids) << "no chip came to rest anew";
}

TEST_F(MoveSearch, WallsAndBlocksHideTheSwapsAcrossThem) {
  Start(FieldTarget::None, Limitation::Moves, kThreeMoves);
  fields->field->wallsV(2, 1) = true;  // between (2,1) and (3,1)
  fields->field->blocks(3, 2) = 2;     // a two-layer block on (3,2)
  fields->field->wallsH(2, 0) = true;  // between (2,0) and (2,1)
  EXPECT_EQ(Moves(), std::vector<Found>{});
  fields->field->wallsH(2, 0) = false;
  EXPECT_EQ(Moves(), (std::vector<Found>{{2, 0, 2, 1, 8}}));
}

// Weed and branches leave their codes in the grid when they go, so the grid alone would keep their
// cells out of every swap for the rest of the level.
TEST_F(MoveSearch, WeedAndBranchCodesHideSwapsOnlyWhileTheirObstacleStands) {
  Start(FieldTarget::None, Limitation::Moves, kThreeMoves);
  // The swapped cells of each move; a standing obstacle also adds to the worth of the groups beside it.
  auto swaps = [this] {
    std::vector<std::tuple<int, int, int, int>> cells;
    for (const auto& [fx, fy, tx, ty, worth] : Moves()) cells.emplace_back(fx, fy, tx, ty);
    return cells;
  };
  const std::vector<std::tuple<int, int, int, int>> all = {{2, 1, 3, 1}, {2, 2, 3, 2}, {2, 0, 2, 1}};
  ASSERT_EQ(swaps(), all);
  Slot* cell = Slot::GetSlot(3, 2);
  for (int code : {4, 5}) {
    SCOPED_TRACE(code);
    fields->field->blocks(3, 2) = code;
    EXPECT_EQ(swaps(), all) << "the obstacle of the code is gone";
    SceneObject* obstacle = SceneObject::Create("Obstacle", cell->sceneObject());
    cell->SetBlock(obstacle->AddBehaviour<BlockInterface>());
    EXPECT_EQ(swaps(), (std::vector<std::tuple<int, int, int, int>>{{2, 1, 3, 1}, {2, 0, 2, 1}})) << "it stands";
    cell->SetBlock(nullptr);
    obstacle->Destroy();
  }
}

TEST_F(MoveSearch, TwoSpecialPiecesSideBySideAreAlwaysOfferedAndAMixRowAddsAHundred) {
  Start(FieldTarget::None, Limitation::Moves, kNoMove);
  ASSERT_EQ(Moves(), std::vector<Found>{});
  PlaceBomb("SimpleBomb", 1, 0, 0);
  PlaceBomb("SimpleBomb", 3, 1, 0);
  Frames(30);
  std::vector<SessionAssistant::Move> moves = session->FindMoves();
  ASSERT_EQ(Moves(), (std::vector<Found>{{0, 0, 1, 0, 0}})) << "kept with no group and no mix row";
  EXPECT_FALSE(moves[0].solution.has_value());

  session->mixes = {{{"SimpleBomb", "SimpleBomb"}, "SimpleMix"}};
  EXPECT_EQ(Moves(), (std::vector<Found>{{0, 0, 1, 0, 100}}));
  EXPECT_TRUE(SessionAssistant::Mix::ContainsThisMix("SimpleBomb", "SimpleBomb"));
  EXPECT_FALSE(SessionAssistant::Mix::ContainsThisMix("SimpleBomb", "SimpleChip"));
}

TEST_F(MoveSearch, ContainsThisMixFindsARowInEitherOrder) {
  session->mixes = {{{"CrossBomb", "SimpleBomb"}, "CrossSimpleMix"}};
  EXPECT_TRUE(SessionAssistant::Mix::ContainsThisMix("CrossBomb", "SimpleBomb"));
  EXPECT_TRUE(SessionAssistant::Mix::ContainsThisMix("SimpleBomb", "CrossBomb"));
  EXPECT_FALSE(SessionAssistant::Mix::ContainsThisMix("CrossBomb", "CrossBomb"));
}

TEST_F(MoveSearch, PairsOfOneColourAreSkippedEvenWhenBothAreSpecial) {
  Start(FieldTarget::None, Limitation::Moves, kNoMove);
  session->mixes = {{{"SimpleBomb", "SimpleBomb"}, "SimpleMix"}};
  PlaceBomb("SimpleBomb", 1, 0, 0);
  PlaceBomb("SimpleBomb", 1, 1, 0);
  Frames(30);
  EXPECT_EQ(Moves(), std::vector<Found>{});
}

TEST_F(MoveSearch, NoSearchWithoutALevelOrWithTheFieldBuilderAway) {
  Start(FieldTarget::None, Limitation::Moves, kThreeMoves);
  LevelProfile::main().reset();
  EXPECT_TRUE(session->FindMoves().empty());
  LevelProfile::main() = profile;
  fields->sceneObject()->SetActive(false);
  EXPECT_TRUE(session->FindMoves().empty());
}

TEST_F(MoveSearch, NoHintBeforeTheFirstEvent) {
  Start(FieldTarget::None, Limitation::Moves, kThreeMoves);
  Seconds(12);
  EXPECT_TRUE(FlashingChips().empty());
}

TEST_F(MoveSearch, ACalmFieldShowsOneHintFiveSecondsAfterAnEventAndNoMoreUntilTheNext) {
  Start(FieldTarget::None, Limitation::Moves, kThreeMoves);
  Seconds(2);
  FailedSwap(0, 0, 1, 0);
  Seconds(4.5);
  EXPECT_TRUE(FlashingChips().empty()) << "too early";
  Seconds(1);
  // Exactly the chips of the group that one of the moves would make.
  std::set<Chip*> on;
  for (Chip* c : FlashingChips()) on.insert(c);
  bool oneGroup = false;
  for (const SessionAssistant::Move& m : session->FindMoves()) {
    std::set<Chip*> group;
    for (const Ref<Chip>& c : m.solution->chips) group.insert(c.get());
    oneGroup = oneGroup || group == on;
  }
  EXPECT_TRUE(oneGroup) << on.size() << " chips flash";

  // However long the player waits, that was the hint of this event.
  StopFlashing();
  Seconds(15);
  EXPECT_TRUE(FlashingChips().empty());

  FailedSwap(0, 0, 1, 0);
  Seconds(6);
  EXPECT_FALSE(FlashingChips().empty()) << "a new event, a new hint";
}

TEST_F(MoveSearch, AHintStopsAtTheNextEvent) {
  Start(FieldTarget::None, Limitation::Moves, kThreeMoves);
  Seconds(1);
  FailedSwap(0, 0, 1, 0);
  ASSERT_TRUE(FramesUntil([&] { return !FlashingChips().empty(); }, 60 * 8));
  FailedSwap(0, 0, 1, 0);
  Seconds(1);
  EXPECT_TRUE(FlashingChips().empty());
}

TEST_F(MoveSearch, NoHintOnceTheTargetIsReached) {
  EventAfterTheTarget(kThreeMoves);
  Seconds(10);
  EXPECT_TRUE(FlashingChips().empty());
}

TEST_F(MoveSearch, NoShuffleOnceTheTargetIsReached) {
  EventAfterTheTarget(kNoMove);
  const auto before = Layout();
  Seconds(5);
  EXPECT_TRUE(session->isPlaying);
  EXPECT_EQ(Layout(), before);
  EXPECT_FALSE(Played("Shuffle"));
}

TEST_F(MoveSearch, AFieldWithoutAMoveIsShuffledAfterTheFirstEventIntoOneWithAMoveAndNoReadyGroup) {
  Start(FieldTarget::None, Limitation::Moves, kNoMove);
  Seconds(5);
  EXPECT_TRUE(session->isPlaying) << "no shuffle before the first event";
  EXPECT_FALSE(Played("Shuffle"));

  FailedSwap(0, 0, 1, 0);
  const auto before = Layout();
  const int moves = session->movesCount;
  ASSERT_TRUE(FramesUntil([&] { return !session->isPlaying; }, 120)) << "shuffled once calm for a second";
  // The field shrinks to 60% and wobbles while the chips are rearranged.
  Frames(10);
  const float midScale = Slot::folder()->localScale().x;
  EXPECT_LT(midScale, 0.95f);
  EXPECT_GT(midScale, 0.6f);
  ASSERT_TRUE(FramesUntil([&] { return session->isPlaying; }, 600));
  EXPECT_TRUE(Played("Shuffle"));
  EXPECT_EQ(Slot::folder()->localScale().x, 1.0f);
  EXPECT_EQ(Slot::folder()->localRotation(), 0.0f);
  EXPECT_NE(Layout(), before);
  EXPECT_FALSE(session->FindMoves().empty());
  EXPECT_TRUE(session->FindSolutions().empty());

  // The chips travel to their new cells, and nothing goes off by itself.
  const int score = session->score;
  Seconds(3);
  EXPECT_EQ(session->gravity, 0);
  EXPECT_EQ(session->score, score);
  EXPECT_EQ(session->movesCount, moves) << "a shuffle costs no move";
  for (Slot* s : Slot::all().Slots())
    EXPECT_EQ(s->GetChip()->sceneObject()->position(), s->sceneObject()->position()) << s->key();
}

TEST_F(MoveSearch, AShuffleRunsInUnscaledTime) {
  Start(FieldTarget::None, Limitation::Moves, kNoMove);
  FailedSwap(0, 0, 1, 0);
  ASSERT_TRUE(FramesUntil([&] { return !session->isPlaying; }, 120));
  Time::set_timeScale(0);
  EXPECT_TRUE(FramesUntil([&] { return session->isPlaying; }, 600)) << "a stopped game still finishes the shuffle";
}

TEST_F(MoveSearch, SugarChipsKeepTheirCellsThroughShuffles) {
  Start(FieldTarget::None, Limitation::Moves, kNoMove);
  std::vector<Chip*> sugar;
  for (auto [x, y] : {std::pair{0, 0}, std::pair{2, 3}}) {
    At(x, y)->sceneObject()->Destroy();
    Chip* c = content->GetItem("Sugar", Cell(x, y))->GetBehaviour<Chip>();
    Slot::GetSlot(x, y)->SetChip(c);
    sugar.push_back(c);
  }
  Frames(2);
  std::vector<Ref<Slot>> slots;
  for (Slot* s : Slot::all().Slots()) slots.emplace_back(s);
  const int events = session->eventCount;
  for (int i = 0; i < 20; ++i) session->RawShuffle(slots);
  EXPECT_EQ(session->eventCount, events + 20) << "every raw shuffle is an event";
  EXPECT_EQ(At(0, 0), sugar[0]);
  EXPECT_EQ(At(2, 3), sugar[1]);

  FailedSwap(1, 0, 2, 0);
  ASSERT_TRUE(RunThroughShuffle());
  EXPECT_EQ(At(0, 0), sugar[0]);
  EXPECT_EQ(At(2, 3), sugar[1]);
}

TEST_F(MoveSearch, AForcedShuffleRearrangesAFieldThatHasMoves) {
  Start(FieldTarget::None, Limitation::Moves, kThreeMoves);
  const auto before = Layout();
  session->StartRoutine(session->Shuffle(true));
  EXPECT_FALSE(session->isPlaying);
  ASSERT_TRUE(FramesUntil([&] { return session->isPlaying; }, 600));
  EXPECT_NE(Layout(), before);
  EXPECT_FALSE(session->FindMoves().empty());
  EXPECT_TRUE(session->FindSolutions().empty());
}

TEST_F(MoveSearch, AShuffleWhoseFieldIsRemovedEndsWithoutLosingOrResumingTheLevel) {
  Start(FieldTarget::None, Limitation::Moves, kNoMove);
  const int lives = Profile().GetItem("live");
  FailedSwap(0, 0, 1, 0);
  ASSERT_TRUE(FramesUntil([&] { return !session->isPlaying; }, 120));
  session->isPlaying = false;  // the level is left, as the quit routine does
  fields->RemoveField();
  Seconds(5);
  EXPECT_FALSE(Shown("YouLose"));
  EXPECT_EQ(Profile().GetItem("live"), lives);
  EXPECT_FALSE(session->isPlaying) << "the left level does not start playing again";
  EXPECT_FALSE(Played("Shuffle"));
}

TEST_F(MoveSearch, AFieldThatCannotBeRepairedLosesTheLevel) {
  // Four colours, one chip each: no shuffle can ever make a move.
  Start(FieldTarget::None, Limitation::Moves, {"RG", "BY"});
  const int lives = Profile().GetItem("live");
  FailedSwap(0, 0, 1, 0);
  ASSERT_TRUE(FramesUntil([&] { return Shown("YouLose"); }, 60 * 10));
  EXPECT_FALSE(session->isPlaying);
  EXPECT_EQ(Profile().GetItem("live"), lives - 1);
  EXPECT_FALSE(Played("Shuffle")) << "the field never grows back";
  Seconds(5);
  EXPECT_FALSE(session->isPlaying) << "the lost level stays lost";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "YouLose"), 1);
}

}  // namespace
