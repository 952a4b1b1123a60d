// Live labels: every word against a fixture level and session, composite formats and the timer texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/block.hpp"
#include "board/field_assistant.hpp"
#include "board/jelly.hpp"
#include "board/level_profile.hpp"
#include "board/weed.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "presentation/composite_format.hpp"
#include "presentation/dina_label.hpp"
#include "presentation/profile_link.hpp"
#include "session/session_assistant.hpp"

namespace {

// Checks labels that fill a format text with named words read from the level, the session and the
// profile, and also calls the format and timer functions directly. The Labels fixture sets up a
// level and a session with known numbers, MakeLabel activates a label over them, and Shown returns
// the text that reached the screen element. Sources must be set before MakeLabel, since a label
// without an update delay reads them only when it is enabled.
constexpr double kFrame = 1.0 / 60;

class Labels : public ::testing::Test {
 protected:
  void SetUp() override {
    auto level = std::make_shared<LevelProfile>();
    level->level = 12;
    level->firstStarScore = 1500;
    level->secondStarScore = 3000;
    level->thirdStarScore = 4500;
    level->targetSugarDropsCount = 4;
    level->target = FieldTarget::Jelly;
    LevelProfile::main() = level;
    session = SceneObject::Create("Session")->AddBehaviour<SessionAssistant>();
    session->score = 2750;
    session->blockCountTotal = 8;
    session->jellyCountTotal = 10;
    session->targetSugarDropsCount = 3;
    session->movesCount = 21;
    session->timeLeft = 9.01f;
    // The negative entry must be shown as 0: the expected text is "2,0,0,0,0,7".
    session->countOfEachTargetCount = {2, -1, 0, 0, 0, 7};
    // Three jellies against a stored total of 10, and below five blocks against 8, so a label that
    // mixes up the live count and the total is caught.
    for (int i = 0; i < 3; ++i) SceneObject::Create("Jelly")->AddBehaviour<Jelly>();
    for (int i = 0; i < 5; ++i) SceneObject::Create("Block")->AddBehaviour<Block>();
    SceneObject::Create("Weed")->AddBehaviour<Weed>();  // weed is no block
    Utils::waitingStatus() = "Building walls";
  }
  // The object is kept inactive until format, keys and delay are set, because enabling triggers
  // the first refresh, which uses them.
  DinaLabel* MakeLabel(const std::string& format, std::vector<std::string> keys, float delay = 0) {
    SceneObject* o = SceneObject::Create("Label");
    o->SetActive(false);
    o->AddBehaviour<UIText>();
    DinaLabel* label = o->AddBehaviour<DinaLabel>();
    label->text = format;
    label->keys = std::move(keys);
    label->updateDelay = delay;
    o->SetActive(true);
    return label;
  }
  // The label's own text member is the format; the filled-in result is in the UIText it points to.
  static std::string Shown(DinaLabel* l) { return l->label->text; }

  World world;
  SessionAssistant* session = nullptr;
};

TEST_F(Labels, EveryWordReadsTheGame) {
  // Answers 3900 for level 12 alone, so the expected text also proves that the current level was
  // passed on.
  ProfileLink::main().GetScore = [](int level) { return level == 12 ? 3900 : 0; };
  ProfileLink::main().GetItem = [](const std::string& key) { return key == "live" ? 4 : 0; };
  // The live timer drops the fraction, 59.7 giving 59, while CurrentTime rounds 9.01 up to 10.
  ProfileLink::main().secondsToNextLive = [] { return 19 * 60 + 59.7; };
  struct Case {
    const char* key;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"CurrentLevel", "12"},      {"CurrentScore", "2750"},      {"FirstStarScore", "1500"},
      {"SecondStarScore", "3000"}, {"ThirdStarScore", "4500"},     {"BestScore", "3900"},
      {"BlockCount", "5"},         {"BlockCountTotal", "8"},       {"JellyCount", "3"},
      {"JellyCountTotal", "10"},   {"SugarCount", "3"},            {"SugarCountTotal", "4"},
      {"CurrentMoves", "21"},      {"CurrentTime", "00:10"},       {"WaitingStatus", "Building walls"},
      {"TargetModeName", "Jelly Crush"}, {"BoosterSelectedName", ""}, {"BoosterSelectedPackDescription", ""},
      {"LivesCount", "4"},         {"ColorCollections", "2,0,0,0,0,7"}, {"NextLiveTimer", "19:59"},
  };
  DinaLabel::Initialize();
  ASSERT_EQ(DinaLabel::words().size(), 21u);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].key);
    // The index serves both lists, so the cases must stay in registration order; a new word needs
    // its case at the same place.
    EXPECT_EQ(DinaLabel::words()[i].first, cases[i].key);  // registered in this order
    EXPECT_EQ(Shown(MakeLabel("{0}", {cases[i].key})), cases[i].text);
  }
}

TEST_F(Labels, WordsWithoutTheirSourceAreEmptyAndOwnersCanPutTheirsIn) {
  DinaLabel* best = MakeLabel("Best {0}", {"BestScore"});
  EXPECT_EQ(Shown(best), "Best ");  // no profile read yet
  // Replaces the source of a word that is already registered, so the number of words stays 21.
  DinaLabel::SetWord("BoosterSelectedName", [] { return std::string("Spoon"); });
  EXPECT_EQ(Shown(MakeLabel("{0}!", {"BoosterSelectedName"})), "Spoon!");
  EXPECT_EQ(DinaLabel::words().size(), 21u);
  EXPECT_EQ(Shown(MakeLabel("[{0}]", {"NoSuchWord"})), "[]");
}

