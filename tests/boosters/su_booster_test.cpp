// The start-of-level ladybirds: ten in all, each taking off as soon as it is made, the first at once and
// one more each time another tenth of the moves is used.
#include "boosters/su_booster.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "boosters/su_booster_button.hpp"
#include "tests/session/session_scene.hpp"

namespace {

// Stands in for the ladybird piece: records when it is told to go and where it was then.
struct TakeOff : Behaviour {
  struct Flight {
    Vec2 from;
    int event;
  };
  static std::vector<Flight>& flights() {
    static std::vector<Flight> all;
    return all;
  }
  TakeOff() { OnMessage("DestroyChipFunction", &TakeOff::Go); }
  void Go() {
    flights().push_back({sceneObject()->position(), SessionAssistant::main()->eventCount});
    // In flight it falls into no slot.
    sceneObject()->GetBehaviour<Chip>()->set_gravity(false);
  }
};

class StartLadybirds : public session_test::SessionScene {
 protected:
  void SetUp() override {
    SessionScene::SetUp();
    TakeOff::flights().clear();
    for (const char* colour : Chip::chipTypes())
      content->content[std::string("Ladybird") + colour] = [] {
        SceneObject* o = SceneObject::Create("Ladybird");
        o->AddBehaviour<Chip>()->chipType = "Ladybird";
        o->AddBehaviour<TakeOff>();
        return o;
      };
    profile->moveCount = 20;
    session->movesCount = 20;
    session->isPlaying = true;
  }
};

TEST_F(StartLadybirds, TakeOffFromACircleAsTheMovesRunDown) {
  profiles->local_profile->SetItem("ladybird", 2);
  SUBoosterButton::bag() = {"bombs", "ladybird"};
  Ref<SceneObject> controller = SceneObject::Create("SUBoosterLadybird");
  controller->AddBehaviour<SUBoosterLadybird>();
  Frames(40);
  ASSERT_EQ(TakeOff::flights().size(), 1u) << "the first at once, once the field has been calm a while";
  EXPECT_EQ(profiles->local_profile->GetItem("ladybird"), 1);
  EXPECT_EQ(SUBoosterButton::bag(), std::vector<std::string>{"bombs"});

  // Portion k + 1 comes once fewer than (10 - k) / 10 of the 20 moves are left.
  for (int left = 19; left >= 1; --left) {
    session->movesCount = left;
    Frames(30);
    EXPECT_EQ(TakeOff::flights().size(), size_t(10 - left / 2)) << left << " moves left";
  }
  int event = 0;
  for (const TakeOff::Flight& f : TakeOff::flights()) {
    EXPECT_NEAR(std::hypot(f.from.x, f.from.y), SUBoosterLadybird::radius, 1e-3);
    EXPECT_GT(f.event, event) << "each one is past its own birth event";
    event = f.event;
  }
  Frames(2);
  EXPECT_FALSE(controller) << "gone after the tenth";
}

}  // namespace
