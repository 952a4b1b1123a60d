// The boosters in real play, headless through the game loop with scripted taps and swipes: each in-level
// booster does its work on a small board and costs exactly one item, an empty one opens the shop, and
// the start-of-level boosters are switched on at the level-start popup and hand out their portions.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/headless_driver.hpp"
#include "board/block_interface.hpp"
#include "board/field_assistant.hpp"
#include "board/jelly.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "boosters/booster_button.hpp"
#include "boosters/booster_shake.hpp"
#include "boosters/su_booster.hpp"
#include "boosters/su_booster_button.hpp"
#include "pieces/chip.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "presentation/c_panel.hpp"
#include "presentation/dina_label.hpp"
#include "progress/profile_assistant.hpp"
#include "services/service_settings.hpp"
#include "session/animation_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {

constexpr long kLong = 60 * 120;

// Colour codes (rows top first, '1' to '5') without a ready line and without generators, so that nothing
// new falls in; 'S' is a stone, 'B' a block of one layer (with no chip). `under` marks cells with one layer
// of jelly under them ('J') or a branch over their chip ('R').
std::shared_ptr<LevelProfile> Board(const std::vector<std::string>& rows, Limitation limit = Limitation::Moves,
                                    const std::vector<std::string>& under = {}) {
  auto p = std::make_shared<LevelProfile>();
  p->height = int(rows.size());
  p->width = int(rows[0].size());
  p->chipCount = 5;
  p->limitation = limit;
  p->moveCount = 20;
  p->duration = 40;
  p->target = FieldTarget::Jelly;
  p->firstStarScore = 100000;
  p->secondStarScore = 200000;
  p->thirdStarScore = 300000;
  for (int r = 0; r < p->height; ++r)
    for (int x = 0; x < p->width; ++x) {
      const char c = rows[size_t(r)][size_t(x)];
      p->SetGenerator(x, r, false);
      p->SetChip(x, r, c == 'S' ? 9 : c == 'B' ? 1 : c - '0');
      const char u = under.empty() ? '.' : under[size_t(r)][size_t(x)];
      if (c == 'B') p->SetBlock(x, r, 1);
      if (u == 'R') p->SetBlock(x, r, 5);
      // The goal needs jelly beyond what a test crushes, or the level would be won at once.
      p->SetJelly(x, r, u == 'J' || (x == 0 && r == 0) ? 1 : 0);
    }
  return p;
}

// One move on offer (the 2 at the top into the row of 1s), so that the field is not shuffled by itself.
const std::vector<std::string> kPlain = {
    "11234", "23145", "34512", "45123", "51234",
};

// kPlain with cell (x, y), y from the bottom, changed to `c`.
std::vector<std::string> With(int x, int y, char c) {
  std::vector<std::string> rows = kPlain;
  rows[rows.size() - 1 - size_t(y)][size_t(x)] = c;
  return rows;
}

DriverOptions Options(std::shared_ptr<LevelProfile> profile) {
  DriverOptions o;
  o.profile = std::move(profile);
  o.seed = 11;
  return o;
}

UserProfile& Profile() { return *ProfileAssistant::main()->local_profile; }

Chip* ChipAt(int x, int y) {
  Slot* slot = Slot::GetSlot(x, y);
  return slot ? slot->GetChip() : nullptr;
}

std::map<std::string, int> PiecesOnField() {
  std::map<std::string, int> n;
  for (Slot* s : Slot::all().Slots())
    if (Chip* c = s->GetChip()) n[c->chipType] += 1;
  return n;
}

bool Settled(HeadlessDriver& driver, const std::string& page) {
  return driver.RunUntil([&] { return driver.page() == page && CPanel::uiAnimation() == 0; }, kLong);
}

// A tap on field cell (x, y).
void Tap(HeadlessDriver& driver, int x, int y) {
  const Vec2 at = driver.CellOnScreen(x, y);
  driver.Press(at);
  driver.Step(1);
  driver.Release(at);
  driver.Step(1);
}

class InLevelBoosters : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& rows, const std::string& item, int count) {
    driver = std::make_unique<HeadlessDriver>(Options(Board(rows)));
    Start(count, item);
  }
  void Start(int count, const std::string& item = "spoon") {
    ASSERT_TRUE(driver->ok()) << driver->error();
    ASSERT_TRUE(driver->RunUntilCalm(kLong));
    driver->Step(60);  // the camera's slide into play ends: cells stay where taps look for them
    Profile().SetItem(item, count);
    BoosterButton::RefreshAll();
  }
  // Opens the booster's page from its button on the level display.
  void Open(const std::string& item, const std::string& page) {
    ASSERT_TRUE(driver->Click("Booster_" + item));
    ASSERT_TRUE(Settled(*driver, page));
    driver->Step(12);  // the booster looks for a tap once the field has been calm for a moment
  }
  std::unique_ptr<HeadlessDriver> driver;
};

