// The bot's short run over every shipped level: no play may freeze, get stuck or crash, and the greedy
// player must win each level within 20 plays. A failed play prints its replay script.
#include <gtest/gtest.h>

#include <string>

#include "app/bot.hpp"
#include "board/level_file.hpp"

namespace {

constexpr int kPlaysToWin = 20;

int ShippedLevels() { return int(LoadLevelPack(std::string(M3_ASSET_DIR) + "/levels").levels.size()); }

void ExpectNoFailure(const BotLevelReport& report) {
  for (const BotPlay& play : report.plays) {
    EXPECT_STREQ(BotFailureName(play.failure), "")
        << "level " << report.level << ", " << BotPolicyName(report.policy) << ", seed " << play.seed << ": "
        << play.why << "\nreplay with match3 --script FILE, FILE holding:\n"
        << PlayRecording::ScriptText(play.script);
  }
}

class BotShortRun : public ::testing::TestWithParam<int> {};

TEST_P(BotShortRun, IsWonWithoutFreezingOrCrashing) {
  // The greedy player stops at its first win, so a level that is won early costs one play.
  BotOptions greedy;
  greedy.plays = kPlaysToWin;
  greedy.stopAtFirstWin = true;
  const BotLevelReport best = RunLevel(GetParam(), "", greedy);
  ExpectNoFailure(best);
  EXPECT_GE(best.wins(), 1) << "level " << GetParam() << " was never won in " << kPlaysToWin << " greedy plays";

  // A random player makes the moves the greedy one never does.
  BotOptions random;
  random.policy = BotPolicy::Random;
  random.plays = 1;
  random.firstSeed = 1000;
  ExpectNoFailure(RunLevel(GetParam(), "", random));
}

INSTANTIATE_TEST_SUITE_P(Shipped, BotShortRun, ::testing::Range(1, ShippedLevels() + 1));

}  // namespace
