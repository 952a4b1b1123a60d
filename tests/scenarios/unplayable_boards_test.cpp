// Boards on which no swap does anything, played through the real game loop: the shuffle either turns
// them into a board with a move and no ready group, or, when no rearrangement can give a move, the
// level is lost after its failed repairs. The game never sits on such a board.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/headless_driver.hpp"
#include "board/level_file.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "platform/scene_object.hpp"
#include "services/service_settings.hpp"
#include "session/session_assistant.hpp"
#include "tests/scenarios/scenario_board.hpp"

namespace {

using scenario::kIdle;

// Far more than the shuffle needs: a second of calm after the start, the shrink, 101 repair frames
// and the growth back.
constexpr long kBound = 60 * 8;
constexpr long kStart = 60 * 10;

enum class End { Shuffled, Lost };

struct Board {
  const char* name;
  std::vector<std::string> chips;  // rows top first: a digit is a fixed level colour, 'S' a stone
  End end;
  const char* verdict;  // what the level checker says of the board
  Limitation limit = Limitation::Moves;
};

// The board as a level file, without generators: nothing new falls in to make a move.
nlohmann::json LevelFile(const Board& b) {
  const int width = int(b.chips[0].size());
  return {{"width", width},
          {"height", b.chips.size()},
          {"chipCount", 6},
          {"limitation", b.limit == Limitation::Time ? "Time" : "Moves"},
          {"moveCount", 20},
          {"duration", 10},
          {"firstStarScore", 1000},
          {"secondStarScore", 2000},
          {"thirdStarScore", 3000},
          {"chips", b.chips},
          {"generators", std::vector<std::string>(b.chips.size(), std::string(size_t(width), '.'))}};
}

// The same level built in code, so that the game also plays what the checker refuses.
std::shared_ptr<LevelProfile> Profile(const Board& b) {
  auto p = std::make_shared<LevelProfile>();
  p->height = int(b.chips.size());
  p->width = int(b.chips[0].size());
  p->chipCount = 6;
  p->limitation = b.limit;
  p->moveCount = 20;
  p->duration = 10;
  p->firstStarScore = 1000, p->secondStarScore = 2000, p->thirdStarScore = 3000;
  for (int r = 0; r < p->height; ++r)
    for (int x = 0; x < p->width; ++x) {
      const char c = b.chips[size_t(r)][size_t(x)];
      p->SetChip(x, r, c == 'S' ? 9 : c - '0');
      p->SetGenerator(x, r, false);
    }
  return p;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += "\n  " + l;
  return all;
}

int Lives(const HeadlessDriver& driver) { return driver.State()["profile"]["inventory"]["live"]; }

// The shuffle has given the field back to the player, or the level has ended.
bool Settled(const HeadlessDriver& driver) {
  SessionAssistant* session = SessionAssistant::main();
  return driver.LevelEnded() || (driver.Calm() && session->isPlaying && !session->FindMoves().empty());
}

// Plays the field from its start until the shuffle is done with it; the field must offer no move at
// first, or the case would show nothing.
bool PlayUntilSettled(HeadlessDriver& driver) {
  if (!driver.ok()) {
    ADD_FAILURE() << driver.error();
    return false;
  }
  if (!driver.RunUntilCalm(kStart)) {
    ADD_FAILURE() << "the field never calmed down: " << driver.State().dump();
    return false;
  }
  if (!SessionAssistant::main()->FindMoves().empty()) {
    ADD_FAILURE() << "the board offers a move before any shuffle";
    return false;
  }
  const long calm = driver.frame();
  if (!driver.RunUntil([&] { return Settled(driver); }, kBound)) {
    ADD_FAILURE() << "still on the board " << (driver.frame() - calm)
                  << " frames after it calmed down: " << driver.State().dump();
    return false;
  }
  return true;
}

// A shuffled field is playable: a move, no group that would go off by itself, nothing scored.
void ExpectPlayable(const HeadlessDriver& driver) {
  SessionAssistant* session = SessionAssistant::main();
  EXPECT_EQ(driver.page(), "Field");
  EXPECT_FALSE(session->FindMoves().empty());
  EXPECT_TRUE(session->FindSolutions().empty());
  EXPECT_EQ(driver.State()["score"], 0) << "a group went off by itself after the shuffle";
}

const char kNoSwapAtAll[] =
    "layer \"slots\": no two slots side by side without a wall between them, so no swap can ever be made";

const Board kBoards[] = {
    {"fixed colours in a checker of four",
     {"12121", "34343", "12121", "34343"},
     End::Shuffled,
     "warning: layer \"chips\": no swap on the starting field lines up three chips"},
    // Six colours twice each: no rearrangement lines up three or fills a square.
    {"fixed colours, none of them three times",
     {"1234", "5612", "3456"},
     End::Lost,
     "warning: layer \"chips\": no swap on the starting field lines up three chips"},
    {"stones only",
     {"SSSSS", "SSSSS", "SSSSS", "SSSSS"},
     End::Lost,
     "warning: layer \"chips\": every chip on the field is a stone and no generator makes others"},
    {"one slot", {"1"}, End::Lost, kNoSwapAtAll},
    {"one slot, against the clock", {"1"}, End::Lost, kNoSwapAtAll, Limitation::Time},
};

TEST(UnplayableBoards, EndTheWayTheShuffleDoes) {
  for (const Board& board : kBoards) {
    SCOPED_TRACE(board.name);
    // The checker lets the game load a risky board with a warning and refuses one without a swap.
    const LevelFileResult read = ParseLevelText(LevelFile(board).dump(), "levels/stuck.json", 3);
    const bool refused = board.verdict == kNoSwapAtAll;
    EXPECT_EQ(bool(read.profile), !refused) << Lines(read.problems);
    const std::vector<std::string>& said = refused ? read.problems : read.warnings;
    EXPECT_NE(said, std::vector<std::string>{});
    bool named = false;
    for (const std::string& line : said)
      named = named || line == "levels/stuck.json: level 3: " + std::string(board.verdict);
    EXPECT_TRUE(named) << Lines(said);

    DriverOptions o;
    o.profile = Profile(board);
    o.seed = 11;
    HeadlessDriver driver(o);
    const int lives = Lives(driver);
    if (!PlayUntilSettled(driver)) continue;
    if (board.end == End::Shuffled) {
      ExpectPlayable(driver);
      EXPECT_EQ(Lives(driver), lives);
      continue;
    }
    EXPECT_EQ(driver.page(), "YouLose");
    EXPECT_EQ(driver.State()["busy"], kIdle);
    EXPECT_EQ(Lives(driver), lives - 1);
    // The loss is final: neither the limit running out later nor the idle routines take a second life
    // or bring another page.
    driver.Step(60 * 15);
    EXPECT_EQ(driver.page(), "YouLose");
    EXPECT_EQ(Lives(driver), lives - 1);
    EXPECT_EQ(driver.State()["busy"], kIdle);

    // The field the failed shuffle left shrunken goes away with a retry, and the level starts afresh.
    ServiceSettings::SetInterstitialsOn(false);
    ASSERT_TRUE(driver.Click("RetryButton"));
    ASSERT_TRUE(driver.RunUntil([&] { return driver.page() == "LevelSelectedPopup"; }, kStart)) << driver.page();
    driver.Step(60);
    ASSERT_TRUE(driver.Click("PlayButton"));
    EXPECT_TRUE(driver.RunUntilCalm(kStart)) << driver.page();
    EXPECT_EQ(driver.State()["movesLeft"], 20);
    ASSERT_TRUE(Slot::folder());
    EXPECT_EQ(Slot::folder()->localScale().x, 1.0f) << "the new field is drawn shrunken";
  }
}

// Level 14 splits the field into rooms with walls. Monkey play once brought it to a field where every
// swap was refused, and the game sat there for ever. The same field, built from the level's own walls,
// jelly and generators with colours in a checker of four (no move, walls or no walls), must be
// shuffled back into play, or failing that lost.
TEST(UnplayableBoards, Level14WithoutAMoveIsShuffledBackIntoPlay) {
  LevelFileResult read = LoadLevelFile(std::string(M3_ASSET_DIR) + "/levels/014.json", 14);
  ASSERT_TRUE(read.profile) << read.problems.front();
  std::shared_ptr<LevelProfile> p = read.profile;
  int walls = 0;
  for (int r = 0; r < p->height; ++r)
    for (int x = 0; x < p->width; ++x) {
      walls += p->GetWallV(x, r) + p->GetWallH(x, r);
      p->SetPowerup(x, r, 0);  // two bombs side by side would always be a move
      p->SetChip(x, r, 1 + (x % 2) + 2 * (r % 2));
    }
  ASSERT_GT(walls, 10) << "the level lost its rooms";

  for (uint64_t seed : {uint64_t(23), uint64_t(24)}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    DriverOptions o;
    o.level = 14;
    o.profile = p;
    o.seed = seed;
    HeadlessDriver driver(o);
    if (!PlayUntilSettled(driver)) continue;
    if (driver.LevelEnded()) {
      EXPECT_EQ(driver.page(), "YouLose");
      EXPECT_EQ(driver.State()["busy"], kIdle);
      continue;
    }
    ExpectPlayable(driver);
    // The move offered can be made across the rooms' walls and scores.
    SessionAssistant* session = SessionAssistant::main();
    const SessionAssistant::Move move = session->FindMoves().front();
    driver.Swap(move.fromX, move.fromY, move.toX > move.fromX ? Side::Right : Side::Top);
    ASSERT_TRUE(driver.RunUntil([&] { return session->movesCount == p->moveCount - 1; }, kBound));
    ASSERT_TRUE(driver.RunUntilCalm(kBound));
    EXPECT_GT(driver.State()["score"], 0);
  }
}

}  // namespace