TEST_F(InLevelBoosters, TheSpoonCrushesTheTappedChipForOneSpoon) {
  Start(kPlain, "spoon", 3);
  Open("spoon", "BoosterSpoon");
  Ref<Chip> target = ChipAt(2, 2);
  const int events = SessionAssistant::main()->eventCount;
  Tap(*driver, 2, 2);
  driver->Step(30);
  EXPECT_TRUE(target) << "the spoon has not reached the chip yet";
  EXPECT_EQ(Profile().GetItem("spoon"), 3);
  ASSERT_TRUE(Settled(*driver, "Field"));
  EXPECT_EQ(Profile().GetItem("spoon"), 2);
  EXPECT_GT(SessionAssistant::main()->eventCount, events);
  ASSERT_TRUE(driver->RunUntilCalm(kLong));
  EXPECT_FALSE(target);
  EXPECT_EQ(ChipAt(2, 4), nullptr) << "the column fell by one and nothing came in";
}

TEST_F(InLevelBoosters, TheSpoonOnAnEmptyBlockedSlotHitsBlockAndJellyAndCostsOne) {
  driver = std::make_unique<HeadlessDriver>(
      Options(Board(With(2, 2, 'B'), Limitation::Moves, {".....", ".....", "..J..", ".....", "....."})));
  Start(1);
  ASSERT_NE(FieldAssistant::main()->GetBlock(2, 2), nullptr);
  ASSERT_EQ(ChipAt(2, 2), nullptr);
  Ref<Jelly> jelly = FieldAssistant::main()->GetJelly(2, 2);
  ASSERT_TRUE(jelly);
  Open("spoon", "BoosterSpoon");
  Tap(*driver, 2, 2);
  ASSERT_TRUE(Settled(*driver, "Field"));
  driver->Step(60);
  EXPECT_EQ(FieldAssistant::main()->GetBlock(2, 2), nullptr) << "the block lost its one layer";
  EXPECT_FALSE(jelly);
  EXPECT_EQ(Profile().GetItem("spoon"), 0);

  // The last spoon is gone: the button now opens the shop with the spoon selected.
  ASSERT_TRUE(driver->RunUntilCalm(kLong));
  ASSERT_TRUE(driver->Click("Booster_spoon"));
  ASSERT_TRUE(Settled(*driver, "Store"));
  EXPECT_EQ(BoosterButton::boosterSelectedId(), "spoon");
  EXPECT_EQ(DinaLabel::WordText("BoosterSelectedName"), "Spoon");
}

TEST_F(InLevelBoosters, TheSpoonCrushesJellyUnderAChip) {
  driver = std::make_unique<HeadlessDriver>(
      Options(Board(kPlain, Limitation::Moves, {".....", ".....", "..J..", ".....", "....."})));
  Start(2);
  Ref<Jelly> jelly = FieldAssistant::main()->GetJelly(2, 2);
  ASSERT_TRUE(jelly);
  Open("spoon", "BoosterSpoon");
  Tap(*driver, 2, 2);
  ASSERT_TRUE(Settled(*driver, "Field"));
  driver->Step(60);
  EXPECT_FALSE(jelly) << "its one layer is gone";
  EXPECT_EQ(Profile().GetItem("spoon"), 1);
}

TEST_F(InLevelBoosters, TheSpoonLeavesSugarAloneAndLeavingItsPageCostsNothing) {
  Start(kPlain, "spoon", 2);
  FieldAssistant* field = FieldAssistant::main();
  Ref<Chip> old = ChipAt(1, 1);
  Ref<Chip> sugar = field->GetSugarChip(1, 1, old->sceneObject()->position());
  old->sceneObject()->Destroy();
  ASSERT_TRUE(driver->RunUntilCalm(kLong));
  ASSERT_EQ(sugar->chipType, "SugarChip");
  Open("spoon", "BoosterSpoon");
  Tap(*driver, 1, 1);
  driver->Step(120);
  EXPECT_TRUE(sugar);
  EXPECT_EQ(driver->page(), "BoosterSpoon") << "the spoon still waits for a slot it may crush";
  ASSERT_TRUE(driver->Click("CloseButton"));
  ASSERT_TRUE(Settled(*driver, "Field"));
  EXPECT_EQ(Profile().GetItem("spoon"), 2);
  // The field takes swaps again.
  driver->Swap(3, 3, Side::Right);
  EXPECT_TRUE(driver->RunUntil([] { return AnimationAssistant::main()->swaping; }, 20));
}

