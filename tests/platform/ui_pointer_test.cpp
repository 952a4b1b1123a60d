// Pointer over the user interface, and button clicks with the mouse and with touches.
#include <gtest/gtest.h>

#include "platform/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_system.hpp"
#include "platform/ui/ui_text.hpp"
#include "tests/platform/ui_test_util.hpp"

namespace {

using uitest::Element;

// A button at (100, 100)-(300, 200), a text label at (100, 400)-(300, 500), an image that is hidden
// at (100, 600)-(300, 700) and one whose image is disabled at (100, 800)-(300, 900).
class PointerScene : public ::testing::Test {
 protected:
  PointerScene() {
    RectTransform* b = Element("button", ui.canvasObject, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100});
    b->sceneObject()->AddBehaviour<UIImage>();
    button = b->sceneObject()->AddBehaviour<Button>();
    // Every test in this fixture judges clicks by this counter, which goes up once per onClick
    // call.
    button->onClick.AddListener([this] { ++clicks; });
    RectTransform* t = Element("label", ui.canvasObject, {0, 0}, {0, 0}, {0, 0}, {100, 400}, {200, 100});
    t->sceneObject()->AddBehaviour<UIText>()->text = "Hello";
    RectTransform* h = Element("hidden", ui.canvasObject, {0, 0}, {0, 0}, {0, 0}, {100, 600}, {200, 100});
    h->sceneObject()->AddBehaviour<UIImage>();
    h->sceneObject()->SetActive(false);
    RectTransform* d = Element("disabled", ui.canvasObject, {0, 0}, {0, 0}, {0, 0}, {100, 800}, {200, 100});
    d->sceneObject()->AddBehaviour<UIImage>()->set_enabled(false);
  }

  // Each call is one complete frame. The move is fed before the button change, so the press or
  // release happens at the new place.
  void Mouse(Vec2 at, int press) {  // press: 1 down, -1 up, 0 nothing
    ui.Frame([&](InputState& in) {
      in.MouseMove(at);
      if (press != 0) in.MouseButton(0, press > 0);
    });
  }
  // The same for a touch, but the position travels with each event, and a press of 0 moves the
  // finger instead of leaving it idle.
  void Finger(int64_t id, Vec2 at, int press) {  // press: 1 down, -1 up, 0 move
    ui.Frame([&](InputState& in) {
      if (press > 0)
        in.FingerDown(id, at);
      else if (press < 0)
        in.FingerUp(id, at);
      else
        in.FingerMove(id, at);
    });
  }

