// Resolving groups: one disjoint set, the points table, destruction, stones beside a match, bomb birth.
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "tests/session/session_scene.hpp"

namespace session_test {
namespace {

// Fixture for resolving groups. The tests look at the score, the event count and the destroying
// flags right after the call, with no frame in between.
class MatchSolutions : public SessionScene {
 protected:
  void SetUp() override {
    SessionScene::SetUp();
    // Resolving does nothing unless the session is playing.
    session->isPlaying = true;
  }
  // Finds and resolves everything on the field once.
  void Resolve() {
    std::vector<SessionAssistant::Solution> solutions = session->FindSolutions();
    session->MatchSolutions(solutions);
  }
  // Counts the listed cells whose chip is marked for destruction. An empty cell adds nothing, so a
  // chip that has already left its cell is not counted.
  static int Destroying(const std::vector<std::pair<int, int>>& cells) {
    int n = 0;
    for (auto [x, y] : cells)
      if (At(x, y) && At(x, y)->destroying) ++n;
    return n;
  }
  // Replaces both tables, so the one row given is the only one that can bring a bomb.
  void UseBombRow(SessionAssistant::Combinations row) {
    session->powerups = {{"SimpleBomb", "SimpleBomb", true, 1, "Bomb"}};
    session->combinations = {row};
  }
};

TEST_F(MatchSolutions, ALineScoresByTheTableAndIsResolvedOnce) {
  // Group size to points for the whole group: 10 x 2^(n-3) / n per chip, rounded.
  const std::vector<std::pair<int, int>> table = {{3, 9},   {4, 20},  {5, 40},  {6, 78},
                                                  {7, 161}, {8, 320}, {9, 639}, {10, 1280}};
  // The rounding is done per chip before multiplying. For 3 chips 10 / 3 gives 3, so the group
  // scores 9. For 7 chips 160 / 7 = 22.86 gives 23, so it scores 161 and not 160.
  for (auto [n, points] : table) {
    SCOPED_TRACE(n);
    // The red chip at the end must survive, which shows that the group stops at its colour.
    Build({std::string(size_t(n), 'B') + "R"});
    session->score = 0;
    session->eventCount = 0;
    Resolve();
    EXPECT_EQ(session->score, points);
    EXPECT_EQ(session->eventCount, 1) << "every holder of the line found it; one copy is resolved";
    for (int x = 0; x < n; ++x) EXPECT_TRUE(At(x, 0)->destroying) << x;
    EXPECT_FALSE(At(n, 0)->destroying);
    fields->RemoveField();
    Frames(1);
  }
}

TEST_F(MatchSolutions, AnLIsResolvedFromItsCorner) {
  // The ends of the arms find groups of three and the corner finds all five. The larger group has
  // to win, or part of the L would be left standing.
  Build({"R..", "R..", "RRR"});
  Resolve();
  EXPECT_EQ(session->eventCount, 1);
  EXPECT_EQ(session->score, 40) << "five chips at 8 points";
  EXPECT_EQ(Destroying({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}), 5);
}

TEST_F(MatchSolutions, OverlappingGroupsKeepADisjointSet) {
  // A square and a line of three share two cells: the square is worth more and wins them.
  Build({"RR.", "RRR"});
  Resolve();
  EXPECT_EQ(session->eventCount, 1);
  // Four chips at 5 points. Had the line been resolved as well, its points and a second event
  // would show here.
  EXPECT_EQ(session->score, 20);
  EXPECT_EQ(Destroying({{0, 0}, {1, 0}, {0, 1}, {1, 1}}), 4);
  EXPECT_FALSE(At(2, 0)->destroying) << "the line lost its cells to the square";
}

TEST_F(MatchSolutions, SeparateGroupsAreAllResolved) {
  Build({"GGG", "...", "RRR"});
  Resolve();
  EXPECT_EQ(session->eventCount, 2);
  // Two lines of three at 9 points each.
  EXPECT_EQ(session->score, 18);
}

TEST_F(MatchSolutions, AWildcardIsDestroyedWithItsColour) {
  Build({"RWRG"});
  Resolve();
  EXPECT_EQ(session->score, 9);
  EXPECT_EQ(Destroying({{0, 0}, {1, 0}, {2, 0}}), 3);
  EXPECT_FALSE(At(3, 0)->destroying);
}

TEST_F(MatchSolutions, AGroupLedByAnUnmatchableChipStillCountsButScoresNothing) {
  Build({"RRR"});
  // The group is found while its chips are still free, and its first chip is marked afterwards.
  // This hands the resolver a group that has gone stale since it was found.
  std::vector<SessionAssistant::Solution> solutions = {*Holder(0, 0)->MatchAnaliz()};
  At(0, 0)->destroying = true;
  session->MatchSolutions(solutions);
  EXPECT_EQ(session->eventCount, 1);
  EXPECT_EQ(session->score, 0);
  EXPECT_FALSE(At(1, 0)->destroying);
}

TEST_F(MatchSolutions, NothingHappensWhenNotPlaying) {
  Build({"RRR"});
  session->isPlaying = false;
  Resolve();
  EXPECT_EQ(session->eventCount, 0);
  EXPECT_EQ(session->score, 0);
}

TEST_F(MatchSolutions, AStoneBesideAMatchIsCrushed) {
  Build({"...", "...", "RRR"});
  auto stone = [this](int x, int y) {
    // The stone is created slightly above its cell. The frames stepped below let it settle, so
    // that nothing is falling when the match is resolved.
    Chip* c = content->GetItem("Stone", Cell(x, y) + Vec2{0, 0.2f})->GetBehaviour<Chip>();
    Slot::GetSlot(x, y)->SetChip(c);
    return c;
  };
  // This one lies directly above the middle chip of the line. The other starts two rows above the
  // line and so has no side in common with it.
  Chip* beside = stone(1, 1);
  Chip* away = stone(0, 2);
  Frames(30);
  ASSERT_EQ(session->gravity, 0);
  Resolve();
  EXPECT_TRUE(beside->destroying);
  EXPECT_FALSE(away->destroying);
}

TEST_F(MatchSolutions, ABombIsBornAtTheChipThatMovedLast) {
  // A row for horizontal lines of at least four, with no tag.
  UseBombRow({0, "SimpleBomb", true, false, false, 4, ""});
  Build({"GGGG"});
  // The highest movement number marks the chip that moved last, here the third of the line and not
  // its first, so a bomb born at the group's start would be noticed.
  At(2, 0)->movementID = 1000;
  Chip* moved = At(2, 0);
  // The chip and its position are taken before resolving, because the bomb then replaces the chip
  // in the cell.
  const Vec2 drawnAt = moved->sceneObject()->position();
  Resolve();
  Chip* bomb = At(2, 0);
  ASSERT_NE(bomb, moved);
  ASSERT_NE(bomb, nullptr);
  EXPECT_EQ(bomb->chipType, "SimpleBomb");
  EXPECT_EQ(bomb->id, 1) << "green";
  EXPECT_EQ(bomb->sceneObject()->position(), drawnAt);
  // The group scores its full 4 x 5 points even though one of its cells now holds the bomb.
  EXPECT_EQ(session->score, 20);
}

TEST_F(MatchSolutions, RowsAreMatchedByShapeAndSize) {
  struct Case {
    const char* what;
    SessionAssistant::Combinations row;
    std::vector<std::string> rows;
    bool bomb;
  };
  // The least count applies to lines. The square of 4 gives its bomb in spite of a count of 99,
  // while the line of 4 gets none from a square row with a count of 1.
  const std::vector<Case> cases = {
      {"a line of three is below the least count", {0, "SimpleBomb", true, false, false, 4, ""}, {"RRR"}, false},
      {"a row needing a column arm", {0, "SimpleBomb", true, true, false, 4, ""}, {"RRRR"}, false},
      {"an L has both arms", {0, "SimpleBomb", true, true, false, 5, ""}, {"R..", "R..", "RRR"}, true},
      {"a square row takes a square", {0, "SimpleBomb", false, false, true, 99, ""}, {"RR", "RR"}, true},
      {"a square row ignores a line", {0, "SimpleBomb", false, false, true, 1, ""}, {"RRRR"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseBombRow(c.row);
    Build(c.rows);
    Resolve();
    int bombs = 0;
    // Searches the whole world, so a bomb counts wherever it was born, and a second one would be
    // noticed.
    for (Chip* chip : World::current().FindObjectsOfType<Chip>())
      if (chip->chipType == "SimpleBomb") ++bombs;
    EXPECT_EQ(bombs, c.bomb ? 1 : 0);
    fields->RemoveField();
    Frames(1);
  }
}

TEST_F(MatchSolutions, AGroupWithoutSimpleChipsGivesNoBombButStillLogsItsTag) {
  UseBombRow({0, "SimpleBomb", true, false, false, 4, "Tag2"});
  Build({"YYYY"});
  // Only the type name changes. The chips keep their colour, so they still form a group of four,
  // but none of them is a simple chip that a bomb could replace.
  for (int x = 0; x < 4; ++x) At(x, 0)->chipType = "Ladybird";
  // Capturing has to begin before the group is resolved, or the tag's line would be missed.
  Log::Capture log;
  Resolve();
  for (Chip* chip : World::current().FindObjectsOfType<Chip>()) EXPECT_NE(chip->chipType, "SimpleBomb");
  bool tagged = false;
  for (const auto& line : log.lines()) tagged = tagged || line.text == "Tag 2 combination...";
  EXPECT_TRUE(tagged);
}

}  // namespace
}  // namespace session_test