TEST_F(InLevelBoosters, TheMagicFingerTurnsAStoneIntoABombForOneFinger) {
  Start(With(2, 2, 'S'), "finger", 2);
  Open("finger", "BoosterFinger");
  Tap(*driver, 0, 0);  // a bomb chosen on the first tap is not asked for again
  ASSERT_TRUE(Settled(*driver, "Field"));
  ASSERT_TRUE(driver->RunUntilCalm(kLong));
  EXPECT_EQ(Profile().GetItem("finger"), 1);
  Chip* bomb = ChipAt(0, 0);
  ASSERT_NE(bomb, nullptr);
  EXPECT_NE(bomb->powerId, 0) << bomb->chipType;

  Open("finger", "BoosterFinger");
  Tap(*driver, 2, 2);
  ASSERT_TRUE(Settled(*driver, "Field"));
  ASSERT_TRUE(driver->RunUntilCalm(kLong));
  Chip* turned = ChipAt(2, 2);
  ASSERT_NE(turned, nullptr);
  EXPECT_NE(turned->powerId, 0) << "the stone became a bomb";
  EXPECT_GE(turned->id, 0) << "of a colour";
  EXPECT_EQ(Profile().GetItem("finger"), 0);
}

TEST_F(InLevelBoosters, TheMagicFingerIgnoresBombs) {
  Start(kPlain, "finger", 2);
  Ref<Chip> bomb = FieldAssistant::main()->AddPowerup(2, 2, "SimpleBomb");
  ASSERT_TRUE(driver->RunUntilCalm(kLong));
  Open("finger", "BoosterFinger");
  Tap(*driver, 2, 2);
  driver->Step(200);
  EXPECT_EQ(driver->page(), "BoosterFinger");
  EXPECT_EQ(Profile().GetItem("finger"), 2);
  EXPECT_TRUE(bomb);
}

TEST_F(InLevelBoosters, TheHandSwapsWithoutAMatchAndWithoutAMove) {
  Start(kPlain, "hand", 1);
  const int moves = SessionAssistant::main()->movesCount;
  Ref<Chip> a = ChipAt(1, 1);
  Ref<Chip> b = ChipAt(2, 1);
  ASSERT_NE(a->id, b->id);
  Open("hand", "BoosterHand");
  driver->Swap(1, 1, Side::Right);
  ASSERT_TRUE(Settled(*driver, "Field"));
  ASSERT_TRUE(driver->RunUntilCalm(kLong));
  ASSERT_TRUE(a);
  ASSERT_TRUE(b);
  EXPECT_EQ(ChipAt(2, 1), a.get()) << "kept without a match";
  EXPECT_EQ(ChipAt(1, 1), b.get());
  EXPECT_EQ(SessionAssistant::main()->movesCount, moves);
  EXPECT_EQ(Profile().GetItem("hand"), 0);
  // The swap action is the plain one again: a swap without a match plays back and costs nothing.
  driver->Swap(3, 3, Side::Right);
  ASSERT_TRUE(driver->RunUntilCalm(kLong));
  EXPECT_EQ(SessionAssistant::main()->movesCount, moves);
}

TEST_F(InLevelBoosters, AChipUnderABranchCostsNoHandAndTheHandWaitsForAnotherPair) {
  driver = std::make_unique<HeadlessDriver>(
      Options(Board(kPlain, Limitation::Moves, {".....", ".....", ".....", ".R...", "....."})));
  Start(1, "hand");
  ASSERT_NE(FieldAssistant::main()->GetBlock(1, 1), nullptr);
  Ref<Chip> held = ChipAt(1, 1);
  Open("hand", "BoosterHand");
  driver->Swap(1, 1, Side::Right);
  driver->Step(90);
  EXPECT_EQ(driver->page(), "BoosterHand");
  EXPECT_EQ(ChipAt(1, 1), held.get());
  EXPECT_EQ(Profile().GetItem("hand"), 1);
  Ref<Chip> a = ChipAt(3, 1);
  driver->Swap(3, 1, Side::Right);
  ASSERT_TRUE(Settled(*driver, "Field"));
  ASSERT_TRUE(driver->RunUntilCalm(kLong));
  EXPECT_EQ(ChipAt(4, 1), a.get());
  EXPECT_EQ(Profile().GetItem("hand"), 0);
}

