// Input on the field: the drag threshold, the four sectors, one decision per press, mouse and touch
// alike, and presses that land on the user interface or on nothing.
#include <gtest/gtest.h>

#include <vector>

#include "tests/session/swap_scene.hpp"

namespace {

using swap_test::SwapScene;

// The defaulted comparison lets whole request lists be compared in order. Chips are compared by
// pointer, so another chip of the same colour does not match.
struct Request {
  Chip* chip;
  Side side;
  bool operator==(const Request&) const = default;
};

class SwapInput : public SwapScene {
 public:
  // The base set-up has to run first: it creates the control, which adds its own swap handler. The
  // assignment then replaces that handler instead of joining it, so no chip moves and a test can
  // reuse the same slots for many drags.
  void SetUp() override {
    SwapScene::SetUp();
    // Requests are only recorded here, so that what input decides is seen apart from what a swap does.
    ControlAssistant::swap() = [this](Chip* chip, Side side) { requests.push_back({chip, side}); };
  }
  std::vector<Request> requests;
};

// Length is tested before direction. The short diagonal (33, 33) is about 46.7 pixels long, under
// the 48 needed, while (86.6, 50) is 100 long at 30 degrees and falls in the right-hand sector.
TEST_F(SwapInput, DragsPastFivePercentOfTheScreenHeightPickTheSidesWithin45Degrees) {
  // The screen is 960 pixels high: the threshold is 48 pixels.
  struct Case {
    const char* what;
    Vec2 delta;
    bool releaseThere;
    std::vector<Side> mouse;
    std::vector<Side> touch;
  } cases[] = {
      {"exactly the threshold", {48, 0}, false, {}, {}},
      {"a little more", {48.5f, 0}, false, {Side::Right}, {Side::Right}},
      {"up", {0, 49}, false, {Side::Top}, {Side::Top}},
      {"down", {0, -49}, false, {Side::Bottom}, {Side::Bottom}},
      {"left", {-49, 0}, false, {Side::Left}, {Side::Left}},
      {"30 degrees above the right", {86.6f, 50}, false, {Side::Right}, {Side::Right}},
      {"60 degrees above the right", {50, 86.6f}, false, {Side::Top}, {Side::Top}},
      {"30 degrees below the left", {-86.6f, -50}, false, {Side::Left}, {Side::Left}},
      {"exact diagonal up right", {60, 60}, false, {Side::Top, Side::Right}, {Side::Top, Side::Right}},
      {"exact diagonal down left", {-60, -60}, false, {Side::Bottom, Side::Left}, {Side::Bottom, Side::Left}},
      {"short diagonal", {33, 33}, false, {}, {}},
      // The mouse drags only while held; a finger's last frame still counts.
      {"released in the frame it got there", {60, 0}, true, {}, {Side::Right}},
  };
  // The recorded requests move nothing, so this chip is still at (1, 1) for each case and can be
  // looked up once.
  Chip* pressed = ChipAt(1, 1);
  const Vec2 from = ScreenOf(1, 1);
  for (const Case& c : cases) {
    for (bool mobile : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (mobile ? " (touch)" : " (mouse)"));
      control->isMobilePlatform = mobile;
      requests.clear();
      if (mobile)
        TouchDrag(from, c.delta, c.releaseThere);
      else
        MouseDrag(from, c.delta, c.releaseThere);
      // The order counts: an exact diagonal belongs to two sectors, and its vertical side is
      // requested before its horizontal one.
      std::vector<Request> expected;
      for (Side s : mobile ? c.touch : c.mouse) expected.push_back({pressed, s});
      EXPECT_EQ(requests, expected);
    }
  }
}

// Of the four steps, (20, 0) is too short and (60, 0) asks for the right. The later (60, 80) and
// (-70, 0) are long enough to mean up and left, but the press has been used up by then, so one
// request remains.
TEST_F(SwapInput, APressDecidesOnceAndThePointerMustBePressedAgain) {
  for (bool mobile : {false, true}) {
    SCOPED_TRACE(mobile ? "touch" : "mouse");
    control->isMobilePlatform = mobile;
    requests.clear();
    const Vec2 from = ScreenOf(1, 1);
    const Vec2 steps[] = {{20, 0}, {60, 0}, {60, 80}, {-70, 0}};
    // Mouse and finger get the same events in each frame, so one script serves both modes and
    // isMobilePlatform decides which device is read.
    Frame([&](InputState& in) {
      in.MouseMove(from);
      in.MouseButton(0, true);
      in.FingerDown(0, from);
    });
    for (Vec2 s : steps)
      Frame([&](InputState& in) {
        in.MouseMove(from + s);
        in.FingerMove(0, from + s);
      });
    Frame([&](InputState& in) {
      in.MouseButton(0, false);
      in.FingerUp(0, from + steps[3]);
    });
    EXPECT_EQ(requests, (std::vector<Request>{{ChipAt(1, 1), Side::Right}}));
    EXPECT_FALSE(control->pressedSlot);
  }
}

