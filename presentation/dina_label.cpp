// The word table of the live labels, and the refresh of a label on enable and on real time.
#include "presentation/dina_label.hpp"

#include <algorithm>
#include <cmath>

#include "board/field_assistant.hpp"
#include "board/jelly.hpp"
#include "board/block.hpp"
#include "board/level_profile.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "presentation/composite_format.hpp"
#include "presentation/profile_link.hpp"
#include "session/session_assistant.hpp"

namespace {
// Kept in the current world's statics, so the table and its flag belong together and a new world
// fills its own.
struct LabelStatics {
  std::vector<std::pair<std::string, DinaLabel::Word>> words;
  bool initialized = false;
};
LabelStatics& Statics() { return World::current().statics<LabelStatics>(); }

// Reads a value from the running session, or gives empty text when there is none, so a label can
// refresh outside a game.
template <class F>
std::string FromSession(F read) {
  SessionAssistant* s = SessionAssistant::main();
  return s != nullptr ? read(*s) : std::string();
}
template <class F>
std::string FromLevel(F read) {
  const auto& level = LevelProfile::main();
  return level ? read(*level) : std::string();
}
std::string Int(long long v) { return std::to_string(v); }
}  // namespace

std::vector<std::pair<std::string, DinaLabel::Word>>& DinaLabel::words() { return Statics().words; }
bool& DinaLabel::initialized() { return Statics().initialized; }

void DinaLabel::Initialize() {
  // Clearing first keeps a second call from doubling the words, but it also discards whatever
  // SetWord put in.
  auto& w = words();
  w.clear();
  // Adds without looking for duplicates. Keys must differ, since lookups stop at the first match.
  auto add = [&w](const char* key, Word word) { w.emplace_back(key, std::move(word)); };
  add("CurrentLevel", [] { return FromLevel([](const LevelProfile& l) { return Int(l.level); }); });
  add("CurrentScore", [] { return FromSession([](const SessionAssistant& s) { return Int(s.score); }); });
  add("FirstStarScore", [] { return FromLevel([](const LevelProfile& l) { return Int(l.firstStarScore); }); });
  add("SecondStarScore", [] { return FromLevel([](const LevelProfile& l) { return Int(l.secondStarScore); }); });
  add("ThirdStarScore", [] { return FromLevel([](const LevelProfile& l) { return Int(l.thirdStarScore); }); });
  add("BestScore", [] {
    const auto& link = ProfileLink::main();
    return link.GetScore ? FromLevel([&link](const LevelProfile& l) { return Int(link.GetScore(l.level)); })
                         : std::string();
  });
  // Blocks alone: weed and branches share their base but are no part of a block goal.
  add("BlockCount", [] { return Int((long long)World::current().FindObjectsOfType<Block>().size()); });
  add("BlockCountTotal", [] { return FromSession([](const SessionAssistant& s) { return Int(s.blockCountTotal); }); });
  add("JellyCount", [] { return Int((long long)World::current().FindObjectsOfType<Jelly>().size()); });
  add("JellyCountTotal", [] { return FromSession([](const SessionAssistant& s) { return Int(s.jellyCountTotal); }); });
  // The session's count changes its source for the total: "SugarCountTotal" reads the field of the
  // same name from the level.
  add("SugarCount",
      [] { return FromSession([](const SessionAssistant& s) { return Int(s.targetSugarDropsCount); }); });
  add("SugarCountTotal", [] { return FromLevel([](const LevelProfile& l) { return Int(l.targetSugarDropsCount); }); });
  add("CurrentMoves", [] { return FromSession([](const SessionAssistant& s) { return Int(s.movesCount); }); });
  add("CurrentTime",
      [] { return FromSession([](const SessionAssistant& s) { return Utils::ToTimerFormat(s.timeLeft); }); });
  add("WaitingStatus", [] { return Utils::waitingStatus(); });
  add("TargetModeName", [] { return FromSession([](const SessionAssistant& s) { return s.GetTargetModeName(); }); });
  // The booster buttons and the shop put their own words in when they are built.
  add("BoosterSelectedName", [] { return std::string(); });
  add("BoosterSelectedPackDescription", [] { return std::string(); });
  add("LivesCount", [] {
    const auto& link = ProfileLink::main();
    return link.GetItem ? Int(link.GetItem("live")) : std::string();
  });
  // Joins the counts in colour order with commas and shows negative ones as 0: 3, -1, 5 becomes
  // "3,0,5".
  add("ColorCollections", [] {
    return FromSession([](const SessionAssistant& s) {
      std::string out;
      for (size_t i = 0; i < s.countOfEachTargetCount.size(); ++i) {
        if (i > 0) out += ',';
        out += Int(std::max(s.countOfEachTargetCount[i], 0));
      }
      return out;
    });
  });
  add("NextLiveTimer", [] {
    const auto& link = ProfileLink::main();
    return link.secondsToNextLive ? Utils::LiveTimerFormat(link.secondsToNextLive()) : std::string();
  });
  initialized() = true;
}