TEST_F(InLevelBoosters, TheHandIgnoresASwipeOffTheField) {
  Start(kPlain, "hand", 1);
  Open("hand", "BoosterHand");
  Ref<Chip> edge = ChipAt(4, 2);
  driver->Swap(4, 2, Side::Right);
  driver->Step(90);
  EXPECT_EQ(driver->page(), "BoosterHand");
  EXPECT_EQ(ChipAt(4, 2), edge.get());
  EXPECT_EQ(Profile().GetItem("hand"), 1);
}

TEST_F(InLevelBoosters, ASecondShakeDuringAShakeIsIgnoredAndOneShakerIsSpent) {
  Start(kPlain, "shaker", 2);
  std::vector<Chip*> before;
  for (Slot* s : Slot::all().Slots()) before.push_back(s->GetChip());
  ASSERT_TRUE(driver->Click("Booster_shaker"));
  driver->Step(12);
  ASSERT_TRUE(BoosterShake::busy());
  ASSERT_FALSE(SessionAssistant::main()->isPlaying) << "the shuffle runs";
  // The field is not calm now, so the button refuses; a message sent anyway starts no second shake.
  ASSERT_TRUE(driver->Click("Booster_shaker"));
  SceneObject::Find("Booster_shaker")->SendMessage("BoosterActivate");
  ASSERT_TRUE(driver->RunUntilCalm(kLong));
  EXPECT_FALSE(BoosterShake::busy());
  EXPECT_EQ(Profile().GetItem("shaker"), 1);
  std::vector<Chip*> after;
  for (Slot* s : Slot::all().Slots()) after.push_back(s->GetChip());
  EXPECT_NE(before, after) << "the chips changed places";
  EXPECT_TRUE(SessionAssistant::main()->FindSolutions().empty());
}

TEST_F(InLevelBoosters, AnEmptyBoosterOpensTheShopWithItSelected) {
  Start(kPlain, "finger", 0);
  ASSERT_TRUE(driver->Click("Booster_finger"));
  ASSERT_TRUE(Settled(*driver, "Store"));
  EXPECT_EQ(BoosterButton::boosterSelectedId(), "finger");
  EXPECT_EQ(DinaLabel::WordText("BoosterSelectedName"), "Magic finger");
  SceneObject* icon = SceneObject::Find("SelectedBoosterIcon");
  ASSERT_NE(icon, nullptr) << "the shop shows the booster it was opened for";
  EXPECT_TRUE(icon->activeInHierarchy());
  EXPECT_EQ(icon->GetBehaviour<UIImage>()->sprite, "booster_finger.svg");

  // Fingers bought in the shop show on the button once the shop closes.
  const UIText* badge =
      SceneObject::Find("Booster_finger")->FindChild("Count")->FindChild("Text")->GetBehaviour<UIText>();
  EXPECT_EQ(badge->text, "+");
  Profile().SetItem("finger", 3);
  ASSERT_TRUE(driver->Click("CloseButton"));
  ASSERT_TRUE(Settled(*driver, "Field"));
  EXPECT_EQ(badge->text, "3");
}

// --- start-of-level boosters ---

int Bombs(const char* kind) { return PiecesOnField()[kind]; }

// Plays the level until calm, leaves it for the level list and opens its start popup.
void OpenTheStartPopup(HeadlessDriver& driver) {
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  ASSERT_TRUE(driver.Click("PauseButton"));
  ASSERT_TRUE(Settled(driver, "Pause"));
  ASSERT_TRUE(driver.Click("HomeButton"));
  ASSERT_TRUE(Settled(driver, "LevelList"));
  driver.Step(5);  // the map lays out its locations
  ASSERT_TRUE(driver.Click("Level1"));
  ASSERT_TRUE(Settled(driver, "LevelSelectedPopup"));
}

