// The autoplay bot: the same seeds give the same plays, a play's saved script replays it to the same
// end, and the policies rank as they should.
#include "app/bot.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/headless_driver.hpp"

namespace {

// Plays levels through RunLevel and PlayLevel and compares what the plays report. RunLevel gives a
// report of several plays, PlayLevel a single one, and each play carries a script that
// HeadlessDriver::RunScript can run again. The ranking test plays a level file of its own, which
// ShortLevel writes to the temporary folder and the test removes after the last play.
TEST(Bot, TheSameSeedsGiveTheSameTableAndTheSamePlays) {
  BotOptions options;
  options.plays = 2;
  options.firstSeed = 5;
  const BotLevelReport first = RunLevel(1, "", options);
  const BotLevelReport again = RunLevel(1, "", options);
  EXPECT_EQ(BotTable({first}), BotTable({again}));
  // The lines below index the first two plays, so a report of another length has to stop the test
  // here.
  ASSERT_EQ(first.plays.size(), 2u);
  for (size_t i = 0; i < first.plays.size(); ++i) EXPECT_EQ(first.plays[i].script, again.plays[i].script) << i;
  // Without this, a bot that ignored its seed would pass the checks above. Comparing the steps
  // alone keeps a difference elsewhere in the script from satisfying it.
  EXPECT_NE(first.plays[0].script["steps"], first.plays[1].script["steps"]) << "another seed plays another game";
}

struct ReplayCase {
  int level;
  BotPolicy policy;
  uint64_t seed;
};

// A moves level and a time level, replayed through the script runner.
TEST(Bot, APlaysScriptReplaysItToTheSameEnd) {
  const ReplayCase cases[] = {{1, BotPolicy::Greedy, 3}, {3, BotPolicy::Random, 4}};
  for (const ReplayCase& c : cases) {
    const std::string where = "level " + std::to_string(c.level) + " " + BotPolicyName(c.policy);
    const BotPlay play = PlayLevel(c.level, "", c.policy, c.seed);
    ASSERT_STREQ(BotFailureName(play.failure), "") << where << ": " << play.why;
    // A play without a swap would replay to the same end and prove little.
    ASSERT_GT(play.swaps, 0) << where;
    std::string error;
    const nlohmann::json end = HeadlessDriver::RunScript(play.script, error);
    ASSERT_EQ(error, "") << where;
    EXPECT_EQ(end["frame"], play.frames) << where;
    EXPECT_EQ(end["score"], play.score) << where;
    EXPECT_EQ(end["stars"], play.stars) << where;
    // The last page stands in for the result: a replay that ends on YouLose needs a lost play, and
    // one that ends on another page needs a won play.
    EXPECT_EQ(end["page"] == "YouLose", !play.won) << where << " ended on " << end["page"];
  }
}

// A short level of few moves, so that the lookahead's replays stay cheap under the sanitizers.
std::filesystem::path ShortLevel() {
  const auto path = std::filesystem::temp_directory_path() / ("m3_bot_short_" + std::to_string(::getpid()) + ".json");
  // The unnamed stream is destroyed at the end of this statement, which closes the file before its
  // path is handed out.
  std::ofstream(path) << R"({"width": 6, "height": 6, "chipCount": 5, "target": "None", "limitation": "Moves",
    "moveCount": 4, "firstStarScore": 1000, "secondStarScore": 2000, "thirdStarScore": 3000})";
  return path;
}

TEST(Bot, PoliciesThatLookFurtherScoreMore) {
  const std::filesystem::path level = ShortLevel();
  double total[3] = {};
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    for (BotPolicy policy : {BotPolicy::Random, BotPolicy::Greedy, BotPolicy::Lookahead}) {
      const BotPlay play = PlayLevel(1, level.string(), policy, seed);
      ASSERT_STREQ(BotFailureName(play.failure), "") << BotPolicyName(policy) << ": " << play.why;
      // The level allows 4 moves and each play must use them all, so the totals compare equal
      // numbers of swaps.
      EXPECT_EQ(play.swaps, 4) << BotPolicyName(policy) << " seed " << seed;
      EXPECT_EQ(play.trialFrames > 0, policy == BotPolicy::Lookahead) << BotPolicyName(policy);
      total[int(policy)] += play.score;
    }
  }
  std::filesystem::remove(level);
  EXPECT_LT(total[int(BotPolicy::Random)], total[int(BotPolicy::Greedy)]);
  // A tie is allowed here, while greedy must beat random outright.
  EXPECT_LE(total[int(BotPolicy::Greedy)], total[int(BotPolicy::Lookahead)]);
}

TEST(Bot, PolicyNamesReadBack) {
  for (BotPolicy policy : {BotPolicy::Random, BotPolicy::Greedy, BotPolicy::Lookahead})
    EXPECT_EQ(BotPolicyFromName(BotPolicyName(policy)), policy);
  EXPECT_EQ(BotPolicyFromName("best"), std::nullopt);
}

}  // namespace
