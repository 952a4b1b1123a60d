// Direction table, rotation and the ordered direction lists.
#include "board/side.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Checks the direction helpers against a hand-written table with one row for each of the nine
// directions, Null included. One test compares the lookups with their row; another walks the same
// rows to see that mirroring undoes itself and negates both offsets. The rest work from literals
// or from the helpers' own lists and cover stored numbers, out-of-range values, list order,
// rotation and text. The tests share only constants, so they can run in any order.
struct SideRow {
  Side side;
  int x;
  int y;
  Side mirror;
  Side horizontal;
  Side vertical;
};

// The whole table written out once: any slip in one cell of side.cpp shows up here.
constexpr SideRow sideRows[] = {
    {Side::Null, 0, 0, Side::Null, Side::Null, Side::Null},
    {Side::Top, 0, 1, Side::Bottom, Side::Null, Side::Top},
    {Side::Bottom, 0, -1, Side::Top, Side::Null, Side::Bottom},
    {Side::Right, 1, 0, Side::Left, Side::Right, Side::Null},
    {Side::Left, -1, 0, Side::Right, Side::Left, Side::Null},
    {Side::TopRight, 1, 1, Side::BottomLeft, Side::Right, Side::Top},
    {Side::TopLeft, -1, 1, Side::BottomRight, Side::Left, Side::Top},
    {Side::BottomRight, 1, -1, Side::TopLeft, Side::Right, Side::Bottom},
    {Side::BottomLeft, -1, -1, Side::TopRight, Side::Left, Side::Bottom},
};

TEST(SideTest, TableOfOffsetsMirrorsAndParts) {
  for (const SideRow& row : sideRows) {
    SCOPED_TRACE(row.side);
    EXPECT_EQ(Utils::SideOffsetX(row.side), row.x);
    EXPECT_EQ(Utils::SideOffsetY(row.side), row.y);
    EXPECT_EQ(Utils::MirrorSide(row.side), row.mirror);
    EXPECT_EQ(Utils::SideHorizontal(row.side), row.horizontal);
    EXPECT_EQ(Utils::SideVertical(row.side), row.vertical);
  }
}

// Pins four enumerators to their numbers. Reordering the enum would leave the symbolic table above
// passing, but fails here.
TEST(SideTest, ValuesAreTheStoredIntegers) {
  EXPECT_EQ(static_cast<int32_t>(Side::Null), 0);
  EXPECT_EQ(static_cast<int32_t>(Side::Top), 1);
  EXPECT_EQ(static_cast<int32_t>(Side::BottomLeft), 8);
  EXPECT_EQ(static_cast<int32_t>(Side::TopLeft), 6);
}

TEST(SideTest, OutOfRangeValuesAreNoDirection) {
  // The valid values run from 0 to 8, so -1 and 9 sit just outside each end. A lookup that indexes
  // by the raw value has to check both bounds to pass.
  for (const int32_t raw : {-1, 9, 100, INT32_MIN, INT32_MAX}) {
    const auto s = static_cast<Side>(raw);
    SCOPED_TRACE(raw);
    EXPECT_EQ(Utils::SideOffsetX(s), 0);
    EXPECT_EQ(Utils::SideOffsetY(s), 0);
    EXPECT_EQ(Utils::MirrorSide(s), Side::Null);
    EXPECT_EQ(Utils::SideHorizontal(s), Side::Null);
    EXPECT_EQ(Utils::SideVertical(s), Side::Null);
  }
}

TEST(SideTest, MirrorTwiceIsIdentityAndOffsetsNegate) {
  for (const SideRow& row : sideRows) {
    SCOPED_TRACE(row.side);
    EXPECT_EQ(Utils::MirrorSide(Utils::MirrorSide(row.side)), row.side);
    EXPECT_EQ(Utils::SideOffsetX(Utils::MirrorSide(row.side)), -row.x);
    EXPECT_EQ(Utils::SideOffsetY(Utils::MirrorSide(row.side)), -row.y);
  }
}