  uitest::UIScene ui;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(PointerScene, OnlyBlockingActiveElementsAreUnderThePointer) {
  struct Case {
    const char* what;
    // (300, 200) is the far corner of the button and still counts as inside.
    Vec2 at;
    bool over;
  } cases[] = {
      {"button", {150, 150}, true},        {"button edge", {300, 200}, true},     {"text", {150, 450}, false},
      {"hidden image", {150, 650}, false}, {"disabled image", {150, 850}, false}, {"outside", {400, 150}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui.Frame([&](InputState& in) { in.MouseMove(c.at); });
    // Asks twice: for the mouse pointer, whose id is -1, and for a bare point. The two answers
    // must agree.
    EXPECT_EQ(EventSystem::IsPointerOverUI(-1), c.over);
    EXPECT_EQ(EventSystem::IsPointOverUI(c.at), c.over);
  }
}

TEST_F(PointerScene, TouchesAreAskedForByFingerId) {
  ui.Frame([](InputState& in) {
    // The mouse rests on empty space while finger 0 is on the button, so mixing up mouse and touch
    // ids would give a wrong answer.
    in.MouseMove({400, 400});
    in.FingerDown(0, {150, 150});
    in.FingerDown(1, {400, 150});
  });
  EXPECT_TRUE(EventSystem::IsPointerOverUI(0));
  EXPECT_FALSE(EventSystem::IsPointerOverUI(1));
  EXPECT_FALSE(EventSystem::IsPointerOverUI(2));  // no such finger
  EXPECT_FALSE(EventSystem::IsPointerOverUI(-1));
}

TEST_F(PointerScene, AButtonTurnedOffOrCoveredIsNotUnderThePointer) {
  ui.Frame([](InputState& in) { in.MouseMove({150, 150}); });
  // No frame is run after this, so the next query must already respect the changed active state,
  // though the pointer has not moved.
  button->sceneObject()->SetActive(false);
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
  button->sceneObject()->SetActive(true);
  // An overlay drawn after the button takes the ray, so the button cannot be pressed through it.
  RectTransform* overlay = Element("overlay", ui.canvasObject, {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
  overlay->sceneObject()->AddBehaviour<UIImage>()->color = {0, 0, 0, 0.5f};
  EXPECT_EQ(RaycastUI({150, 150}), overlay->sceneObject());
  Mouse({150, 150}, 1);
  Mouse({150, 150}, -1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(PointerScene, MouseClicksNeedPressAndReleaseOverTheButton) {
  struct Case {
    const char* what;
    Vec2 press, release;
    int clicks;
  } cases[] = {
      {"inside, inside", {150, 150}, {250, 180}, 1},
      {"inside, outside", {150, 150}, {400, 150}, 0},
      {"outside, inside", {400, 150}, {150, 150}, 0},
      {"inside, over the text", {150, 150}, {150, 450}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clicks = 0;
    Mouse(c.press, 1);
    Mouse(c.press, 0);
    // Moves to the release point with the button still held, in a frame of its own, so the check
    // below can show that arriving there does not click.
    Mouse(c.release, 0);
    EXPECT_EQ(clicks, 0) << "no click before the release";
    Mouse(c.release, -1);
    EXPECT_EQ(clicks, c.clicks);
  }
}

TEST_F(PointerScene, TouchClicksNeedPressAndReleaseOverTheButton) {
  struct Case {
    const char* what;
    Vec2 press, release;
    int clicks;
  } cases[] = {
      {"inside, inside", {150, 150}, {250, 180}, 1},
      {"inside, outside", {150, 150}, {400, 150}, 0},
      {"outside, inside", {400, 150}, {150, 150}, 0},
  };
  // Each case uses a new id, starting at 5, so the code cannot rely on ids that begin at 0 or on a
  // touch left from the previous case.
  int64_t finger = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clicks = 0;
    Finger(finger, c.press, 1);
    Finger(finger, c.release, 0);
    EXPECT_EQ(clicks, 0);
    Finger(finger, c.release, -1);
    EXPECT_EQ(clicks, c.clicks);
    ui.Frame();  // the ended touch goes away
    ++finger;
  }
}

TEST_F(PointerScene, LeavingAndComingBackBeforeTheReleaseStillClicks) {
  Mouse({150, 150}, 1);
  // While the held pointer is away the button looks normal but still remembers the press; coming
  // back shows it pressed again, and the release then counts as a click.
  Mouse({400, 150}, 0);
  EXPECT_EQ(button->state(), Button::State::Normal);
  Mouse({150, 150}, 0);
  EXPECT_EQ(button->state(), Button::State::Pressed);
  Mouse({150, 150}, -1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerScene, APressAndReleaseWithinOneFrameIsAClick) {
  // Both changes arrive before a single update, so a check of just the final state, where the
  // button is up, would miss the click.
  ui.Frame([](InputState& in) {
    in.MouseMove({150, 150});
    in.MouseButton(0, true);
    in.MouseButton(0, false);
  });
  EXPECT_EQ(clicks, 1);
  ui.Frame([](InputState& in) {
    in.FingerDown(2, {150, 150});
    in.FingerUp(2, {150, 150});
  });
  ui.Frame();
  EXPECT_EQ(clicks, 2);
}

TEST_F(PointerScene, ANonInteractableButtonNeitherClicksNorPresses) {
  button->interactable = false;
  Mouse({150, 150}, 1);
  Mouse({150, 150}, -1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(button->state(), Button::State::Disabled);
  EXPECT_TRUE(EventSystem::IsPointerOverUI()) << "a disabled button still hides the board under it";
  // Calling Click directly respects interactable too, so it does nothing until the flag is set
  // again.
  button->Click();
  EXPECT_EQ(clicks, 0);
  button->interactable = true;
  button->Click();
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerScene, APressOnAChildImageGoesToTheButton) {
  // Stretched over the button with a size of -20, the icon is inset by 10 on each side and covers
  // (110, 110) to (290, 190). The press at (150, 150) therefore meets the icon first and has to be
  // passed up to its parent.
  RectTransform* icon = Element("icon", button->sceneObject(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-20, -20});
  icon->sceneObject()->AddBehaviour<UIImage>();
  Mouse({150, 150}, 1);
  Mouse({150, 150}, -1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerScene, StateColoursTintTheButtonImage) {
  UIImage* image = button->sceneObject()->GetBehaviour<UIImage>();
  image->color = {1, 0.5f, 0, 1};
  Mouse({150, 150}, 0);
  EXPECT_EQ(button->state(), Button::State::Highlighted);
  EXPECT_EQ(image->stateTint(), button->highlightedColor);
  Mouse({150, 150}, 1);
  EXPECT_EQ(button->state(), Button::State::Pressed);
  // The tint is multiplied in when the draw colour is asked for, so the image's own colour is not
  // overwritten and returns unchanged once the state does.
  EXPECT_FLOAT_EQ(image->drawColor().g, 0.5f * button->pressedColor.g);
  EXPECT_EQ(image->color, (Color{1, 0.5f, 0, 1})) << "the authored colour is kept";
  Mouse({400, 400}, -1);
  EXPECT_EQ(button->state(), Button::State::Normal);
}

TEST_F(PointerScene, WithoutAnEventSystemNothingIsClicked) {
  // Disabling the behaviour also clears current(), and the same press and release that click in
  // other tests then reach nobody.
  ui.canvasObject->GetBehaviour<EventSystem>()->set_enabled(false);
  EXPECT_EQ(EventSystem::current(), nullptr);
  Mouse({150, 150}, 1);
  Mouse({150, 150}, -1);
  EXPECT_EQ(clicks, 0);
}

TEST_F(PointerScene, AListenerCanBeRemoved) {
  int other = 0;
  // The id identifies this one listener. The first Click reaches both, the second just the
  // fixture's own, which gives 1 and 2.
  uint64_t id = button->onClick.AddListener([&] { ++other; });
  button->Click();
  button->onClick.RemoveListener(id);
  button->Click();
  EXPECT_EQ(other, 1);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
