// Grid directions, the operations that turn them into offsets, and small grid coordinate types.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

// Values are stored in level data and compared as integers, so they must not change.
enum class Side : int32_t {
  Null = 0,
  Top = 1,
  Bottom = 2,
  Right = 3,
  Left = 4,
  TopRight = 5,
  TopLeft = 6,
  BottomRight = 7,
  BottomLeft = 8,
};

// Prints the direction's name, so that failed comparisons read well.
std::ostream& operator<<(std::ostream& out, Side side);

// Plain pair of grid numbers, the result of converting a teleport value.
struct int2 {
  int32_t x = 0;
  int32_t y = 0;
};

// A grid reference shared by holders; nothing on the board reads it.
class Coord {
 public:
  int32_t x = 0;
  int32_t y = 0;

  Coord() = default;
  Coord(int x_, int y_) : x(x_), y(y_) {}
};

namespace Utils {

// Loops over these visit directions in exactly this order; several rules depend on it.
inline constexpr std::array<Side, 8> allSides{Side::Top,    Side::TopRight,   Side::Right, Side::BottomRight,
                                              Side::Bottom, Side::BottomLeft, Side::Left,  Side::TopLeft};
inline constexpr std::array<Side, 4> straightSides{Side::Top, Side::Bottom, Side::Right, Side::Left};
inline constexpr std::array<Side, 4> slantedSides{Side::TopLeft, Side::TopRight, Side::BottomRight, Side::BottomLeft};

// x grows to the right and y upwards; anything that is not a real direction gives 0.
int SideOffsetX(Side s);
int SideOffsetY(Side s);

// The opposite direction; Null for Null and for values that are no direction.
Side MirrorSide(Side s);

// The Right/Left part of a straight or diagonal direction, Null when it has none.
Side SideHorizontal(Side s);
// The Top/Bottom part of a straight or diagonal direction, Null when it has none.
Side SideVertical(Side s);

// Turns by eighths of a full turn, positive steps clockwise. Null counts as standing just before Top.
Side RotateSide(Side side, int steps);

// "Top", "BottomLeft", ... as used in scene object names; "Null" for anything else.
const char* SideName(Side s);

}  // namespace Utils
