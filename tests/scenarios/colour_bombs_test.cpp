// Colour bombs, ladybirds and rainbow hearts in real play, headless through the game loop with scripted swaps.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/headless_driver.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "pieces/ladybird.hpp"
#include "pieces/lightning.hpp"
#include "platform/world.hpp"
#include "session/session_assistant.hpp"
#include "tests/support/fixed_board.hpp"

namespace {

// Plays small fixed boards through the headless driver: each is left to settle, one special chip
// is set off, and the game steps on until the effect is over and the field is calm. Two cases
// begin with a scripted swap, the third sends the heart its mix message directly. Calm alone
// cannot end the second wait, as the field is calm before anything starts, so the predicates also
// ask for a sign that the effect has run.
constexpr long kLong = 60 * 120;

// The same 5 x 5 board for every case: no line stands, and dragging the top row's middle chip down
// lines up the three 1s at the top left.
const std::vector<std::string> kRows = {"11324", "23145", "34512", "45231", "52453"};

DriverOptions Options(std::shared_ptr<LevelProfile> profile) {
  DriverOptions o;
  o.profile = std::move(profile);
  o.seed = 5;
  return o;
}

// Row 0 is the bottom one, so (0, 4) is the top left cell of a five-row board, the first character
// of kRows. Null means no slot there or a slot without a chip.
Chip* ChipAt(int x, int y) {
  Slot* slot = Slot::GetSlot(x, y);
  return slot ? slot->GetChip() : nullptr;
}

// A bomb counts along with the plain chips of its colour, and cells that hold no number are
// skipped.
int CountColour(const nlohmann::json& state, int colour) {
  int n = 0;
  for (const nlohmann::json& row : state["field"]["chips"])
    for (const nlohmann::json& cell : row)
      if (cell.is_number() && cell.get<int>() == colour) ++n;
  return n;
}

const nlohmann::json kIdle = {{"animate", 0}, {"matching", 0}, {"gravity", 0}};

TEST(ColourBombPlay, AColourBombSwappedIntoALineDestroysEveryChipOfItsColour) {
  HeadlessDriver driver(Options(test_support::FixedBoard(kRows, {"3....", ".....", ".....", ".....", "....."})));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  // A Ref rather than a raw pointer, so that it turns false once the bomb is destroyed, which the
  // wait after the swap relies on.
  Ref<Chip> bomb = ChipAt(0, 4);
  ASSERT_TRUE(bomb);
  ASSERT_EQ(bomb->chipType, "ColorBomb");
  const int colour = bomb->id;
  const nlohmann::json before = driver.State();
  // From the top row down, kRows holds 2 + 1 + 1 + 1 + 0 chips of colour 1, and the bomb stands on
  // the first.
  ASSERT_EQ(CountColour(before, colour), 5) << "the bomb and four chips of its colour";
  // Exchanges the 3 at (2, 4) with the 1 below it, so the top row goes from 11324 to 11124 and the
  // bomb is part of the line.
  driver.Swap(2, 4, Side::Bottom);
  // The field is calm for a moment before the line is matched.
  ASSERT_TRUE(driver.RunUntil([&] { return !bomb && driver.Calm(); }, kLong));
  const nlohmann::json after = driver.State();
  EXPECT_EQ(CountColour(after, colour), 0) << after["field"].dump();
  EXPECT_GT(after["score"].get<int>(), before["score"].get<int>());
  EXPECT_EQ(after["busy"], kIdle);
  EXPECT_TRUE(World::current().FindObjectsOfType<Lightning>().empty());
}

TEST(ColourBombPlay, ALadybirdOnAJellyLevelFliesToAJellyCell) {
  HeadlessDriver driver(Options(test_support::FixedBoard(kRows, {"5....", ".....", ".....", ".....", "....."},
                                                         {".....", ".....", ".....", ".....", "...jj"})));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  ASSERT_EQ(ChipAt(0, 4)->chipType, "Ladybird");
  driver.Swap(2, 4, Side::Bottom);
  std::set<std::pair<int, int>> targets;
  bool flew = false;
  ASSERT_TRUE(driver.RunUntil(
      [&] {
        for (Ladybird* bird : World::current().FindObjectsOfType<Ladybird>()) {
          // A ladybird whose chip has no slot is in the air. The flag latches, because no ladybird
          // is left to ask when the wait ends.
          flew |= !bird->chip->parentSlot;
          if (Slot* t = bird->target.get()) targets.insert({t->x, t->y});
        }
        return flew && World::current().FindObjectsOfType<Ladybird>().empty() && driver.Calm();
      },
      kLong));
  // The set drops repeats, so a size of one means that the target was the same whenever a check
  // found one.
  ASSERT_EQ(targets.size(), 1u);
  const auto [tx, ty] = *targets.begin();
  EXPECT_EQ(ty, 0);
  EXPECT_TRUE(tx == 3 || tx == 4) << tx;
  EXPECT_EQ(Slot::GetSlot(tx, ty)->GetJelly(), nullptr) << "its jelly was crushed";
  EXPECT_EQ(driver.State()["busy"], kIdle);
}

TEST(ColourBombPlay, ARainbowHeartMixedWithACrossBombLeavesCrossBombsAtItsBranchEnds) {
  // Colours (x + 2r) % 5 + 1 never line up; a heart and a cross bomb sit side by side in the middle.
  std::vector<std::string> rows(7, std::string(7, '1'));
  std::vector<std::string> powerups(7, std::string(7, '.'));
  for (int r = 0; r < 7; ++r)
    for (int x = 0; x < 7; ++x) rows[size_t(r)][size_t(x)] = char('1' + (x + 2 * r) % 5);
  powerups[3][3] = '4';
  powerups[3][4] = '2';
  HeadlessDriver driver(Options(test_support::FixedBoard(rows, powerups)));
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));
  Chip* heart = ChipAt(3, 3);
  Chip* partner = ChipAt(4, 3);
  ASSERT_TRUE(heart && partner);
  ASSERT_EQ(heart->chipType, "RainbowHeart");
  ASSERT_EQ(partner->chipType, "CrossBomb");
  SessionAssistant::main()->EventCounter();
  partner->HideChip(false);  // as the swap hands a mix over
  Ref<SceneObject> o = heart->sceneObject();
  ASSERT_TRUE(o->SendMessage("RainbowMix", partner, true));
  // Gathers the cross bombs seen at any check, as they are gone again by the end. The pointers are
  // only compared and counted, never followed, since their chips may no longer exist.
  std::set<Chip*> left;
  ASSERT_TRUE(driver.RunUntil(
      [&] {
        for (Slot* s : Slot::all().Slots())
          if (Chip* c = s->GetChip(); c && c->chipType == "CrossBomb") left.insert(c);
        return !o && driver.Calm();
      },
      kLong));
  EXPECT_GE(left.size(), 1u);
  EXPECT_LE(left.size(), 6u);
  int crosses = 0;
  for (Slot* s : Slot::all().Slots())
    if (Chip* c = s->GetChip(); c && c->chipType == "CrossBomb") ++crosses;
  EXPECT_EQ(crosses, 0) << "each went off once it had appeared";
  EXPECT_EQ(driver.State()["busy"], kIdle);
}

}  // namespace