// The game's words must go in first. Otherwise a later Initialize would clear the word set here.
void DinaLabel::SetWord(const std::string& key, Word word) {
  if (!initialized()) Initialize();
  for (auto& entry : words())
    if (entry.first == key) {
      // Replaced in place, so the word keeps its position in the table.
      entry.second = std::move(word);
      return;
    }
  words().emplace_back(key, std::move(word));
}

// Runs the word's function at the moment of the call; nothing is cached. A word must not call
// SetWord itself, as growing the table would move the function that is still running.
std::string DinaLabel::WordText(const std::string& key) {
  if (!initialized()) Initialize();
  for (const auto& entry : words())
    if (entry.first == key) return entry.second ? entry.second() : std::string();
  return {};
}

void DinaLabel::Awake() {
  if (!initialized()) Initialize();
  label = sceneObject()->GetBehaviour<UIText>();
}

// Values are passed in the order of `keys`, all as text. Alignment such as "{0,5}" therefore
// works, while a number pattern after ":" has no effect. With fewer keys than the format names,
// the label shows `text` as authored.
void DinaLabel::UpdateLabel() {
  std::vector<Utils::FormatArg> args;
  args.reserve(keys.size());
  for (const std::string& key : keys) args.emplace_back(WordText(key));
  if (label) label->text = Utils::Format(text, args);
}

void DinaLabel::OnEnable() { UpdateLabel(); }

void DinaLabel::Update() {
  if (updateDelay <= 0) return;
  double now = Time::unscaledTime();
  // With a delay of 0.5 and a last refresh at 10.0, the next one comes in the first frame at 10.5
  // or later.
  if (now < lastTime + updateDelay) return;
  // Taking the present time instead of adding the delay means a long stall is followed by one
  // refresh, not a burst of them.
  lastTime = now;
  UpdateLabel();
}

namespace Utils {

std::string ToTimerFormat(float seconds) {
  // Rounding up before the split lets the carry reach the minutes: 59.2 becomes 60 and shows
  // "01:00", never "00:60".
  double t = std::ceil(double(seconds));
  double m = std::floor(t / 60);
  double s = std::floor(t - 60 * m);
  std::string minutes = std::to_string((long long)m);
  std::string secs = std::to_string((long long)s);
  if (minutes.size() < 2) minutes.insert(minutes.begin(), '0');
  if (secs.size() < 2) secs.insert(secs.begin(), '0');
  return minutes + ":" + secs;
}

std::string LiveTimerFormat(double secondsLeft) {
  // Written as a negated comparison so that NaN also ends here, before the conversion to a whole
  // number.
  if (!(secondsLeft > 0)) return "00:00";
  // Rounds down, unlike ToTimerFormat: 59.9 shows "00:59". The minutes wrap at the hour, so 3725
  // seconds shows "02:05".
  long long whole = (long long)std::floor(secondsLeft);
  // The arguments stay numbers here, which is what lets the "00" pattern pad them.
  return Format("{0:00}:{1:00}", {FormatArg((whole / 60) % 60), FormatArg(whole % 60)});
}

}  // namespace Utils
