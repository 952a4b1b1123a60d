// The soak run: a parent that deals out plays and keeps what they did, and children that play them.
#include "app/soak.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/bot.hpp"
#include "app/headless_driver.hpp"
#include "app/play_recording.hpp"
#include "board/level_file.hpp"
#include "platform/log.hpp"
#include "platform/system.hpp"
#include "platform/ui/button.hpp"
#include "platform/world.hpp"
#include "platform/write_file.hpp"
#include "session/session_assistant.hpp"

namespace {
using WallClock = std::chrono::steady_clock;

// Exit status of a child that could not start its driver or saw the play freeze. Verdict takes the
// reason from the last report's "why" for this status; any other nonzero status reads as a crash.
constexpr int kFrozen = 3;
// A child that says nothing for a minute of wall time is caught in a frame that never ends.
constexpr int kSilenceMs = 60'000;
constexpr int kScreenWidth = 540;
constexpr int kScreenHeight = 960;

// The child's report to the parent: one JSON object a line, written before the input is given so that
// a crash inside it is still on record.
class Reporter {
 public:
  explicit Reporter(int fd) : fd_(fd) {}
  // A write may take only part of the text, so the loop goes on from the first unsent byte; an
  // error drops the rest of the line. Nothing is buffered in the process, so what was written
  // stays readable in the pipe after the child dies.
  void Send(const nlohmann::json& line) {
    const std::string text = line.dump() + "\n";
    for (size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
      if (n <= 0) return;
      done += size_t(n);
    }
  }

