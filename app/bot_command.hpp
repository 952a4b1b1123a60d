// `match3 --bot`: runs the bot over one level or every shipped level and writes its table, its JSON
// report and the plays' replay scripts.
#pragma once

#include <iosfwd>
#include <string>

#include "app/bot.hpp"

struct BotCommand {
  BotOptions options;
  int level = 1;
  std::string levelFile;   // play this file as level `level`
  bool all = false;        // every shipped level
  std::string reportPath;  // the JSON report; none when empty
  std::string replayDir;   // every play's script; failed plays' scripts go to a temporary folder otherwise
  bool progressBar = false;
};

// Prints the table to `out`; the exit status is 1 when a play froze, got stuck or crashed.
int RunBotCommand(const BotCommand& command, std::ostream& out);
