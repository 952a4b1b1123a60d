// The line and square groups a holder's chip belongs to, as the match, swap and move rules see them.
#include <optional>
#include <string>
#include <vector>

#include "tests/session/session_scene.hpp"

namespace session_test {
namespace {

class MatchAnalysis : public SessionScene {
 protected:
  // Lines and squares are found by separate analyses, so the caller has to say which one it wants.
  // The result is empty when the holder's chip belongs to no such group.
  std::optional<SessionAssistant::Solution> Group(int x, int y, bool square) {
    return square ? Holder(x, y)->MatchSquareAnaliz() : Holder(x, y)->MatchAnaliz();
  }
};

// A field and the group expected from one of its holders. The flags stand for a horizontal line, a
// vertical line and a square.
struct GroupCase {
  const char* what;
  // The top row comes first, so the last string is y = 0. In the L, the corner at (0, 0) is the
  // first letter of the last string.
  std::vector<std::string> rows;
  int x, y;  // the holder analysed
  int count;
  bool h, v, q;
};

TEST_F(MatchAnalysis, FindsTheGroupOfEachShape) {
  const std::vector<GroupCase> cases = {
      {"line of three, from its end", {"RRRG"}, 0, 0, 3, true, false, false},
      {"line of three, from its middle", {"GRRR"}, 2, 0, 3, true, false, false},
      {"line of five", {"RRRRR"}, 4, 0, 5, true, false, false},
      {"column of four", {"B", "B", "B", "B"}, 0, 1, 4, false, true, false},
      {"L seen from its corner", {"R..", "R..", "RRR"}, 0, 0, 5, true, true, false},
      {"L seen from the end of an arm", {"R..", "R..", "RRR"}, 2, 0, 3, true, false, false},
      {"T seen from its crossing", {"YYY", ".Y.", ".Y."}, 1, 2, 5, true, true, false},
      {"cross seen from its centre", {".G.", "GGG", ".G."}, 1, 1, 5, true, true, false},
      {"a square", {"RR", "RR"}, 0, 0, 4, false, false, true},
      {"two squares merged in a 2x3 block, from the middle", {"RRR", "RRR"}, 1, 0, 6, false, false, true},
  };
  // A line analysis looks along the row and column of its own holder and does not turn corners.
  // The L has 3 + 3 - 1 = 5 chips from its corner, but 3 from the end of an arm. In the 2x3 block
  // two squares share a column of two, so 4 + 4 - 2 = 6.
  for (const GroupCase& c : cases) {
    SCOPED_TRACE(c.what);
    Build(c.rows);
    std::optional<SessionAssistant::Solution> s = Group(c.x, c.y, c.q);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->count, c.count);
    EXPECT_EQ(int(s->chips.size()), c.count);
    EXPECT_EQ(s->h, c.h);
    EXPECT_EQ(s->v, c.v);
    EXPECT_EQ(s->q, c.q);
    EXPECT_EQ(s->x, c.x);
    EXPECT_EQ(s->y, c.y);
    EXPECT_EQ(s->chips.front().get(), At(c.x, c.y)) << "the start chip comes first";
    // The group's potential must be the plain sum over its chips, with the start chip counted
    // once.
    int potential = 0;
    for (const Ref<Chip>& chip : s->chips) potential += chip->GetPotencial();
    EXPECT_EQ(s->potential, potential);
    // The old field is removed and gets a frame to disappear before the next case builds its own.
    fields->RemoveField();
    Frames(1);
  }
}

TEST_F(MatchAnalysis, LineChipsComeRightLeftTopBottomNearestFirst) {
  Build({".R.", "RRR", ".R.", ".R."});
  auto s = Holder(1, 2)->MatchAnaliz();
  ASSERT_TRUE(s);
  // The start is in the second row from the top. Its right and left neighbours come first, then
  // the one above, then the two below, with (1, 1) before the farther (1, 0).
  const std::vector<Chip*> expected = {At(1, 2), At(2, 2), At(0, 2), At(1, 3), At(1, 1), At(1, 0)};
  ASSERT_EQ(s->chips.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s->chips[i].get(), expected[i]) << i;
}

TEST_F(MatchAnalysis, NothingWithoutThreeInALine) {
  // The upper row has three reds, but the gap splits them into two and one. The red columns at x =
  // 1 and x = 3 are only two high.
  Build({"RR-R", "GRBR"});
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y)
      if (Slot::GetSlot(x, y)) {
        EXPECT_FALSE(Holder(x, y)->MatchAnaliz()) << x << "," << y;
      }
  EXPECT_TRUE(session->FindSolutions().empty()) << "a missing slot ends a line";
}

TEST_F(MatchAnalysis, SquaresFollowTheSwitch) {
  Build({"RR", "RR"});
  std::vector<SessionAssistant::Solution> found = session->FindSolutions();
  // The resolver therefore receives the same square four times and has to reduce the copies to
  // one.
  ASSERT_EQ(found.size(), 4u) << "each chip of the square yields it";
  for (const auto& s : found) {
    EXPECT_TRUE(s.q);
    EXPECT_EQ(s.count, 4);
  }
  session->squareCombination = false;
  EXPECT_TRUE(session->FindSolutions().empty());
}

TEST_F(MatchAnalysis, TheMiddleOfAThreeByThreeBlockHasAllFourSquares) {
  Build({"GGG", "GGG", "GGG"});
  auto s = Holder(1, 1)->MatchSquareAnaliz();
  ASSERT_TRUE(s);
  // The four squares around the middle have 16 cells between them, but they overlap. Each chip
  // must be counted once, which leaves the 9 of the block.
  EXPECT_EQ(s->count, 9);
}

TEST_F(MatchAnalysis, AWildcardTakesTheColourAroundItAndKeepsItsOwnId) {
  Build({"GRWRB"});
  // Kept to check after both analyses that the wildcard still has its own id. An analysis that
  // left it red would turn it into an ordinary red chip for later matches.
  Chip* wild = At(2, 0);
  auto s = Holder(2, 0)->MatchAnaliz();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->id, 0) << "red";
  EXPECT_EQ(s->count, 3);
  EXPECT_EQ(wild->id, kWild);
  // A red chip sees the wildcard as one of its own.
  auto fromRed = Holder(1, 0)->MatchAnaliz();
  ASSERT_TRUE(fromRed);
  EXPECT_EQ(fromRed->id, 0);
  EXPECT_EQ(fromRed->count, 3);
  EXPECT_EQ(wild->id, kWild);
}

TEST_F(MatchAnalysis, ChipsThatCannotMatchStartAndJoinNothing) {
  Build({"RRR"});
  // With the left chip out, the other two are too few for a line, so the middle holder finds
  // nothing either.
  At(0, 0)->id = -1;
  EXPECT_FALSE(Holder(0, 0)->MatchAnaliz()) << "a negative id starts nothing";
  EXPECT_FALSE(Holder(1, 0)->MatchAnaliz()) << "nor joins a line";
  // Made red again, so that the next check fails for the destroyed chip alone.
  At(0, 0)->id = 0;
  At(2, 0)->destroying = true;
  EXPECT_FALSE(Holder(0, 0)->MatchAnaliz()) << "a chip being destroyed is not matchable";
}

}  // namespace
}  // namespace session_test