 private:
  int fd_;
};

// A point anywhere on the screen, now and then off it.
nlohmann::json AnyPoint(std::mt19937_64& rng) {
  // Both bounds are inclusive: x runs from -40 to 580 and y from -40 to 1000.
  std::uniform_int_distribution<int> x(-40, kScreenWidth + 40), y(-40, kScreenHeight + 40);
  return {x(rng), y(rng)};
}

// One input a restless player might give: mostly moves and taps, sometimes nonsense.
nlohmann::json AnyInput(std::mt19937_64& rng, const std::vector<SessionAssistant::Move>& moves) {
  static const char* kSides[] = {"Top", "Bottom", "Left", "Right"};
  // One roll decides against rising limits: 35 in 100 a known move, 15 a random swap, 15 a press,
  // 10 a drag, 10 a release and 15 a touch. With no known moves the first share falls through to
  // the random swap, making it 50.
  const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
  if (roll < 35 && !moves.empty()) {
    const auto& m = moves[std::uniform_int_distribution<size_t>(0, moves.size() - 1)(rng)];
    return {{"swap", {m.fromX, m.fromY, m.toX > m.fromX ? "Right" : "Top"}}};
  }
  if (roll < 50) {
    // The cells span the largest size a level may have, not this level's own, so a swap can name a
    // cell outside a smaller board.
    std::uniform_int_distribution<int> cell(0, LevelProfile::maxSize - 1), side(0, 3);
    return {{"swap", {cell(rng), cell(rng), kSides[side(rng)]}}};
  }
  if (roll < 65) return {{"press", AnyPoint(rng)}};
  if (roll < 75) return {{"drag", AnyPoint(rng)}};
  if (roll < 85) return {{"release", AnyPoint(rng)}};
  static const char* kPhases[] = {"down", "move", "up"};
  // Phase and finger are drawn independently, so a finger can move or lift without ever having
  // gone down.
  std::uniform_int_distribution<int> phase(0, 2), finger(0, 2);
  return {{"touch", {{"phase", kPhases[phase(rng)]}, {"finger", finger(rng)}, {"at", AnyPoint(rng)}}}};
}

// A button that can be tapped now, by its object's name: play, pause, restart, quit, next, boosters...
std::string AnyButton(std::mt19937_64& rng) {
  std::vector<std::string> names;
  for (Button* b : World::current().FindObjectsOfType<Button>())
    if (b->usable()) names.push_back(b->sceneObject()->name());
  // SoakPlay takes the empty name as "nothing to click" and rolls again.
  if (names.empty()) return "";
  return names[std::uniform_int_distribution<size_t>(0, names.size() - 1)(rng)];
}

// The child: plays until its frames are spent, the level list and its other levels included.
int SoakPlay(int level, uint64_t seed, long maxFrames, int fd) {
  Log::Capture quiet;  // a thousand plays' advertisement chatter is noise; failures speak for themselves
  Reporter report(fd);
  DriverOptions options;
  options.level = level;
  options.seed = seed;
  HeadlessDriver driver(options);
  if (!driver.ok()) {
    // A failed start shares the freeze status, so Verdict can pass on the driver's own error text.
    report.Send({{"end", driver.frame()}, {"why", driver.error()}});
    return kFrozen;
  }
  std::mt19937_64 rng(seed);
  // With the default limit of 43,200 frames a play lasts between 2,160 and 43,200.
  const long frames = std::uniform_int_distribution<long>(maxFrames / 20, maxFrames)(rng);
  // This recording only hands the steps to the driver and is dropped with the child. The parent
  // builds the one it saves from the reported lines, in Replay.
  PlayRecording recording(level, "", seed);
  FreezeWatch watch;
  while (driver.frame() < frames) {
    if (watch.Frozen(driver)) {
      report.Send({{"end", driver.frame()}, {"why", FreezeWatch::Describe(driver)}});
      return kFrozen;
    }
    const int roll = std::uniform_int_distribution<int>(0, 99)(rng);
    if (roll < 40) {
      driver.Step(std::uniform_int_distribution<long>(1, 90)(rng));
      // Even a stretch without input is reported: it restarts the parent's wait for silence and
      // tells Replay how far the play got.
      report.Send({{"at", driver.frame()}});
      continue;
    }
    nlohmann::json step;
    if (roll < 50) {
      const std::string button = AnyButton(rng);
      if (button.empty()) continue;
      step = {{"click", button}};
    } else {
      SessionAssistant* session = SessionAssistant::main();
      // Moves are searched for only when a session exists and the board is calm; otherwise the
      // empty list leaves AnyInput to its random choices.
      step = AnyInput(
          rng, session != nullptr && driver.Calm() ? session->FindMoves() : std::vector<SessionAssistant::Move>{});
    }
    report.Send({{"frame", driver.frame()}, {"step", step}});
    recording.Give(driver, step);
  }
  // An end without "why" is the mark of a finished play; Verdict does not accept exit status 0
  // without an end line.
  report.Send({{"end", driver.frame()}});
  return 0;
}

struct Child {
  std::vector<nlohmann::json> lines;
  // The raw status from waitpid, to be read through the WIF macros and not as an exit code.
  int status = 0;
  bool silent = false;
};

// Collects the child's lines until the pipe closes or falls silent, then closes fd and reaps the
// child. The end of the pipe shows only once every write end is closed, so the caller must close
// its own copy first.
Child Watch(pid_t pid, int fd) {
  Child child;
  std::string pending;
  char buffer[4096];
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    // The timeout starts afresh on each pass, so it limits the silence between reports and not the
    // length of the play.
    const int ready = ::poll(&p, 1, kSilenceMs);
    if (ready == 0) {
      child.silent = true;
      ::kill(pid, SIGKILL);
      break;
    }
    if (ready < 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, size_t(n));
    // A read can end in the middle of a line, so only text up to a newline is parsed and the tail
    // waits for the next read. Parsing without exceptions turns a malformed line into a discarded
    // value, which Replay skips.
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      child.lines.push_back(nlohmann::json::parse(pending.substr(0, end), nullptr, false));
  }
  ::close(fd);
  ::waitpid(pid, &child.status, 0);
  return child;
}

// What went wrong with a child, in a sentence; empty when nothing did.
std::string Verdict(const Child& child) {
  const nlohmann::json* last = child.lines.empty() ? nullptr : &child.lines.back();
  // Silence is tested before the signal, because Watch kills a silent child and the hang would
  // otherwise be reported as a crash by SIGKILL.
  if (child.silent) return "hang: no frame ended for a minute of wall time";
  if (WIFSIGNALED(child.status)) return "crash: signal " + std::to_string(WTERMSIG(child.status));
  const int code = WIFEXITED(child.status) ? WEXITSTATUS(child.status) : -1;
  if (code == kFrozen && last != nullptr && last->contains("why"))
    return "freeze: " + (*last)["why"].get<std::string>();
  if (code != 0) return "crash: exit status " + std::to_string(code);
  if (last == nullptr || !last->contains("end")) return "crash: the play ended without a word";
  return "";
}

