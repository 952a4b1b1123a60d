// The headless driver's state tells every kind of cell apart: no slot, empty slot, colours, stones,
// sugar, bombs by kind, obstacles and jelly.
#include <gtest/gtest.h>

#include <array>

#include "app/headless_driver.hpp"
#include "board/block_interface.hpp"
#include "board/field_assistant.hpp"
#include "board/slot.hpp"
#include "pieces/chip.hpp"
#include "platform/scene_object.hpp"
#include "session/session_assistant.hpp"

namespace {

constexpr long kLong = 60 * 60;
constexpr int kStoneCode = 9;

// 4 x 3 without generators, rows top first:
//   2 . 3 -     a chip, an empty slot (nothing falls into the top row), a chip, no slot
//   S 4 1 3     a stone, then chips
//   1 2 3 4
std::shared_ptr<LevelProfile> Cells() {
  auto p = std::make_shared<LevelProfile>();
  p->width = 4;
  p->height = 3;
  p->chipCount = 4;
  const int codes[3][4] = {{2, -1, 3, 0}, {kStoneCode, 4, 1, 3}, {1, 2, 3, 4}};
  for (int r = 0; r < 3; ++r)
    for (int x = 0; x < 4; ++x) {
      p->SetChip(x, r, codes[r][x]);
      p->SetGenerator(x, r, false);
    }
  p->SetSlot(3, 0, false);
  return p;
}

TEST(HeadlessState, EveryKindOfCellHasItsOwnCode) {
  DriverOptions o;
  o.profile = Cells();
  HeadlessDriver driver(o);
  ASSERT_TRUE(driver.ok()) << driver.error();
  ASSERT_TRUE(driver.RunUntilCalm(kLong));

  FieldAssistant* fields = FieldAssistant::main();
  // A sugar chip and a cross bomb take the places of two chips of the bottom row.
  Slot* sugarCell = Slot::GetSlot(0, 0);
  sugarCell->GetChip()->sceneObject()->Destroy();
  fields->GetSugarChip(0, 0, sugarCell->sceneObject()->position());
  Slot* bombCell = Slot::GetSlot(1, 0);
  bombCell->GetChip()->sceneObject()->Destroy();
  Chip* bomb = SceneObject::Create("Bomb", bombCell->sceneObject())->AddBehaviour<Chip>();
  bomb->chipType = "CrossBomb";
  bomb->id = 2;
  bomb->powerId = 2;
  bombCell->SetChip(bomb);
  // A two-layer block standing in the middle of the top row, with its code in the grid.
  Slot* blockCell = Slot::GetSlot(2, 2);
  blockCell->SetBlock(SceneObject::Create("Block", blockCell->sceneObject())->AddBehaviour<BlockInterface>());
  fields->field->blocks(2, 2) = 2;
  fields->field->blocks(1, 1) = 4;  // weed that is gone: the grid keeps its code
  driver.Step(2);

  const nlohmann::json field = driver.State()["field"];
  using nlohmann::json;
  // The level's colours 1 to 4 play as the chip colours the session's mask gives them.
  const std::array<int, 6>& m = SessionAssistant::main()->colorMask;
  EXPECT_EQ(field["chips"], (json{{m[1], -1, m[2], nullptr}, {-2, m[3], m[0], m[2]}, {-2, 2, m[2], m[3]}}));
  EXPECT_EQ(field["pieces"], json::parse(R"([["SimpleChip", "Empty", "SimpleChip", null],
                                             ["Stone", "SimpleChip", "SimpleChip", "SimpleChip"],
                                             ["SugarChip", "CrossBomb", "SimpleChip", "SimpleChip"]])"));
  EXPECT_EQ(field["powerUps"][2][1], 2);
  EXPECT_EQ(field["blocks"], json::parse("[[0, 0, 2, null], [0, 4, 0, 0], [0, 0, 0, 0]]"));
  EXPECT_EQ(field["obstacles"], json::parse(R"([["", "", "Block2", null], ["", "", "", ""], ["", "", "", ""]])"));
  EXPECT_EQ(field["jellies"], json::parse("[[0, 0, 0, null], [0, 0, 0, 0], [0, 0, 0, 0]]"));
}

}  // namespace
