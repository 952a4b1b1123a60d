// The weed illness on a small field: a cell to grow for each swap since the last growth that crushed
// no weed, growth only once the field is calm, and no illness once the last weed is gone.
#include <string>
#include <vector>

#include "board/weed.hpp"
#include "content/board_templates.hpp"
#include "tests/session/session_scene.hpp"

namespace session_test {
namespace {

class Illness : public SessionScene {
 protected:
  void SetUp() override {
    SessionScene::SetUp();
    for (const ContentAssistantItem& item : BoardTemplates())
      if (item.name == "Weed") content->content[item.name] = item.item;
    Prepare(FieldTarget::None, Limitation::Moves);
    session->isPlaying = true;
  }

  // A fresh field with weed in its middle cell, and the illness started on it.
  RoutineHandle Begin() {
    Rebuild({"RGB", "GBR", "BRG"});
    session->isPlaying = true;
    Slot* slot = Slot::GetSlot(1, 1);
    At(1, 1)->HideChip(false);
    SceneObject* o = content->GetItem("Weed", slot->sceneObject()->position());
    o->SetParent(slot->sceneObject(), true);
    Weed* weed = o->GetBehaviour<Weed>();
    slot->SetBlock(weed);
    weed->slot = slot;
    weed->Initialize();
    session->StopAllRoutines();
    RoutineHandle illness = session->StartRoutine(session->IllnessRoutine());
    Seconds(1.2);
    return illness;
  }
};

TEST_F(Illness, EachSwapThatCrushedNoWeedGrowsItByACellOnceTheFieldIsCalm) {
  struct Case {
    const char* what;
    int swaps;
    bool weedCrushed;
    size_t grown;
  };
  const std::vector<Case> cases = {
      {"one swap", 1, false, 1},
      {"two swaps before the field calms down", 2, false, 2},
      {"a swap whose match crushed a weed", 1, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Begin();
    ASSERT_EQ(Weed::all().size(), 1u);
    session->animate = 1;  // the swap's consequences are still going on
    session->swapEvent += c.swaps;
    if (c.weedCrushed) Weed::lastWeedCrush() = session->swapEvent;
    Seconds(1);
    EXPECT_EQ(Weed::all().size(), 1u) << "nothing grows while the field is busy";
    session->animate = 0;
    Seconds(1);
    EXPECT_EQ(Weed::all().size(), 1 + c.grown);
    EXPECT_EQ(Weed::seed(), 0) << "the growth uses the cells up";
  }
}

TEST_F(Illness, FailedSwapsGrowNothingAndTheIllnessEndsWithTheLastWeed) {
  RoutineHandle illness = Begin();
  Seconds(2);
  EXPECT_EQ(Weed::all().size(), 1u) << "without a successful swap the weed stays as it is";
  Weed::all().front()->sceneObject()->Destroy();
  Frames(1);
  ASSERT_TRUE(Weed::all().empty());
  session->swapEvent += 1;
  Seconds(1);
  EXPECT_FALSE(illness.running());
}

}  // namespace
}  // namespace session_test