// Rebuilds the play's script from the reports alone, since the child may have died at any point.
// The end frame follows the latest report.
nlohmann::json Replay(int level, uint64_t seed, const Child& child, const std::string& why) {
  PlayRecording recording(level, "", seed);
  long end = 0;
  for (const nlohmann::json& line : child.lines) {
    if (!line.is_object()) continue;
    if (line.contains("step")) {
      recording.Record(line["frame"].get<long>(), line["step"]);
      // A provisional end: the frame of the input plus the frames it takes. A later "at" or "end"
      // line replaces it.
      end = line["frame"].get<long>() + PlayRecording::FramesOf(line["step"]);
    }
    if (line.contains("at")) end = line["at"].get<long>();
    if (line.contains("end")) end = line["end"].get<long>();
  }
  // A crash came somewhere after the last word; the replay runs a little past it.
  if (why.rfind("crash", 0) == 0 || why.rfind("hang", 0) == 0) end += 90;
  return recording.Script(end, why);
}

int ShippedLevelCount() { return int(LoadLevelPack((AssetDir() / "levels").string()).levels.size()); }
}  // namespace

int RunSoak(const SoakOptions& options, std::ostream& out) {
  const int levels = ShippedLevelCount();
  if (levels == 0) {
    std::fprintf(stderr, "match3: there are no levels to soak\n");
    return 1;
  }
  std::mt19937_64 rng(options.seed);
  // The minutes may be fractional, so 0.5 gives 30 seconds. The deadline is checked only between
  // plays, and the last one may run past it.
  const auto deadline = WallClock::now() + std::chrono::duration_cast<WallClock::duration>(
                                               std::chrono::duration<double, std::ratio<60>>(options.minutes));
  const std::string failureDir = !options.failureDir.empty()
                                     ? options.failureDir
                                     : (std::filesystem::temp_directory_path() / "match3-failures").string();
  long plays = 0, inputs = 0, frames = 0;
  int failures = 0;
  while (WallClock::now() < deadline && (options.maxPlays == 0 || plays < options.maxPlays)) {
    const int level = std::uniform_int_distribution<int>(1, levels)(rng);
    const uint64_t seed = rng();
    int fds[2];
    if (::pipe(fds) != 0) {
      std::perror("match3: pipe");
      return 1;
    }
    // The fork copies unwritten stdio buffers, and the child's exit would print them a second
    // time.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
      std::perror("match3: fork");
      return 1;
    }
    if (pid == 0) {
      ::close(fds[0]);
      const int code = SoakPlay(level, seed, options.maxPlayFrames, fds[1]);
      ::close(fds[1]);
      std::exit(code);
    }
    ::close(fds[1]);
    const Child child = Watch(pid, fds[0]);
    ++plays;
    for (const nlohmann::json& line : child.lines) {
      inputs += line.contains("step") ? 1 : 0;
      // Only plays that sent an end line add to the frame total; a crashed or hung one adds none.
      if (line.contains("end")) frames += line["end"].get<long>();
    }
    const std::string why = Verdict(child);
    if (options.progressBar) {
      const long left = std::chrono::duration_cast<std::chrono::seconds>(deadline - WallClock::now()).count();
      // The failure count is raised further down, so this play's own failure is added here.
      std::fprintf(stderr, "\r\033[K%ld plays, %d failed, %ld s left", plays, failures + (why.empty() ? 0 : 1),
                   left > 0 ? left : 0);
    }
    if (why.empty()) continue;
    ++failures;
    std::error_code ec;
    std::filesystem::create_directories(failureDir, ec);
    const std::filesystem::path path = std::filesystem::path(failureDir) / ("soak-level-" + std::to_string(level) +
                                                                            "-seed-" + std::to_string(seed) + ".json");
    std::string error;
    if (!WriteWholeFile(path, PlayRecording::ScriptText(Replay(level, seed, child, why)), error))
      std::fprintf(stderr, "\nmatch3: cannot save the replay %s: %s\n", path.string().c_str(), error.c_str());
    else
      std::fprintf(stderr, "\nmatch3: level %d, seed %llu: %s; replay: %s\n", level,
                   static_cast<unsigned long long>(seed), why.c_str(), path.string().c_str());
  }
  if (options.progressBar) std::fputs("\r\033[K", stderr);
  out << plays << " plays, " << inputs << " inputs, " << frames << " frames of play, " << failures << " failed";
  if (failures > 0) out << " (replays in " << failureDir << ")";
  out << "\n";
  return failures > 0 ? 1 : 0;
}
