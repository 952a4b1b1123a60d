// Direction arithmetic on the slot grid.
#include "board/side.hpp"

#include <ostream>

namespace Utils {

namespace {

// Answers questions about a direction from one constant table holding its offset, opposite,
// straight parts and name. Info picks the row by enumeration value, so the rows must stay in the
// order of Side. RotateSide works on positions in allSides instead, where neighbouring entries are
// an eighth of a turn apart.
struct SideInfo {
  int x;
  int y;
  Side mirror;
  Side horizontal;
  Side vertical;
  const char* name;
};

// Indexed by the enumeration value; out-of-range values fall back to the Null row.
constexpr std::array<SideInfo, 9> sideTable{{
    {0, 0, Side::Null, Side::Null, Side::Null, "Null"},
    {0, 1, Side::Bottom, Side::Null, Side::Top, "Top"},
    {0, -1, Side::Top, Side::Null, Side::Bottom, "Bottom"},
    {1, 0, Side::Left, Side::Right, Side::Null, "Right"},
    {-1, 0, Side::Right, Side::Left, Side::Null, "Left"},
    {1, 1, Side::BottomLeft, Side::Right, Side::Top, "TopRight"},
    {-1, 1, Side::BottomRight, Side::Left, Side::Top, "TopLeft"},
    {1, -1, Side::TopLeft, Side::Right, Side::Bottom, "BottomRight"},
    {-1, -1, Side::TopRight, Side::Left, Side::Bottom, "BottomLeft"},
}};

const SideInfo& Info(Side s) {
  const auto v = static_cast<int32_t>(s);
  if (v < 0 || v >= static_cast<int32_t>(sideTable.size())) return sideTable[0];
  return sideTable[static_cast<size_t>(v)];
}

}  // namespace

int SideOffsetX(Side s) { return Info(s).x; }
int SideOffsetY(Side s) { return Info(s).y; }
Side MirrorSide(Side s) { return Info(s).mirror; }
Side SideHorizontal(Side s) { return Info(s).horizontal; }
Side SideVertical(Side s) { return Info(s).vertical; }
const char* SideName(Side s) { return Info(s).name; }

Side RotateSide(Side side, int steps) {
  // Null is not in allSides and keeps -1, so one step leads to Top and zero steps to TopLeft.
  int i = -1;
  for (int k = 0; k < static_cast<int>(allSides.size()); ++k) {
    if (allSides[static_cast<size_t>(k)] == side) i = k;
  }
  // Reducing steps first keeps the sum small, so huge step counts cannot overflow.
  const int turned = ((i + steps % 8) % 8 + 8) % 8;
  // Right stands at 2; turning it by -3 gives -1, which wraps to 7, TopLeft.
  return allSides[static_cast<size_t>(turned)];
}

}  // namespace Utils

std::ostream& operator<<(std::ostream& out, Side side) {
  const auto v = static_cast<int32_t>(side);
  // Tested before the name look-up, which would print a bad value as "Null" and hide its number.
  if (v < 0 || v > 8) return out << "Side(" << v << ")";
  return out << Utils::SideName(side);
}
