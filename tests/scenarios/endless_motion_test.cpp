// Gravity, slides and teleports that lead round in a loop never let the field calm down; the level
// checker refuses them, and every layout it accepts comes to rest.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/headless_driver.hpp"
#include "board/level_file.hpp"
#include "board/level_profile.hpp"

namespace {

constexpr long kSettle = 60 * 40;  // forty seconds of game time: far more than any field needs to fill

std::string Join(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& l : lines) all += "\n  " + l;
  return all;
}

struct Loop {
  const char* name;
  std::string level;
};

// A layout found by fuzzing: a chip that rides a teleport back to the foot of a rising column. (The
// other one found, a chip sliding to and fro round a block, came to rest once blocks stood in their
// cells; the level checker still refuses it, as tests/board/level_file_test.cpp shows.)
const Loop kLoops[] = {
    {"teleport up a rising column", R"({"width": 8, "height": 8, "chipCount": 5, "firstStarScore": 1,
      "secondStarScore": 2, "thirdStarScore": 3, "moveCount": 50,
      "gravity": ["^^^^^^^^", "^^^^^^^^", "^^^^^^^^", "^^^^^^^^", "^^^^^^^^", "^^^^^^^^", "^^^^^^^^", "^^^^^^^^"],
      "generators": ["........", "........", "........", "........", "........", "........", "........",
                     "GGGGGGGG"],
      "slots": ["#......#", "........", "........", "........", "........", "........", "........", "........"],
      "chips": ["........", "........", "......-.", "........", "........", "........", "........", "........"],
      "teleports": [{"from": [6, 1], "to": [6, 4]}]})"},
};

// The profile as the file describes it, whether or not the checker would let the game load it.
std::shared_ptr<LevelProfile> Unchecked(const std::string& text) {
  LevelFileResult read = ParseLevelText(text, "loop.json", 1);
  EXPECT_FALSE(read.profile) << "the checker lets a loop through";
  EXPECT_NE(Join(read.problems).find("chips could move for ever round"), std::string::npos) << Join(read.problems);
  // Built in code, as a test may, so that the game plays what the checker refuses.
  auto p = std::make_shared<LevelProfile>();
  const auto tree = nlohmann::json::parse(text);
  p->width = tree["width"];
  p->height = tree["height"];
  p->chipCount = tree["chipCount"];
  p->moveCount = tree["moveCount"];
  p->firstStarScore = 1000000, p->secondStarScore = 2000000, p->thirdStarScore = 3000000;
  for (int r = 0; r < p->height; ++r) {
    for (int x = 0; x < p->width; ++x) {
      auto at = [&](const char* layer, char fallback) {
        return tree.contains(layer) ? tree[layer][size_t(r)].get<std::string>()[size_t(x)] : fallback;
      };
      const char g = at("gravity", '.');
      p->SetGravity(x, r, g == '<' ? 1 : g == '^' ? 2 : g == '>' ? 3 : 0);
      p->SetSlot(x, r, at("slots", '.') == '.');
      if (tree.contains("generators")) p->SetGenerator(x, r, at("generators", '.') == 'G');
      if (at("chips", '.') == '-') p->SetChip(x, r, -1);
      const char b = at("blocks", '.');
      p->SetBlock(x, r, b == '.' ? 0 : b - '0');
    }
  }
  if (tree.contains("teleports")) {
    for (const auto& t : tree["teleports"]) {
      p->SetTeleport(t["from"][0], t["from"][1],
                     1 + t["to"][0].get<int>() + LevelProfile::maxSize * t["to"][1].get<int>());
    }
  }
  return p;
}

// At rest: the field is calm, and stays so with no new movement for twenty seconds more. A field
// without a move is shuffled a second after it first calms down, and its chips travel once more.
bool Settles(HeadlessDriver& driver) {
  if (!driver.RunUntilCalm(kSettle)) return false;
  driver.Step(60 * 3);
  if (!driver.RunUntilCalm(kSettle)) return false;
  const auto moved = driver.State()["lastMovementId"];
  driver.Step(60 * 20);
  return driver.Calm() && driver.State()["lastMovementId"] == moved;
}

TEST(EndlessMotion, LoopsKeepTheFieldBusyForEver) {
  for (const Loop& loop : kLoops) {
    SCOPED_TRACE(loop.name);
    DriverOptions options;
    options.profile = Unchecked(loop.level);
    options.seed = 5;
    HeadlessDriver driver(options);
    ASSERT_TRUE(driver.ok()) << driver.error();
    EXPECT_FALSE(Settles(driver)) << "the loop came to rest after all: " << driver.State().dump();
  }
}

// Random boards of arrows, holes, empty cells and teleports: whatever the checker accepts comes to rest.
TEST(EndlessMotion, EveryAcceptedLayoutComesToRest) {
  std::mt19937 rng(0xC0FFEEu);
  auto chance = [&](int percent) { return int(rng() % 100) < percent; };
  auto pick = [&](const std::string& from) { return from[rng() % from.size()]; };
  int played = 0;
  int refused = 0;
  for (int tries = 0; played < 8 && tries < 4000; ++tries) {
    const int w = 4 + int(rng() % 4);
    const int h = 4 + int(rng() % 4);
    nlohmann::json level = {{"width", w},
                            {"height", h},
                            {"chipCount", 5},
                            {"moveCount", 30},
                            {"firstStarScore", 1000000},
                            {"secondStarScore", 2000000},
                            {"thirdStarScore", 3000000}};  // out of reach: the level goes on while it settles
    const int arrows = int(rng() % 40);
    for (const char* layer : {"gravity", "slots", "chips", "generators"}) level[layer] = nlohmann::json::array();
    for (int r = 0; r < h; ++r) {
      std::string gravity, slots, chips, generators;
      for (int x = 0; x < w; ++x) {
        const bool slot = !chance(8);
        gravity += chance(arrows) ? pick("<^>v") : '.';
        slots += slot ? '.' : '#';
        chips += slot && chance(15) ? '-' : '.';
        generators += slot && (r == 0 ? !chance(30) : chance(4)) ? 'G' : '.';
      }
      level["gravity"].push_back(gravity);
      level["slots"].push_back(slots);
      level["chips"].push_back(chips);
      level["generators"].push_back(generators);
    }
    level["teleports"] = nlohmann::json::array();
    for (int n = int(rng() % 3); n > 0; --n) {
      level["teleports"].push_back({{"from", {rng() % w, rng() % h}}, {"to", {rng() % w, rng() % h}}});
    }
    const LevelFileResult read = ParseLevelText(level.dump(), "random.json", 1);
    if (!read.profile) {
      ++refused;
      continue;
    }
    SCOPED_TRACE(level.dump());
    DriverOptions options;
    options.profile = read.profile;
    options.seed = rng();
    HeadlessDriver driver(options);
    ASSERT_TRUE(driver.ok()) << driver.error();
    EXPECT_TRUE(Settles(driver)) << driver.State().dump();
    ++played;
  }
  EXPECT_EQ(played, 8);
  EXPECT_GT(refused, 8) << "the layouts are too tame to test the loop check";
}

}  // namespace
