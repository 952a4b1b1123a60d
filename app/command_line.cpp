// Parsing of the executable's options.
#include "app/command_line.hpp"

#include <charconv>

namespace {
// The whole text must be the number. from_chars stops at the x of "12x" without an error, hence
// the test of `end`. Empty text, a leading space or plus sign, and a value too large for T fail as
// well, and so does a minus sign when T is unsigned.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}
constexpr int kMaxEdge = 16384;
constexpr int kMaxPlays = 1'000'000;
// The minutes in a week, 10080.
constexpr double kMaxSoakMinutes = 7 * 24 * 60;

// Splits at the first x of either case, so "540x960" gives 540 and 960. In "10x20x30" the height
// would be "20x30", which ParseNumber refuses, as it does an empty side.
std::optional<PixelSize> ParseSize(const std::string& text) {
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos) return std::nullopt;
  PixelSize size;
  if (!ParseNumber(text.substr(0, x), size.width) || !ParseNumber(text.substr(x + 1), size.height)) return std::nullopt;
  // Signed numbers parse with a minus sign, so zero and negative edges have to be ruled out here.
  if (size.width <= 0 || size.height <= 0 || size.width > kMaxEdge || size.height > kMaxEdge) return std::nullopt;
  return size;
}
}  // namespace

// The defaults quoted are plain text and have to be kept in step with the places that set them,
// such as BotOptions::plays for --plays.
const char* UsageText() {
  return "usage: match3 [options]\n"
         "  --help             show this text\n"
         "  --check-levels [PATH]  check a level file or folder (the shipped levels by default)\n"
         "  --strict           with --check-levels, refuse levels that only have warnings too\n"
         "  --sound-test DIR   write every sound and music track as WAV files into DIR\n"
         "  --level N          start on level N\n"
         "  --script FILE      play a headless script of inputs (docs/headless.md) and print the state\n"
         "  --state FILE       write the script's final state to FILE instead of standard output\n"
         "  --watch            with --script, play it in a window at the display's pace\n"
         "  --demo             show the engine demo scene\n"
         "  --headless         run without a window or sound, with a fixed frame time\n"
         "  --frames N         stop after N frames\n"
         "  --seed S           seed of the random numbers\n"
         "  --data-dir DIR     keep the saved game in DIR instead of the per-user folder\n"
         "  --screenshot PATH  save the last frame (see --frames; the first one by default) as a PNG and exit\n"
         "  --size WxH         window size, or the picture size when headless (default 540x960)\n"
         "  --bot              play the level (--level, --level-file) many times with the autoplay bot\n"
         "  --all              with --bot, every shipped level\n"
         "  --plays N          the bot's plays per level (default 20), seeds from --seed on\n"
         "  --policy P         the bot's policy: random, greedy (default) or lookahead\n"
         "  --level-file FILE  with --bot, play this level file\n"
         "  --bot-report FILE  write the bot's report as JSON\n"
         "  --replays DIR      write the bot's plays, or the soak's failures, as --script files into DIR\n"
         "  --soak MINUTES     play random levels with random input for MINUTES; failures become scripts\n";
}

