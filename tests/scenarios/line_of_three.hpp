// A board for whole-level scenarios: one swap makes the only line of three.
#pragma once

#include <memory>

#include "board/level_profile.hpp"

namespace scenario {

// A 4 x 3 board of fixed colours without generators, so nothing new falls in:
//   row 0 (top): 1 1 2 1   swapping the 2 with the 1 on its right makes a line of three
//   row 1:       3 4 3 4
//   row 2:       4 3 4 3
inline std::shared_ptr<LevelProfile> LineOfThree(int moves, int first, int second, int third) {
  auto p = std::make_shared<LevelProfile>();
  p->width = 4;
  p->height = 3;
  p->chipCount = 4;
  p->moveCount = moves;
  p->firstStarScore = first;
  p->secondStarScore = second;
  p->thirdStarScore = third;
  const int codes[3][4] = {{1, 1, 2, 1}, {3, 4, 3, 4}, {4, 3, 4, 3}};
  for (int r = 0; r < 3; ++r)
    for (int x = 0; x < 4; ++x) {
      p->SetChip(x, r, codes[r][x]);
      p->SetGenerator(x, r, false);
    }
  return p;
}

}  // namespace scenario
