// The autoplay bot's plays, policies and report.
#include "app/bot.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <numeric>
#include <random>
#include <set>
#include <tuple>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "app/headless_driver.hpp"
#include "board/block.hpp"
#include "board/jelly.hpp"
#include "platform/log.hpp"
#include "platform/world.hpp"
#include "session/animation_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {
using Move = SessionAssistant::Move;
using Cells = std::tuple<int, int, int, int>;

// The limits below are counted in driver frames, not wall time, so a slow machine cannot trip
// them: kSettleLimit comes to 7200 frames and kPlayLimit to 108000.
constexpr long kFramesPerSecond = 60;
// The out-of-moves page is let open before its give-up button is tapped, as a player would.
constexpr long kPopupOpens = kFramesPerSecond;
constexpr long kSettleLimit = kFramesPerSecond * 120;
constexpr long kPlayLimit = kFramesPerSecond * 60 * 30;
// A lookahead trial follows its move's cascade this long at most.
constexpr long kTrialFrames = kFramesPerSecond * 30;
// A trial replays the whole play up to the present frame, so the cost of one choice grows with
// this width and with how long the play has run.
constexpr size_t kLookaheadWidth = 4;
// What one unit of goal left (a jelly, a block layer, a chip to collect, a sugar chip to bring down) is
// worth against score when the lookahead weighs its trials.
constexpr double kGoalWorth = 100;
// Added to or taken from the score, it ranks a trial that ends the level above or below one that
// leaves it open, as long as scores stay well under a billion. The score still tells two trials
// with the same ending apart.
constexpr double kEnded = 1e9;

// The game takes a swap now: the goal is still open and the limit not spent.
bool TakesSwaps() {
  const SessionAssistant* session = SessionAssistant::main();
  const AnimationAssistant* animation = AnimationAssistant::main();
  if (session == nullptr || animation == nullptr || !animation->iteraction || !LevelProfile::main()) return false;
  // A time level is bounded by its seconds alone, so movesCount is not looked at there.
  if (LevelProfile::main()->limitation == Limitation::Time) return session->timeLeft > 0;
  return session->movesCount > 0;
}

bool Won(const std::string& page) { return page == "YouWin" || page == "YouWinBestScore"; }

// How much of the goal is still to do, in the goal's own units; 0 on a score level.
int GoalLeft() {
  const SessionAssistant* session = SessionAssistant::main();
  const LevelProfile* profile = LevelProfile::main().get();
  if (session == nullptr || profile == nullptr) return 0;
  switch (profile->target) {
    case FieldTarget::Jelly:
      return int(World::current().FindObjectsOfType<Jelly>().size());
    case FieldTarget::Block:
      return int(World::current().FindObjectsOfType<Block>().size());
    case FieldTarget::Color:
      // Counts below zero are clamped before the sum, so going over on one colour cannot hide what
      // is missing of another: 5 and -3 left give 5, not 2.
      return std::accumulate(session->countOfEachTargetCount.begin(), session->countOfEachTargetCount.end(), 0,
                             [](int sum, int left) { return sum + std::max(left, 0); });
    case FieldTarget::SugarDrop:
      return std::max(profile->targetSugarDropsCount - session->targetSugarDropsCount, 0);
    default:
      return 0;
  }
}

// A move whose toX is not greater than its fromX is written as Top, so this relies on moves that
// go right or up: (2,3) to (3,3) becomes [2, 3, "Right"] and (2,3) to (2,4) becomes [2, 3, "Top"].
nlohmann::json SwapStep(const Move& m) { return {{"swap", {m.fromX, m.fromY, m.toX > m.fromX ? "Right" : "Top"}}}; }

// The real game and the trial copies start from the same options, which is what lets a replay
// arrive at the same field.
DriverOptions Options(int level, const std::string& levelFile, uint64_t seed) {
  DriverOptions o;
  o.level = level;
  o.levelFile = levelFile;
  o.seed = seed;
  return o;
}