TEST_F(Labels, CompositeFormats) {
  struct Case {
    const char* format;
    std::vector<std::string> keys;
    const char* text;
  };
  // A doubled brace stands for a literal one, so "{{{0}}}" reads as brace, placeholder, brace. A
  // width pads to that many characters, on the left if positive and on the right if negative. A
  // format that can't be filled is shown unchanged, not partly replaced.
  const std::vector<Case> cases = {
      {"{0}/{1}", {"JellyCount", "JellyCountTotal"}, "3/10"},
      {"Level {0}", {"CurrentLevel"}, "Level 12"},
      {"[{0,5}]", {"CurrentMoves"}, "[   21]"},
      {"[{0,-5}]", {"CurrentMoves"}, "[21   ]"},
      {"{0:00}", {"CurrentLevel"}, "12"},  // a text takes no number format
      {"{{{0}}}", {"CurrentMoves"}, "{21}"},
      {"{1} of {0}", {"JellyCountTotal", "JellyCount"}, "3 of 10"},
      {"{0} {0}", {"CurrentMoves"}, "21 21"},
      {"{1}", {"CurrentMoves"}, "{1}"},  // more placeholders than keys: the authored text stays
      {"{0", {"CurrentMoves"}, "{0"},
      {"a}b", {}, "a}b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Shown(MakeLabel(c.format, c.keys)), c.text);
  }
}

TEST(Format, NumbersTakeDigitPatterns) {
  using Utils::FormatArg;
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* text;
  };
  // D3 counts digits without the sign, so -4 becomes "-004". The value 2.25 is exact in binary, a
  // true tie, and goes to the even digit: "2.2". In "{0,6:00}" the pattern first gives "05", which
  // is then padded to six characters.
  const std::vector<Case> cases = {
      {"{0:00}:{1:00}", {FormatArg(7LL), FormatArg(5LL)}, "07:05"},
      {"{0:00}", {FormatArg(123LL)}, "123"},
      {"{0:D3}", {FormatArg(-4LL)}, "-004"},
      {"{0:0.00}", {FormatArg(3.14159)}, "3.14"},
      {"{0:F1}", {FormatArg(2.25)}, "2.2"},
      {"{0,6:00}", {FormatArg(5LL)}, "    05"},
      {"{0}", {FormatArg(0.5)}, "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Utils::Format(c.format, c.args), c.text);
  }
}

TEST(Timers, ToTimerFormatRoundsUpToWholeSeconds) {
  World world;
  // Rounding comes before the split into minutes, so 59.5 carries over to "01:00". Minutes don't
  // wrap into hours: 6000 / 60 = 100.
  const std::vector<std::pair<float, const char*>> cases = {
      {0, "00:00"}, {4.2f, "00:05"}, {9.01f, "00:10"}, {59.5f, "01:00"},
      {65, "01:05"}, {600, "10:00"}, {6000, "100:00"}, {3599.2f, "60:00"},
  };
  for (auto [seconds, text] : cases) EXPECT_EQ(Utils::ToTimerFormat(seconds), text) << seconds;
}

TEST(Timers, LiveTimerShowsMinutesAndSecondsOfTheSpan) {
  World world;
  // Fractions are cut off and negative spans count as zero. The last case is 3909 seconds, or 65
  // minutes and 9 seconds, of which the full hour is dropped.
  const std::vector<std::pair<double, const char*>> cases = {
      {19 * 60 + 59.7, "19:59"}, {0, "00:00"}, {-30, "00:00"}, {0.4, "00:00"}, {61, "01:01"},
      {3600 + 5 * 60 + 9, "05:09"},  // whole hours are not shown
  };
  for (auto [seconds, text] : cases) EXPECT_EQ(Utils::LiveTimerFormat(seconds), text) << seconds;
}

TEST_F(Labels, RefreshOnEnableAndOnRealTime) {
  DinaLabel* still = MakeLabel("{0}", {"CurrentMoves"});
  DinaLabel* ticking = MakeLabel("{0}", {"CurrentMoves"}, 0.5f);
  // Changed after both labels took their first reading of 21, so only a later refresh can show 20.
  session->movesCount = 20;
  Time::set_timeScale(0);  // a stopped game still refreshes on real time
  // 40 frames are about 0.67 s, enough for one refresh at 0.5 s, near frame 30.
  for (int i = 0; i < 40; ++i) world.Step(kFrame);
  EXPECT_EQ(Shown(still), "21");
  EXPECT_EQ(Shown(ticking), "20");
  session->movesCount = 19;
  // About 25 frames, or 0.42 s, have then passed since that refresh; the ten after them bring it
  // to about 0.58 s and past the delay.
  for (int i = 0; i < 15; ++i) world.Step(kFrame);  // less than the delay since the last refresh
  EXPECT_EQ(Shown(ticking), "20");
  for (int i = 0; i < 10; ++i) world.Step(kFrame);
  EXPECT_EQ(Shown(ticking), "19");
  // Switching the object off and on refreshes the label at once, with no world step between.
  still->sceneObject()->SetActive(false);
  still->sceneObject()->SetActive(true);
  EXPECT_EQ(Shown(still), "19");
}

}  // namespace