TEST(StartOfLevelBoosters, AreSwitchedOnAndOffAtThePopupOrOpenTheShopWhenNoneIsLeft) {
  HeadlessDriver driver(Options(Board(kPlain)));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ServiceSettings::SetInterstitialsOn(false);
  Profile().SetItem("bombs", 1);
  Profile().SetItem("ladybird", 2);
  OpenTheStartPopup(driver);
  auto tap = [&driver](const std::string& name) {
    ASSERT_TRUE(driver.Click(name));
    driver.Step(2);
  };
  tap("StartBooster_bombs");
  tap("StartBooster_ladybird");
  EXPECT_EQ(SUBoosterButton::bag(), (std::vector<std::string>{"bombs", "ladybird"}));
  tap("StartBooster_bombs");
  EXPECT_EQ(SUBoosterButton::bag(), (std::vector<std::string>{"ladybird"})) << "a second click switches it off";
  EXPECT_FALSE(SceneObject::Find("StartBooster_bombs")->FindChild("Selected")->activeSelf());
  tap("StartBooster_bombs");
  EXPECT_TRUE(SceneObject::Find("StartBooster_bombs")->FindChild("Selected")->activeSelf());

  ASSERT_TRUE(driver.Click("PlayButton"));
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  EXPECT_TRUE(SUBoosterButton::bag().empty()) << "the controllers took their items out";
  EXPECT_EQ(Profile().GetItem("bombs"), 0);
  EXPECT_EQ(Profile().GetItem("ladybird"), 1);
  EXPECT_EQ(Bombs("SimpleBomb"), 1);
  EXPECT_EQ(Bombs("CrossBomb"), 1);

  // With no bombs left, the toggle opens the shop instead.
  OpenTheStartPopup(driver);
  tap("StartBooster_bombs");
  ASSERT_TRUE(Settled(driver, "Store"));
  EXPECT_EQ(BoosterButton::boosterSelectedId(), "bombs");
  EXPECT_TRUE(SUBoosterButton::bag().empty());
}

struct Portions {
  const char* name;
  Limitation limit;
  // Uses up the limit until `left` of 20 moves (or the same share of 40 seconds) are left.
  void (*useUpTo)(SessionAssistant& session, int left);
};

class StartBombs : public ::testing::TestWithParam<Portions> {};

TEST_P(StartBombs, ComeInPairsAtTheStartAndAsEachQuarterOfTheLimitIsUsed) {
  const Portions& p = GetParam();
  HeadlessDriver driver(Options(Board(kPlain, p.limit)));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ServiceSettings::SetInterstitialsOn(false);
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  Profile().SetItem("bombs", 3);
  SessionAssistant::main()->RestartLevel();
  ASSERT_TRUE(Settled(driver, "LevelSelectedPopup"));
  ASSERT_TRUE(driver.Click("StartBooster_bombs"));
  driver.Step(2);
  ASSERT_EQ(SUBoosterButton::bag(), std::vector<std::string>{"bombs"});
  ASSERT_TRUE(driver.Click("PlayButton"));
  ASSERT_TRUE(driver.RunUntil([] { return World::current().FindObjectsOfType<SUBoosterBombs>().size() == 1; }, kLong));
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  EXPECT_EQ(Profile().GetItem("bombs"), 2);
  EXPECT_TRUE(SUBoosterButton::bag().empty());
  SessionAssistant& session = *SessionAssistant::main();
  // Before each threshold the count stays; past it the next pair comes.
  for (auto [left, pairs] : {std::pair{15, 1}, {14, 2}, {10, 2}, {9, 3}, {5, 3}, {4, 4}, {0, 4}}) {
    if (left == 0) break;  // the limit's end would close the level
    p.useUpTo(session, left);
    driver.Step(60);
    ASSERT_TRUE(driver.RunUntilCalm(kLong));
    EXPECT_EQ(Bombs("SimpleBomb"), pairs) << left << " left";
    EXPECT_EQ(Bombs("CrossBomb"), pairs) << left << " left";
  }
  driver.Step(10);
  EXPECT_TRUE(World::current().FindObjectsOfType<SUBoosterBombs>().empty()) << "gone after its last pair";
}

INSTANTIATE_TEST_SUITE_P(
    Limits, StartBombs,
    ::testing::Values(Portions{"Moves", Limitation::Moves, [](SessionAssistant& s, int left) { s.movesCount = left; }},
                      Portions{"Time", Limitation::Time,
                               // The clock runs on; a hair under the share keeps the threshold exact.
                               [](SessionAssistant& s, int left) { s.timeLeft = 2.0f * float(left) + 1.9f; }}),
    [](const ::testing::TestParamInfo<Portions>& info) { return std::string(info.param.name); });

}  // namespace