TEST_F(SwapInput, ThePressFindsTheSlotUnderThePointerThroughTheCamera) {
  // The camera looks elsewhere: the same screen point lands on another slot.
  camera->sceneObject()->set_position({0.7f, 0});
  // The point is computed after the camera has moved. A press that ignored the camera's position
  // would cast at a different world point and miss slot (2, 3).
  const Vec2 at = camera->WorldToScreenPoint(SlotPosition(2, 3));
  MouseDrag(at, {0, -60});
  EXPECT_EQ(requests, (std::vector<Request>{{ChipAt(2, 3), Side::Bottom}}));
  EXPECT_EQ(control->hit.collider->sceneObject(), Slot::GetSlot(2, 3)->sceneObject());
}

// Each case sets up one obstacle and then makes a 60 pixel drag, long enough to be a request
// otherwise. The requests are not cleared between cases, so a stray one would also spoil the final
// count.
TEST_F(SwapInput, PressesThatCannotStartADragAreIgnored) {
  struct Case {
    const char* what;
    void (*arrange)(SwapInput&);
    Vec2 (*where)(SwapInput&);
  } cases[] = {
      {"over the user interface", [](SwapInput& t) { t.panel->SetActive(true); },
       [](SwapInput& t) { return t.ScreenOf(0, 0); }},
      {"without an event system", [](SwapInput& t) { t.events->set_enabled(false); },
       [](SwapInput& t) { return t.ScreenOf(1, 1); }},
      {"outside the field", [](SwapInput&) {},
       [](SwapInput& t) {
         return t.ScreenOf(0, 0) - Vec2{100, 100};
       }},
      {"on a slot without a chip", [](SwapInput&) {}, [](SwapInput& t) { return t.ScreenOf(3, 3); }},
      {"while the game is paused", [](SwapInput&) { Time::set_timeScale(0); },
       [](SwapInput& t) { return t.ScreenOf(1, 1); }},
  };
  for (const Case& c : cases) {
    for (bool mobile : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (mobile ? " (touch)" : " (mouse)"));
      control->isMobilePlatform = mobile;
      // A press left over from the previous case must not be continued by this one.
      control->pressedSlot = nullptr;
      // The mouse waits in a corner that no panel covers while a finger plays.
      Frame([](InputState& in) { in.MouseMove({530, 950}); });
      // The obstacle comes after the frame that parks the mouse, and the press point is worked out
      // after the obstacle, so it reflects the scene as the drag will find it.
      c.arrange(*this);
      const Vec2 at = c.where(*this);
      if (mobile)
        TouchDrag(at, {60, 0});
      else
        MouseDrag(at, {60, 0});
      EXPECT_TRUE(requests.empty());
      panel->SetActive(false);
      events->set_enabled(true);
      Time::set_timeScale(1);
    }
  }
  // The same drag with nothing in the way is a request.
  control->isMobilePlatform = false;
  MouseDrag(ScreenOf(1, 1), {60, 0});
  // Exactly one, because the list has been gathering since the start of the test and the refused
  // drags added nothing.
  EXPECT_EQ(requests.size(), 1u);
}

TEST_F(SwapInput, TheUserInterfaceOnlyBlocksPressesItCovers) {
  panel->SetActive(true);
  // These two checks pin down the panel's geometry first, so that a failure further down can only
  // come from how the control treats the press.
  ASSERT_TRUE(EventSystem::IsPointOverUI(ScreenOf(0, 0)));
  ASSERT_FALSE(EventSystem::IsPointOverUI(ScreenOf(3, 2)));
  for (bool mobile : {false, true}) {
    control->isMobilePlatform = mobile;
    requests.clear();
    if (mobile)
      TouchDrag(ScreenOf(3, 2), {-60, 0});
    else
      MouseDrag(ScreenOf(3, 2), {-60, 0});
    EXPECT_EQ(requests, (std::vector<Request>{{ChipAt(3, 2), Side::Left}}));
  }
}

// The lookup needs no button held in mouse mode, and in touch mode it ignores the mouse, which
// still rests over slot (2, 1).
TEST_F(SwapInput, GetSlotFromTouchCastsUnderTheFirstTouchOrTheMouse) {
  Frame([&](InputState& in) { in.MouseMove(ScreenOf(2, 1)); });
  EXPECT_EQ(control->GetSlotFromTouch(), Slot::GetSlot(2, 1));
  EXPECT_TRUE(control->hit);
  control->isMobilePlatform = true;
  EXPECT_EQ(control->GetSlotFromTouch(), nullptr);  // no touch
  // Finger id 3 shows that the first touch present is used, not the finger numbered 0.
  Frame([&](InputState& in) { in.FingerDown(3, ScreenOf(0, 3)); });
  EXPECT_EQ(control->GetSlotFromTouch(), Slot::GetSlot(0, 3));
  // The finger is still down but over nothing, so the cast must also clear the hit left by the
  // previous lookup.
  Frame([&](InputState& in) { in.FingerMove(3, ScreenOf(0, 0) - Vec2{100, 100}); });
  EXPECT_EQ(control->GetSlotFromTouch(), nullptr);
  EXPECT_FALSE(control->hit);
}

}  // namespace