TEST(SideTest, DiagonalOffsetsComeFromTheirParts) {
  for (const Side d : Utils::slantedSides) {
    SCOPED_TRACE(d);
    // TopLeft, for example, splits into Left with x -1 and Top with y 1, which gives its own
    // offset (-1, 1).
    EXPECT_EQ(Utils::SideOffsetX(d), Utils::SideOffsetX(Utils::SideHorizontal(d)));
    EXPECT_EQ(Utils::SideOffsetY(d), Utils::SideOffsetY(Utils::SideVertical(d)));
  }
}

TEST(SideTest, ListsKeepTheirOrder) {
  // This list runs clockwise from Top in eighths of a turn, while the straight one goes by
  // opposite pairs. Array equality compares place by place, so the right sides in another order
  // still fail.
  const std::array<Side, 8> all{Side::Top,    Side::TopRight,   Side::Right, Side::BottomRight,
                                Side::Bottom, Side::BottomLeft, Side::Left,  Side::TopLeft};
  const std::array<Side, 4> straight{Side::Top, Side::Bottom, Side::Right, Side::Left};
  const std::array<Side, 4> slanted{Side::TopLeft, Side::TopRight, Side::BottomRight, Side::BottomLeft};
  EXPECT_EQ(Utils::allSides, all);
  EXPECT_EQ(Utils::straightSides, straight);
  EXPECT_EQ(Utils::slantedSides, slanted);
}

TEST(SideTest, RotateSideExamples) {
  struct Case {
    Side from;
    int steps;
    Side expected;
  };
  // Positive steps go clockwise through allSides, wrapping at 8: Top is at place 0, so 9 steps
  // reach place 1, TopRight, and -9 wrap to place 7, TopLeft. Null and unknown values act as place
  // -1, so one step gives Top and none gives TopLeft.
  const Case cases[] = {
      {Side::Bottom, 1, Side::BottomLeft},
      {Side::Bottom, 2, Side::Left},
      {Side::Bottom, -1, Side::BottomRight},
      {Side::Bottom, -2, Side::Right},
      {Side::Top, 9, Side::TopRight},
      {Side::Top, -9, Side::TopLeft},
      {Side::Null, 1, Side::Top},
      {Side::Null, 0, Side::TopLeft},
      {Side::Null, -1, Side::Left},
      {Side::TopLeft, 1, Side::Top},
      {Side::Top, 4, Side::Bottom},
      {Side::Right, 2, Side::Bottom},
      {Side::Left, 2, Side::Top},
      {Side::Top, 8 * 1000 + 3, Side::BottomRight},
      {Side::Top, INT32_MAX, Side::TopLeft},
      {Side::Top, INT32_MIN, Side::Top},
      {static_cast<Side>(42), 1, Side::Top},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " by " << c.steps);
    EXPECT_EQ(Utils::RotateSide(c.from, c.steps), c.expected);
  }
}

TEST(SideTest, WholeTurnsChangeNothing) {
  for (const Side s : Utils::allSides) {
    SCOPED_TRACE(s);
    EXPECT_EQ(Utils::RotateSide(s, 8), s);
    EXPECT_EQ(Utils::RotateSide(s, -8), s);
    EXPECT_EQ(Utils::RotateSide(s, 0), s);
    // Going out and back crosses the wrap for some sides: TopLeft at place 7 goes to 10, which is
    // place 2, Right, and then returns.
    EXPECT_EQ(Utils::RotateSide(Utils::RotateSide(s, 3), -3), s);
  }
}

TEST(SideTest, NamesForSceneObjects) {
  EXPECT_STREQ(Utils::SideName(Side::Top), "Top");
  EXPECT_STREQ(Utils::SideName(Side::BottomLeft), "BottomLeft");
  // The two text forms differ for unknown values: the name falls back to "Null", while the stream
  // keeps the raw number visible.
  EXPECT_STREQ(Utils::SideName(static_cast<Side>(12)), "Null");
  std::ostringstream out;
  out << Side::TopRight << ' ' << static_cast<Side>(-3);
  EXPECT_EQ(out.str(), "TopRight Side(-3)");
}

TEST(SideTest, GridValueTypes) {
  const int2 zero;
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
  const Coord c(3, -4);
  EXPECT_EQ(c.x, 3);
  EXPECT_EQ(c.y, -4);
}

}  // namespace