// One play in progress: the game, what was given to it, and the bot's own random source, which is
// apart from the game's so that the game sees the same numbers whatever the bot draws.
class Play {
 public:
  // The bot's generator is seeded from the play's seed, so the seed and policy settle the bot's
  // choices too. The product is unsigned and wraps; seed 0 gives the generator 1.
  Play(int level, const std::string& levelFile, BotPolicy policy, uint64_t seed)
      : options_(Options(level, levelFile, seed)),
        policy_(policy),
        recording_(level, levelFile, seed),
        rng_(seed * 0x9E3779B97F4A7C15ull + 1) {}

  // Each turn of the loop checks the limits, then steps the driver or gives it one recorded input.
  // Early exits go through Fail, so `out` ends up with a failure and its reason or with the final
  // result; an exception is left to PlayLevel.
  void Run(BotPlay& out) {
    HeadlessDriver driver(options_);
    if (!driver.ok()) return Fail(out, BotFailure::Crash, "the level cannot start: " + driver.error());
    // Copied before the first frame is played, so that the report can name the goal and the limit
    // even if the play fails later.
    out.target = LevelProfile::main()->target;
    out.limitation = LevelProfile::main()->limitation;
    FreezeWatch watch;
    bool reached = false;
    std::set<Cells> tried;
    nlohmann::json lastField;
    while (!driver.LevelEnded()) {
      // Kept current on each turn because SaveDyingPlay and PlayLevel read it when the play is cut
      // short by a crash or a throw.
      end_ = driver.frame();
      SessionAssistant* session = SessionAssistant::main();
      // `reached` makes this happen once, on the first turn that sees the goal met; later changes
      // to timeLeft or movesCount do not alter leftAtWin.
      if (!reached && session->reachedTheTarget) {
        reached = true;
        out.leftAtWin = out.limitation == Limitation::Time ? session->timeLeft : float(session->movesCount);
      }
      // FreezeWatch starts counting afresh whenever the field rests, so a level that keeps
      // settling but does not end is caught here instead.
      if (driver.frame() > kPlayLimit) return Fail(out, BotFailure::Freeze, "the level has not ended in 30 minutes");
      if (watch.Frozen(driver)) return Fail(out, BotFailure::Freeze, FreezeWatch::Describe(driver));
      if (driver.page() == "NoMoreMoves") {
        driver.Step(kPopupOpens);
        // The goal may still be met by what was falling when the last move ran out: the page then gives
        // way to the win by itself.
        if (driver.page() != "NoMoreMoves") continue;
        // The tap goes through the recording just as swaps do, so the replay script gives up at
        // the same point.
        if (!recording_.Give(driver, {{"click", "GiveUpButton"}}))
          return Fail(out, BotFailure::Stuck, "the out-of-moves page has no give-up button");
        continue;
      }
      // Waiting goes one frame at a time, so the checks at the top of the loop see each frame and
      // the next swap is given as soon as the field can take it.
      if (!driver.Calm() || !TakesSwaps()) {
        driver.Step(1);
        continue;
      }
      // A swap that left the field as it was was played back; the next try takes another move.
      nlohmann::json field = driver.State()["field"];
      // `tried` belongs to one state of the field. If swaps A and B are both played back, the
      // field stays equal and the set grows to A and B; the first swap that changes the field
      // empties it. lastField starts as null, so the first field counts as new.
      if (field != lastField) tried.clear();
      lastField = std::move(field);
      std::vector<Move> moves = session->FindMoves();
      std::vector<Move> open;
      // Moving elements out does not shrink `moves`, so its emptiness still tells "no move exists"
      // from "all of them were tried" below.
      for (Move& m : moves)
        if (tried.count({m.fromX, m.fromY, m.toX, m.toY}) == 0) open.push_back(std::move(m));
      if (open.empty()) {
        if (!moves.empty()) return Fail(out, BotFailure::Stuck, "every move the search offers is played back");
        driver.Step(1);  // the shuffle comes once the field has been calm for a second
        continue;
      }
      // The result refers into `open`, which must stay unchanged until the swap has been given and
      // counted.
      const Move& move = Choose(driver, open, lastField);
      // Choose has to return some move even when a trial diverged, so failure_ is tested before
      // that move is used.
      if (failure_ != BotFailure::None) return Fail(out, failure_, why_);
      tried.insert({move.fromX, move.fromY, move.toX, move.toY});
      recording_.Give(driver, SwapStep(move));
      ++out.swaps;
    }
    // The last turn may have run more frames after end_ was set, so it is taken once more.
    end_ = driver.frame();
    const SessionAssistant* session = SessionAssistant::main();
    // The win is judged by the page the level ended on, not by reachedTheTarget.
    out.won = Won(driver.page());
    out.score = session->score;
    out.stars = session->stars;
  }

