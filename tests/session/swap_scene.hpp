// A small built field for the swap and input tests: content, sounds, session, field builder, camera,
// user interface, the animation and control controllers, and frames of scripted input.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/field_assistant.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "content/board_templates.hpp"
#include "content/piece_templates.hpp"
#include "pieces/chip.hpp"
#include "platform/camera.hpp"
#include "platform/event_system.hpp"
#include "platform/input.hpp"
#include "platform/screen.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/world.hpp"
#include "presentation/audio_assistant.hpp"
#include "presentation/content_assistant.hpp"
#include "session/animation_assistant.hpp"
#include "session/control_assistant.hpp"
#include "session/session_assistant.hpp"
#include "tests/support/build_field.hpp"
#include "tests/support/test_sounds.hpp"

namespace swap_test {

constexpr double kFrame = 1.0 / 60;

// Level colours of the field, rows top first; 0 marks a slot left without a chip. No line or square
// stands ready; (2, 0) -> Right makes a line of A on the bottom row, (0, 3) -> Right makes nothing.
//   y3: C D E .
//   y2: D E F C
//   y1: E F C D
//   y0: A A B A
inline const std::vector<std::vector<int>> kLayout = {
    {3, 4, 5, 0},
    {4, 5, 6, 3},
    {5, 6, 3, 4},
    {1, 1, 2, 1},
};

class SwapScene : public ::testing::Test {
 public:
  void SetUp() override {
    Random::InitState(11);
    Screen::SetSize(540, 960);

    SceneObject* contentObject = SceneObject::Create("ContentAssistant");
    contentObject->SetActive(false);
    content = contentObject->AddBehaviour<ContentAssistant>();
    content->cItems = BoardTemplates();
    for (ContentAssistantItem& item : PieceTemplates()) content->cItems.push_back(std::move(item));
    contentObject->SetActive(true);

    test_support::TestAudio({"SwapSuccess", "SwapFailed", "ChipHit"});

    session = SceneObject::Create("SessionAssistant")->AddBehaviour<SessionAssistant>();
    fa = SceneObject::Create("FieldAssistant")->AddBehaviour<FieldAssistant>();
    camera = SceneObject::Create("Camera")->AddBehaviour<Camera>();

    SceneObject* canvasObject = SceneObject::Create("Canvas");
    canvasObject->AddBehaviour<Canvas>();
    events = canvasObject->AddBehaviour<EventSystem>();
    // A panel over the lower left quarter of the screen, switched on by the tests that need it.
    panel = SceneObject::Create("Panel", canvasObject);
    RectTransform::Of(panel)->Set({0, 0}, {0, 0}, {0, 0}, {0, 0}, {270, 480});
    panel->AddBehaviour<UIImage>();
    panel->SetActive(false);

    animation = SceneObject::Create("AnimationAssistant")->AddBehaviour<AnimationAssistant>();
    control = SceneObject::Create("ControlAssistant")->AddBehaviour<ControlAssistant>();
    control->controlCamera = camera;
    control->isMobilePlatform = false;

    BuildField();
  }

  void BuildField() {
    auto p = std::make_shared<LevelProfile>();
    p->width = 4;
    p->height = 4;
    p->chipCount = 6;
    p->limitation = Limitation::Moves;
    p->moveCount = 10;
    for (int x = 0; x < LevelProfile::maxSize; ++x)
      for (int r = 0; r < LevelProfile::maxSize; ++r) {
        p->SetGenerator(x, r, false);
        p->SetChip(x, r, 0);
      }
    for (int r = 0; r < 4; ++r)
      for (int x = 0; x < 4; ++x) {
        const int code = kLayout[size_t(r)][size_t(x)];
        p->SetChip(x, r, code == 0 ? -1 : code);
      }
    LevelProfile::main() = p;
    SessionAssistant::Reset();
    ASSERT_GE(test_support::BuildField(world, fa, 2000, kFrame), 0) << "the field was never built";
    session->isPlaying = true;
    animation->iteraction = true;
    ASSERT_TRUE(FramesUntil([&] { return session->gravity == 0; })) << "the chips never came to rest";
    ASSERT_EQ(Slot::GetSlot(3, 3)->GetChip(), nullptr);
  }

  // One frame: the input events of `feed` arrive, then the world steps.
  template <class F>
  void Frame(F&& feed) {
    Input::state().BeginFrame();
    feed(Input::state());
    world.Step(kFrame);
  }
  void Frame() {
    Frame([](InputState&) {});
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  template <class F>
  bool FramesUntil(F done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }

  // Screen pixels of the centre of slot (x, y).
  Vec2 ScreenOf(int x, int y) const {
    return camera->WorldToScreenPoint(Slot::GetSlot(x, y)->sceneObject()->position());
  }
  static Chip* ChipAt(int x, int y) { return Slot::GetSlot(x, y)->GetChip(); }
  static Vec2 SlotPosition(int x, int y) { return Slot::GetSlot(x, y)->sceneObject()->position(); }

  // A press at `from`, then the pointer at `from` + `delta` on the next frame (the release comes with it
  // when `releaseThere`), then the release (when it has not come yet).
  void MouseDrag(Vec2 from, Vec2 delta, bool releaseThere = false) {
    Frame([&](InputState& in) {
      in.MouseMove(from);
      in.MouseButton(0, true);
    });
    Frame([&](InputState& in) {
      in.MouseMove(from + delta);
      if (releaseThere) in.MouseButton(0, false);
    });
    if (!releaseThere) Frame([](InputState& in) { in.MouseButton(0, false); });
  }
  void TouchDrag(Vec2 from, Vec2 delta, bool releaseThere = false) {
    Frame([&](InputState& in) { in.FingerDown(0, from); });
    Frame([&](InputState& in) {
      in.FingerMove(0, from + delta);
      if (releaseThere) in.FingerUp(0, from + delta);
    });
    if (!releaseThere) Frame([&](InputState& in) { in.FingerUp(0, from + delta); });
  }

  static bool Played(const std::string& sound) {
    const auto& b = AudioAssistant::mixBuffer();
    return std::find(b.begin(), b.end(), sound) != b.end();
  }
  bool SwapOver() const { return !animation->swaping && session->animate == 0; }

  World world;
  ContentAssistant* content = nullptr;
  SessionAssistant* session = nullptr;
  FieldAssistant* fa = nullptr;
  Camera* camera = nullptr;
  SceneObject* panel = nullptr;
  EventSystem* events = nullptr;
  AnimationAssistant* animation = nullptr;
  ControlAssistant* control = nullptr;
};

}  // namespace swap_test
