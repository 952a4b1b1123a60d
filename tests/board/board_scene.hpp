// A small game scene for board tests: content with the board's templates and plain test pieces, the
// session, the field builder and the game camera.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/field_assistant.hpp"
#include "tests/support/build_field.hpp"
#include "board/game_camera.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "content/board_templates.hpp"
#include "pieces/chip.hpp"
#include "platform/camera.hpp"
#include "platform/world.hpp"
#include "presentation/content_assistant.hpp"
#include "session/session_assistant.hpp"

namespace board_test {

// A piece template: a Chip of colour `id` and type `type`, nothing else, so the board is tested on its own.
inline ContentAssistantItem Piece(const std::string& key, int id, int powerId = 0) {
  return {key,
          [key, id, powerId] {
            SceneObject* o = SceneObject::Create(key);
            Chip* c = o->AddBehaviour<Chip>();
            c->id = id;
            c->powerId = powerId;
            c->chipType = "SimpleChip";
            return o;
          },
          "Test"};
}

class BoardScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Random::InitState(7);
    SceneObject* contentObject = SceneObject::Create("ContentAssistant");
    contentObject->SetActive(false);
    content = contentObject->AddBehaviour<ContentAssistant>();
    content->cItems = BoardTemplates();
    for (int id = 0; id < 6; ++id) {
      const std::string colour = Chip::chipTypes()[size_t(id)];
      content->cItems.push_back(Piece("SimpleChip" + colour, id));
      content->cItems.push_back(Piece("SimpleBomb" + colour, id, 1));
    }
    content->cItems.push_back(Piece("Stone", 9));
    content->cItems.push_back(Piece("Sugar", -1));
    content->cItems.push_back(Piece("ColorBomb", 10, 3));
    contentObject->SetActive(true);

    SceneObject* sessionObject = SceneObject::Create("SessionAssistant");
    sessionObject->SetActive(false);
    session = sessionObject->AddBehaviour<SessionAssistant>();
    session->powerups = {{"SimpleBomb", "SimpleBomb", true, 1, "Bomb"}, {"ColorBomb", "ColorBomb", false, 3, "Color"}};
    sessionObject->SetActive(true);

    fa = SceneObject::Create("FieldAssistant")->AddBehaviour<FieldAssistant>();
    SceneObject* cameraObject = SceneObject::Create("GameCamera");
    cameraObject->AddBehaviour<Camera>();
    camera = cameraObject->AddBehaviour<GameCamera>();
  }

  static std::shared_ptr<LevelProfile> Profile(int w, int h, int colours = 6) {
    auto p = std::make_shared<LevelProfile>();
    p->width = w;
    p->height = h;
    p->chipCount = colours;
    for (int x = 0; x < LevelProfile::maxSize; ++x)
      for (int r = 0; r < LevelProfile::maxSize; ++r) {
        p->SetGenerator(x, r, false);
        p->SetChip(x, r, 0);
      }
    return p;
  }

  // Runs the build routine on `profile`; returns the number of frames it took.
  int Build(std::shared_ptr<LevelProfile> profile) {
    LevelProfile::main() = profile;
    int frames = test_support::BuildField(world, fa, 5000);
    EXPECT_GE(frames, 0) << "the build never ended";
    return frames;
  }

  void Step(int frames, double dt = 1.0 / 60) {
    for (int i = 0; i < frames; ++i) world.Step(dt);
  }

  // Chip colour at field cell (x, y) as the scene holds it; -1 for none.
  static int ChipAt(int x, int y) {
    Slot* s = Slot::GetSlot(x, y);
    Chip* c = s ? s->GetChip() : nullptr;
    return c ? c->id : -1;
  }

  World world;
  ContentAssistant* content = nullptr;
  SessionAssistant* session = nullptr;
  FieldAssistant* fa = nullptr;
  GameCamera* camera = nullptr;

};

}  // namespace board_test