  const PlayRecording& recording() const { return recording_; }
  long end() const { return end_; }
  long trialFrames() const { return trialFrames_; }

 private:
  // A failed play keeps the score and stars it had so far. There may be no session yet when the
  // level could not start, and both then stay 0.
  void Fail(BotPlay& out, BotFailure kind, const std::string& why) {
    out.failure = kind;
    out.why = why;
    if (const SessionAssistant* session = SessionAssistant::main()) {
      out.score = session->score;
      out.stars = session->stars;
    }
  }

  // The moves in the policy's order of preference; ties between equal worths fall to the bot's dice.
  const Move& Choose(HeadlessDriver& driver, std::vector<Move>& moves, const nlohmann::json& field) {
    // `moves` must not be empty, which Run makes sure of. The shuffle is the whole of the Random
    // policy and also sets the order of ties for the sort below.
    std::shuffle(moves.begin(), moves.end(), rng_);
    if (policy_ == BotPolicy::Random) return moves.front();
    // The sort has to be stable to keep the shuffled order among equals: of worths 5, 9 and 9,
    // either 9 may come first.
    std::stable_sort(moves.begin(), moves.end(),
                     [](const Move& a, const Move& b) { return a.potencial > b.potencial; });
    // A single move needs no comparison, which spares a replay of the whole play.
    if (policy_ == BotPolicy::Greedy || moves.size() == 1) return moves.front();
    size_t best = 0;
    // This lies below what a lost trial gives, about -kEnded plus its score, so the first trial
    // sets `best`.
    double bestWorth = -2 * kEnded;
    // With ten moves on offer, the four with the highest potencial get a trial and the other six
    // are passed over.
    for (size_t i = 0; i < std::min(moves.size(), kLookaheadWidth); ++i) {
      const double worth = Trial(driver.frame(), moves[i], field);
      if (failure_ != BotFailure::None) break;
      // The comparison is strict, so on equal worth the earlier move, with the higher or equal
      // potencial, is kept.
      if (worth > bestWorth) {
        bestWorth = worth;
        best = i;
      }
    }
    return moves[best];
  }

  // Plays the game again from its start on a fresh copy, gives it `move` and follows the cascade; a
  // won level is worth the most, a spent limit the least, otherwise score and the goal's progress.
  double Trial(long frame, const Move& move, const nlohmann::json& field) {
    // The reads of SessionAssistant::main() and GoalLeft below depend on this copy being the
    // current game until the function returns.
    HeadlessDriver copy(options_);
    recording_.PlayBack(copy, frame);
    // The trial is worth something only if the copy stands on the very field the real game shows;
    // otherwise the move would be weighed on the wrong board.
    if (copy.State()["field"] != field) {
      failure_ = BotFailure::Diverged;
      why_ = "the same seed and inputs gave another field at frame " + std::to_string(frame);
      return 0;
    }
    // The tried swap goes into a recording of its own, since recording_ must hold just the inputs
    // the real game received.
    PlayRecording trial;
    trial.Give(copy, SwapStep(move));
    // Stops when the level is over, when the moves have run out or when the next swap could be
    // made. A cascade still running after 1800 frames is judged as it stands.
    copy.RunUntil([&] { return copy.LevelEnded() || copy.page() == "NoMoreMoves" || (copy.Calm() && TakesSwaps()); },
                  kTrialFrames);
    // copy.frame() counts from the copy's start, so the replayed part is included: four trials at
    // frame 3000 that each run 200 frames further add 12800.
    trialFrames_ += copy.frame();
    const SessionAssistant* session = SessionAssistant::main();
    // Tested before the spent limit, because the last move can meet the goal and use up the limit
    // at once.
    if (session->reachedTheTarget || Won(copy.page())) return kEnded + session->score;
    if (copy.LevelEnded() || copy.page() == "NoMoreMoves") return -kEnded + session->score;
    // A score of 3000 with 12 jellies left is worth 3000 - 1200 = 1800, so one more jelly cleared
    // makes up for 100 points.
    return session->score - kGoalWorth * GoalLeft();
  }

