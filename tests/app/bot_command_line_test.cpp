// The bot's and the soak's options: what they accept, and the sentence for what they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.hpp"

namespace {

// Hands lists of arguments straight to ParseCommandLine, inside the test process, and looks at the
// CommandLine that comes back. The first test walks a table of lists that must be refused and
// compares the error sentence of each; the second parses two good command lines and checks an
// empty error and the fields they fill.
struct Refused {
  std::vector<std::string> args;
  // The whole sentence, compared for equality, so a change of wording in the parser has to be made
  // here as well.
  std::string error;
};

TEST(BotCommandLine, RefusesWhatCannotBeMeant) {
  // "nan" has a row of its own because every ordered comparison with it is false: a test for "too
  // small or too large" would let it through.
  const Refused cases[] = {
      {{"--bot", "--plays", "0"}, "--plays needs a whole number from 1 to 1000000, not \"0\""},
      {{"--bot", "--plays", "many"}, "--plays needs a whole number from 1 to 1000000, not \"many\""},
      {{"--bot", "--policy", "best"}, "--policy needs random, greedy or lookahead, not \"best\""},
      {{"--plays", "3"}, "--all, --plays, --policy, --bot-report and --level-file go with --bot"},
      {{"--all"}, "--all, --plays, --policy, --bot-report and --level-file go with --bot"},
      {{"--replays", "dir"}, "--replays goes with --bot or --soak"},
      {{"--bot", "--soak", "1"}, "--bot and --soak are two different runs"},
      {{"--bot", "--all", "--level", "2"}, "--all plays every shipped level, so it takes no --level or --level-file"},
      {{"--soak", "0"}, "--soak needs a number of minutes above 0, up to a week, not \"0\""},
      {{"--soak", "-5"}, "--soak needs a number of minutes above 0, up to a week, not \"-5\""},
      {{"--soak", "nan"}, "--soak needs a number of minutes above 0, up to a week, not \"nan\""},
      {{"--soak", "1e9"}, "--soak needs a number of minutes above 0, up to a week, not \"1e9\""},
      {{"--bot", "--bot-report"}, "option --bot-report needs a value"},
      {{"--bot", "--level-file", ""}, "--level-file needs a name"},
  };
  for (const Refused& c : cases) {
    std::string shown;
    // The arguments joined by spaces, since a mismatch would otherwise print the two sentences
    // without the input behind them.
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << shown;
  }
}

TEST(BotCommandLine, ReadsABotRunAndASoak) {
  const CommandLine bot = ParseCommandLine({"--bot", "--level", "3", "--plays", "100", "--policy", "lookahead",
                                            "--seed", "9", "--bot-report", "r.json", "--replays", "plays"});
  EXPECT_EQ(bot.error, "");
  EXPECT_TRUE(bot.bot);
  EXPECT_EQ(bot.level, 3);
  EXPECT_EQ(bot.plays, 100);
  EXPECT_EQ(bot.policy, "lookahead");
  EXPECT_EQ(bot.seed, 9u);
  EXPECT_EQ(bot.botReport, "r.json");
  EXPECT_EQ(bot.replays, "plays");

  const CommandLine soak = ParseCommandLine({"--soak", "0.5", "--seed", "4"});
  EXPECT_EQ(soak.error, "");
  // 0.5 has an exact binary form, so plain equality is enough here.
  EXPECT_EQ(soak.soakMinutes, 0.5);
  EXPECT_FALSE(soak.bot);
}

}  // namespace
