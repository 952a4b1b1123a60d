// Which booster buttons a level offers, by its limit.
#include "boosters/booster_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/level_profile.hpp"
#include "boosters/booster_button.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"

namespace {

// Activates a row of four booster buttons and checks which of them stay active under the level's
// limit. Each parameter holds one limit and the flags expected for the four masks. The test makes
// the level current before it activates the row, then hides the row, switches the limit and shows
// it again, so the choice has to be made on each activation and not just once.
struct Case {
  const char* name;
  Limitation limit;
  std::vector<bool> shown;  // for the buttons offered under Moves, Time, both and neither
};

class BoosterListByLimit : public ::testing::TestWithParam<Case> {};

TEST_P(BoosterListByLimit, ShowsTheButtonsWhoseMaskHoldsTheLevelsLimit) {
  World world;
  const std::vector<std::vector<Limitation>> masks = {
      {Limitation::Moves}, {Limitation::Time}, {Limitation::Moves, Limitation::Time}, {}};
  SceneObject* row = SceneObject::Create("Row");
  // The row stays inactive while it is put together, so the list makes no choice before the masks
  // and the level are set.
  row->SetActive(false);
  std::vector<SceneObject*> buttons;
  {
    World::AwakeBatch batch;
    for (const auto& mask : masks) {
      SceneObject* o = SceneObject::Create("Button", row);
      o->AddBehaviour<BoosterButton>()->limitationMask = mask;
      buttons.push_back(o);
    }
    row->AddBehaviour<BoosterList>();
  }
  auto level = std::make_shared<LevelProfile>();
  level->limitation = GetParam().limit;
  LevelProfile::main() = level;
  row->SetActive(true);
  for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->activeSelf(), GetParam().shown[i]) << i;

  // Shown again for a level of the other limit, the row follows it.
  row->SetActive(false);
  // This pointer shares the profile held as the current level, so changing it here is enough; the
  // level need not be set again.
  level->limitation = GetParam().limit == Limitation::Moves ? Limitation::Time : Limitation::Moves;
  row->SetActive(true);
  // The first button is offered under Moves alone, so its state must flip. The third holds both
  // limits and stays visible either way.
  EXPECT_NE(buttons[0]->activeSelf(), GetParam().shown[0]);
  EXPECT_TRUE(buttons[2]->activeSelf());
  EXPECT_FALSE(buttons[3]->activeSelf()) << "an empty mask never shows";
}

INSTANTIATE_TEST_SUITE_P(Limits, BoosterListByLimit,
                         ::testing::Values(Case{"Moves", Limitation::Moves, {true, false, true, false}},
                                           Case{"Time", Limitation::Time, {false, true, true, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