  DriverOptions options_;
  BotPolicy policy_;
  PlayRecording recording_;
  std::mt19937_64 rng_;
  long end_ = 0;
  long trialFrames_ = 0;
  // Set by Trial and read by Choose and Run; once it is not None the play ends.
  BotFailure failure_ = BotFailure::None;
  std::string why_;
};

// The play in progress, for the last words of a process that dies in it.
const Play* g_playing = nullptr;
std::string g_crashDir;
// Raised on the first way in, so that a second death report in the same process, such as a signal
// after a sanitizer callback, does not write the replay again.
volatile std::sig_atomic_t g_dying = 0;

void SaveDyingPlay() {
  if (g_playing == nullptr || g_dying != 0) return;
  g_dying = 1;
  const PlayRecording& r = g_playing->recording();
  // The crash came somewhere after the last frame the bot saw; the replay runs a little past it.
  const std::string text =
      PlayRecording::ScriptText(r.Script(g_playing->end() + kFramesPerSecond, "crash: the bot's process died here"));
  const std::string path =
      g_crashDir + "/crash-level-" + std::to_string(r.level()) + "-seed-" + std::to_string(r.seed()) + ".json";
  if (std::FILE* f = std::fopen(path.c_str(), "w")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    std::fprintf(stderr, "\nmatch3: the play of level %d, seed %llu, crashed; replay: %s\n", r.level(),
                 static_cast<unsigned long long>(r.seed()), path.c_str());
  }
}

// After the replay is saved, the default action is put back and the signal raised again, so the
// process still dies of it and its parent sees the true cause.
void DyingSignal(int signal) {
  SaveDyingPlay();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}
}  // namespace

void SaveCrashedPlaysIn(const std::string& folder) {
  // Set before the handlers are installed, since they build the file's path from it.
  g_crashDir = folder;
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer can end the process without raising one of the signals below, so it needs its
  // own hook.
  __sanitizer_set_death_callback(SaveDyingPlay);
#endif
  for (int signal : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL}) std::signal(signal, DyingSignal);
}

const char* BotFailureName(BotFailure kind) {
  switch (kind) {
    case BotFailure::Freeze:
      return "freeze";
    case BotFailure::Stuck:
      return "stuck";
    case BotFailure::Diverged:
      return "diverged";
    case BotFailure::Crash:
      return "crash";
    default:
      return "";
  }
}

namespace {

const char* LimitUnit(Limitation limitation) { return limitation == Limitation::Time ? "s" : "moves"; }

// Divides by the plays it counted, not by all of them: three plays with two wins that left 4 and 6
// average 5 over the wins. With nothing to count it gives 0.
template <class F>
double Mean(const std::vector<BotPlay>& plays, F value, bool winsOnly = false) {
  double sum = 0;
  int n = 0;
  for (const BotPlay& p : plays) {
    if (winsOnly && !p.won) continue;
    sum += value(p);
    ++n;
  }
  return n == 0 ? 0 : sum / n;
}
}  // namespace

// settled_ follows the current frame while the field rests or no level is in play, so the
// difference measures the present unrest alone: last at rest at frame 500, it is first frozen at
// frame 7701. A watch belongs to one driver.
bool FreezeWatch::Frozen(const HeadlessDriver& driver) {
  const SessionAssistant* session = SessionAssistant::main();
  if (driver.Calm() || session == nullptr || !session->isPlaying) settled_ = driver.frame();
  return driver.frame() - settled_ > kSettleLimit;
}

std::string FreezeWatch::Describe(const HeadlessDriver& driver) {
  return "the field has not come to rest for 2 minutes, on the page \"" + driver.page() + "\", busy " +
         driver.State()["busy"].dump();
}

// Compares against BotPolicyName, so the spelling comes from there and case counts. A new policy
// has to join this list to be found by name.
std::optional<BotPolicy> BotPolicyFromName(const std::string& name) {
  for (BotPolicy p : {BotPolicy::Random, BotPolicy::Greedy, BotPolicy::Lookahead})
    if (name == BotPolicyName(p)) return p;
  return std::nullopt;
}

