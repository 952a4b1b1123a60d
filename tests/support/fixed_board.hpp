// A level profile of fixed colour codes without generators, for scenario tests that need to know every chip.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/level_profile.hpp"

namespace test_support {

// Rows top first, colour codes '1' to '5'; nothing new falls in. `powerups` places starting bombs by their
// level codes ('.' for none), `jelly` lays one layer of jelly under each 'j' and makes jelly the goal.
inline std::shared_ptr<LevelProfile> FixedBoard(const std::vector<std::string>& rows,
                                                const std::vector<std::string>& powerups = {},
                                                const std::vector<std::string>& jelly = {}) {
  auto p = std::make_shared<LevelProfile>();
  p->height = int(rows.size());
  p->width = int(rows[0].size());
  p->chipCount = 5;
  p->moveCount = 10;
  p->firstStarScore = 1000;
  p->secondStarScore = 2000;
  p->thirdStarScore = 3000;
  for (int r = 0; r < p->height; ++r)
    for (int x = 0; x < p->width; ++x) {
      p->SetChip(x, r, rows[size_t(r)][size_t(x)] - '0');
      p->SetGenerator(x, r, false);
      if (!powerups.empty() && powerups[size_t(r)][size_t(x)] != '.')
        p->SetPowerup(x, r, powerups[size_t(r)][size_t(x)] - '0');
      if (!jelly.empty() && jelly[size_t(r)][size_t(x)] == 'j') p->SetJelly(x, r, 1);
    }
  if (!jelly.empty()) p->target = FieldTarget::Jelly;
  return p;
}

}  // namespace test_support
