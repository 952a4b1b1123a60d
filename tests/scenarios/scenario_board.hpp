// Small authored boards for the scenario tests of mixes, the level-end bonus and weed, with the helpers
// that read the played field back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/headless_driver.hpp"
#include "board/level_profile.hpp"
#include "board/power_up_ids.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"

namespace scenario {

constexpr long kLong = 60 * 120;  // two minutes of game time

inline const nlohmann::json kIdle = {{"animate", 0}, {"matching", 0}, {"gravity", 0}};

// A board drawn as a designer draws it, rows top first. `chips`: digits are fixed colour codes, '0' a
// random chip. `blocks`: '.' none, 'W' weed. `powerups`: '.' none, otherwise a level code digit.
struct Board {
  std::vector<std::string> chips;
  std::vector<std::string> blocks;
  std::vector<std::string> powerups;
  int moves = 10;
  int thirdStar = 100000;
  bool generatorsOnTop = false;
};

inline std::shared_ptr<LevelProfile> Profile(const Board& b) {
  auto p = std::make_shared<LevelProfile>();
  p->height = int(b.chips.size());
  p->width = int(b.chips[0].size());
  p->chipCount = 5;
  p->moveCount = b.moves;
  p->firstStarScore = 1;
  p->secondStarScore = 2;
  p->thirdStarScore = b.thirdStar;
  for (int r = 0; r < p->height; ++r)
    for (int x = 0; x < p->width; ++x) {
      p->SetChip(x, r, b.chips[size_t(r)][size_t(x)] - '0');
      p->SetGenerator(x, r, b.generatorsOnTop && r == 0);
      if (!b.blocks.empty() && b.blocks[size_t(r)][size_t(x)] == 'W') p->SetBlock(x, r, 4);
      if (!b.powerups.empty() && b.powerups[size_t(r)][size_t(x)] != '.')
        p->SetPowerup(x, r, b.powerups[size_t(r)][size_t(x)] - '0');
    }
  return p;
}

inline DriverOptions Options(const Board& board, uint64_t seed = 5) {
  DriverOptions o;
  o.profile = Profile(board);
  o.seed = seed;
  return o;
}

// The level code that places a bomb kind; 0 for a kind the levels cannot place.
inline int LevelCode(const std::string& kind) {
  for (const PowerUpKind& k : PowerUpIds::all)
    if (kind == k.name) return k.levelEditorID;
  return 0;
}

inline Chip* ChipAt(int x, int y) {
  Slot* slot = Slot::GetSlot(x, y);
  return slot ? slot->GetChip() : nullptr;
}

// Level files are numbered from 1 without gaps, so their count is the last level's number.
inline int ShippedLevels() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(M3_ASSET_DIR) + "/levels"))
    n += entry.path().extension() == ".json" ? 1 : 0;
  return n;
}

// The driver has built the level and the field has settled.
inline ::testing::AssertionResult Ready(HeadlessDriver& driver) {
  if (!driver.ok()) return ::testing::AssertionFailure() << driver.error();
  if (!driver.RunUntilCalm(kLong)) return ::testing::AssertionFailure() << "the field never settled";
  return ::testing::AssertionSuccess();
}

}  // namespace scenario