const char* BotPolicyName(BotPolicy policy) {
  switch (policy) {
    case BotPolicy::Random:
      return "random";
    case BotPolicy::Lookahead:
      return "lookahead";
    default:
      return "greedy";
  }
}

int BotLevelReport::wins() const {
  return int(std::count_if(plays.begin(), plays.end(), [](const BotPlay& p) { return p.won; }));
}

int BotLevelReport::failures(BotFailure kind) const {
  return int(std::count_if(plays.begin(), plays.end(), [kind](const BotPlay& p) { return p.failure == kind; }));
}

// Run fills in the result, and the rest is gathered here whether it finished, failed or threw. A
// throw becomes a Crash, so the plays that follow still run.
BotPlay PlayLevel(int level, const std::string& levelFile, BotPolicy policy, uint64_t seed) {
  const auto started = std::chrono::steady_clock::now();
  BotPlay out;
  out.seed = seed;
  Play play(level, levelFile, policy, seed);
  // Points at a local, so it is cleared again below before `play` goes away.
  g_playing = &play;
  // The game's log would drown the progress bar; its errors are kept with the play instead.
  Log::Capture log;
  try {
    play.Run(out);
  } catch (const std::exception& e) {
    out.failure = BotFailure::Crash;
    out.why = std::string("the game threw: ") + e.what();
  }
  // Read after the catch, so a play that threw keeps its logged errors too.
  for (const Log::Capture::Line& line : log.lines())
    if (line.level == LogLevel::Error) out.logErrors.push_back(line.text);
  g_playing = nullptr;
  out.frames = play.end();
  out.trialFrames = play.trialFrames();
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string note = out.failure == BotFailure::None
                               ? std::string(BotPolicyName(policy)) + " play, " + (out.won ? "won" : "lost")
                               : std::string(BotFailureName(out.failure)) + ": " + out.why;
  out.script = play.recording().Script(out.frames, note);
  return out;
}

BotLevelReport RunLevel(int level, const std::string& levelFile, const BotOptions& options,
                        const std::function<void(const BotPlay&)>& progress) {
  BotLevelReport report;
  report.level = level;
  report.levelFile = levelFile;
  report.policy = options.policy;
  for (int i = 0; i < options.plays; ++i) {
    // A play can be repeated alone from its seed: with firstSeed 10, the play at i = 3 has seed
    // 13.
    report.plays.push_back(PlayLevel(level, levelFile, options.policy, options.firstSeed + uint64_t(i)));
    // The reference holds for this call; the next push_back may move the plays in memory.
    if (progress) progress(report.plays.back());
    // Checked after the progress call so the winning play is reported as well. The report may then
    // hold fewer than options.plays.
    if (options.stopAtFirstWin && report.plays.back().won) break;
  }
  return report;
}

namespace {
// The names fit the table's goal column of 7 characters, which "colours" fills.
const char* GoalName(FieldTarget target) {
  switch (target) {
    case FieldTarget::Jelly:
      return "jelly";
    case FieldTarget::Block:
      return "blocks";
    case FieldTarget::Color:
      return "colours";
    case FieldTarget::SugarDrop:
      return "sugar";
    default:
      return "score";
  }
}

// Counts plays by stars from 0 to 3. A play that was not won counts as 0 whatever stars it had, so
// the four counts add up to the number of plays: a win with 3 and a loss with 2 give 1/0/0/1.
std::array<int, 4> Stars(const BotLevelReport& r) {
  std::array<int, 4> stars{};
  for (const BotPlay& p : r.plays) ++stars[size_t(std::clamp(p.won ? p.stars : 0, 0, 3))];
  return stars;
}

int OtherFailures(const BotLevelReport& r) { return r.failures(BotFailure::Stuck) + r.failures(BotFailure::Diverged); }

// The values go straight to snprintf, so they must match the format and strings must be passed as
// c_str(). Text beyond 255 characters is cut off.
std::string Format(const char* format, auto... values) {
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}
}  // namespace