// Options are read left to right up to the first error, and rules between options are checked
// after the loop, so their order does not matter. On an error the result holds what was read so
// far, so callers must look at `error` first. `args` must not include the program's name, since
// args[0] is read as an option.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves the shared index onto the value, so the loop's own step goes on to the next option.
    // The next word is taken whatever it looks like: after --state, "--watch" becomes a file name.
    // When no word is left it sets the error and the caller breaks out.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        cl.error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--frames") {
      long n = 0;
      if (!value(v)) break;
      // 0 is accepted here; its clash with --screenshot is checked after the loop, when both
      // options are known.
      if (!ParseNumber(v, n) || n < 0) {
        cl.error = "--frames needs a whole number of frames, not \"" + v + "\"";
        break;
      }
      cl.frames = n;
    } else if (a == "--seed") {
      uint64_t s = 0;
      if (!value(v)) break;
      // The type is unsigned, so "-1" already fails to parse and no range test is needed.
      if (!ParseNumber(v, s)) {
        cl.error = "--seed needs a whole non-negative number, not \"" + v + "\"";
        break;
      }
      cl.seed = s;
    } else if (a == "--data-dir") {
      if (!value(cl.dataDir)) break;
      // A value can be present and still empty, as when the shell passes "", and `value` lets that
      // through.
      if (cl.dataDir.empty()) {
        cl.error = "--data-dir needs a folder";
        break;
      }
    } else if (a == "--check-levels") {
      // The path is optional: the shipped levels when none is given.
      cl.checkLevels = (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) ? args[++i] : std::string();
    } else if (a == "--strict") {
      cl.strict = true;
    } else if (a == "--sound-test") {
      if (!value(cl.soundTest)) break;
      if (cl.soundTest.empty()) {
        cl.error = "--sound-test needs a folder";
        break;
      }
    } else if (a == "--level") {
      int n = 0;
      if (!value(v)) break;
      if (!ParseNumber(v, n) || n < 1) {
        cl.error = "--level needs a level number from 1, not \"" + v + "\"";
        break;
      }
      cl.level = n;
    } else if (a == "--script") {
      if (!value(cl.script)) break;
      if (cl.script.empty()) {
        cl.error = "--script needs a file name";
        break;
      }
    } else if (a == "--watch") {
      cl.watch = true;
    } else if (a == "--state") {
      if (!value(cl.state)) break;
      if (cl.state.empty()) {
        cl.error = "--state needs a file name";
        break;
      }
    } else if (a == "--demo") {
      cl.demo = true;
    } else if (a == "--screenshot") {
      if (!value(cl.screenshot)) break;
      if (cl.screenshot.empty()) {
        cl.error = "--screenshot needs a file name";
        break;
      }
    } else if (a == "--size") {
      if (!value(v)) break;
      // ParseSize gives no reason for a refusal, so the message below states the expected form and
      // quotes what was given.
      cl.size = ParseSize(v);
      if (!cl.size) {
        cl.error = "--size needs WIDTHxHEIGHT in pixels (e.g. 1920x1080), not \"" + v + "\"";
        break;
      }
    } else if (a == "--bot") {
      cl.bot = true;
    } else if (a == "--all") {
      cl.all = true;
    } else if (a == "--plays") {
      int n = 0;
      if (!value(v)) break;
      if (!ParseNumber(v, n) || n < 1 || n > kMaxPlays) {
        cl.error = "--plays needs a whole number from 1 to " + std::to_string(kMaxPlays) + ", not \"" + v + "\"";
        break;
      }
      cl.plays = n;
    } else if (a == "--policy") {
      if (!value(cl.policy)) break;
      // These are the names BotPolicyFromName knows, held here a second time; a new policy must be
      // added in both places.
      if (cl.policy != "random" && cl.policy != "greedy" && cl.policy != "lookahead") {
        cl.error = "--policy needs random, greedy or lookahead, not \"" + cl.policy + "\"";
        break;
      }
    } else if (a == "--bot-report" || a == "--level-file" || a == "--replays") {
      // The three options share their checks, so the field to fill is picked first and the message
      // uses the option as it was typed.
      std::string& out = a == "--bot-report" ? cl.botReport : a == "--level-file" ? cl.levelFile : cl.replays;
      if (!value(out)) break;
      if (out.empty()) {
        cl.error = a + " needs a name";
        break;
      }
    } else if (a == "--soak") {
      double minutes = 0;
      if (!value(v)) break;
      // Written as !(minutes > 0) so that "nan", which from_chars reads as a number, is refused
      // too: no comparison with it is true. "inf" is stopped by the upper limit.
      if (!ParseNumber(v, minutes) || !(minutes > 0) || minutes > kMaxSoakMinutes) {
        cl.error = "--soak needs a number of minutes above 0, up to a week, not \"" + v + "\"";
        break;
      }
      cl.soakMinutes = minutes;
    } else {
      cl.error = "unknown option \"" + a + "\"";
      break;
    }
  }
  // This check and those after it run while `error` is still empty, so the first problem found is
  // the one reported.
  if (cl.error.empty() && cl.strict && !cl.checkLevels) cl.error = "--strict goes with --check-levels";
  if (cl.error.empty() && !cl.state.empty() && cl.script.empty()) cl.error = "--state goes with --script";
  if (cl.error.empty() && cl.watch && cl.script.empty()) cl.error = "--watch goes with --script";
  // Options that mean something for the bot alone. --level, --seed and --replays are not among
  // them because they serve other runs too.
  const bool botOnly = cl.all || cl.plays || !cl.policy.empty() || !cl.botReport.empty() || !cl.levelFile.empty();
  if (cl.error.empty() && botOnly && !cl.bot) {
    cl.error = "--all, --plays, --policy, --bot-report and --level-file go with --bot";
  }
  if (cl.error.empty() && !cl.replays.empty() && !cl.bot && !cl.soakMinutes) {
    cl.error = "--replays goes with --bot or --soak";
  }
  if (cl.error.empty() && cl.bot && cl.soakMinutes) cl.error = "--bot and --soak are two different runs";
  // --level counts as given whatever its number, so even --level 1 clashes with --all.
  if (cl.error.empty() && cl.all && (cl.level || !cl.levelFile.empty())) {
    cl.error = "--all plays every shipped level, so it takes no --level or --level-file";
  }
  // The picture is of the last frame, so a run of no frames would have nothing to save. Without
  // --frames the test is false and the screenshot goes ahead.
  if (cl.error.empty() && !cl.screenshot.empty() && cl.frames == 0L) {
    cl.error = "--screenshot needs at least one frame, not --frames 0";
  }
  return cl;
}