std::string BotTable(const std::vector<BotLevelReport>& reports) {
  std::string out =
      "level  goal     limit  policy     plays  won  win %  stars 0/1/2/3     left at win  mean score  frames/play"
      "  freeze  crash  other\n";
  for (const BotLevelReport& r : reports) {
    // Without plays there is no first play to take the goal from, and the win rate would divide by
    // zero.
    if (r.plays.empty()) continue;
    const BotPlay& first = r.plays.front();
    const std::array<int, 4> stars = Stars(r);
    const std::string starText = Format("%d/%d/%d/%d", stars[0], stars[1], stars[2], stars[3]);
    // A dash keeps "no wins" apart from wins with nothing left, since Mean gives 0 for both.
    const std::string left = r.wins() == 0 ? "-"
                                           : Format("%.1f %s",
                                                    Mean(
                                                        r.plays, [](const BotPlay& p) { return p.leftAtWin; }, true),
                                                    LimitUnit(first.limitation));
    out += Format("%5d  %-7s  %-5s  %-9s  %5zu  %3d  %4.0f%%  %-16s  %11s  %10.0f  %11.0f  %6d  %5d  %5d\n", r.level,
                  GoalName(first.target), first.limitation == Limitation::Time ? "time" : "moves",
                  BotPolicyName(r.policy), r.plays.size(), r.wins(), 100.0 * r.wins() / double(r.plays.size()),
                  starText.c_str(), left.c_str(), Mean(r.plays, [](const BotPlay& p) { return p.score; }),
                  Mean(r.plays, [](const BotPlay& p) { return double(p.frames); }), r.failures(BotFailure::Freeze),
                  r.failures(BotFailure::Crash), OtherFailures(r));
  }
  return out;
}

nlohmann::json BotReportJson(const std::vector<BotLevelReport>& reports) {
  nlohmann::json levels = nlohmann::json::array();
  for (const BotLevelReport& r : reports) {
    if (r.plays.empty()) continue;
    const BotPlay& first = r.plays.front();
    const std::array<int, 4> stars = Stars(r);
    nlohmann::json failures = nlohmann::json::array();
    for (const BotPlay& p : r.plays)
      if (p.failure != BotFailure::None)
        failures.push_back(
            {{"seed", p.seed}, {"kind", BotFailureName(p.failure)}, {"why", p.why}, {"replay", p.script}});
    // `frames` counts the real games and `simulated` adds the lookahead's copies. Two plays of
    // 5000 frames with 20000 trial frames each give meanFrames 5000 and meanTrialFrames 20000,
    // while framesPerSecond divides all 50000 by the wall time.
    double frames = 0, simulated = 0, seconds = 0;
    nlohmann::json logErrors = nlohmann::json::array();
    for (const BotPlay& p : r.plays) {
      for (const std::string& line : p.logErrors) logErrors.push_back({{"seed", p.seed}, {"line", line}});
      frames += double(p.frames);
      simulated += double(p.frames + p.trialFrames);
      seconds += p.seconds;
    }
    nlohmann::json level = {
        {"level", r.level},
        {"goal", GoalName(first.target)},
        {"limit", first.limitation == Limitation::Time ? "seconds" : "moves"},
        {"policy", BotPolicyName(r.policy)},
        {"plays", r.plays.size()},
        {"wins", r.wins()},
        {"winRate", double(r.wins()) / double(r.plays.size())},
        {"stars", stars},
        {"meanLeftAtWin", Mean(
                              r.plays, [](const BotPlay& p) { return p.leftAtWin; }, true)},
        {"meanScore", Mean(r.plays, [](const BotPlay& p) { return p.score; })},
        {"meanSwaps", Mean(r.plays, [](const BotPlay& p) { return p.swaps; })},
        {"meanFrames", frames / double(r.plays.size())},
        {"meanWallSeconds", seconds / double(r.plays.size())},
        {"meanTrialFrames", (simulated - frames) / double(r.plays.size())},
        {"framesPerSecond", seconds > 0 ? simulated / seconds : 0},
        {"freezes", r.failures(BotFailure::Freeze)},
        {"crashes", r.failures(BotFailure::Crash)},
        {"stuck", r.failures(BotFailure::Stuck)},
        {"diverged", r.failures(BotFailure::Diverged)},
        {"logErrors", logErrors},
        {"failures", failures},
    };
    // The key is left out for shipped levels, so its presence tells that the level came from a
    // file.
    if (!r.levelFile.empty()) level["levelFile"] = r.levelFile;
    levels.push_back(std::move(level));
  }
  return {{"levels", levels}};
}
