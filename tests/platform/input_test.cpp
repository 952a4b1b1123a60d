// Frame-by-frame input state: touch phases, mouse bits, taps within one frame.
#include "platform/input.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives an InputState by hand: BeginFrame opens a frame, event calls follow, and the getters are
// checked against what that frame should show. Touches turns the current touches into Seen values
// so that a whole frame compares in one expression. The touch tests follow fingers through their
// phases, including taps too quick for one frame; the others cover mouse buttons, the wheel and
// keys. Phases such as Began and Ended, and the button and key down answers, last for one frame,
// so the place of each BeginFrame matters.
struct Seen {
  int64_t id;
  TouchPhase phase;
  Vec2 position;
  Vec2 delta;
  // Compares floats exactly, which works because the positions used here are small whole numbers.
  bool operator==(const Seen&) const = default;
};

// Keeps the order of touches(), so the comparisons check the order of fingers as well.
std::vector<Seen> Touches(const InputState& in) {
  std::vector<Seen> out;
  for (const Touch& t : in.touches()) out.push_back({t.fingerId, t.phase, t.position, t.deltaPosition});
  return out;
}

using P = TouchPhase;

TEST(InputTouch, OneFingerGoesThroughEveryPhase) {
  InputState in;
  in.BeginFrame();
  in.FingerDown(7, {10, 20});
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{7, P::Began, {10, 20}, {}}}));

  in.BeginFrame();
  in.FingerMove(7, {13, 24});
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{7, P::Moved, {13, 24}, {3, 4}}}));

  in.BeginFrame();  // no movement this frame
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{7, P::Stationary, {13, 24}, {}}}));

  in.BeginFrame();
  in.FingerMove(7, {13, 24});  // a report without movement keeps it still
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{7, P::Stationary, {13, 24}, {}}}));

  in.BeginFrame();
  in.FingerMove(7, {15, 24});
  in.FingerMove(7, {18, 20});  // two moves in one frame add up
  in.FingerUp(7, {18, 20});
  // The deltas (2, 0) and (3, -4) add up to (5, -4). The release at the same point adds nothing,
  // and Ended replaces Moved without losing that movement.
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{7, P::Ended, {18, 20}, {5, -4}}}));

  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTouch, TwoFingersKeepTheirOwnPhases) {
  InputState in;
  in.BeginFrame();
  in.FingerDown(1, {0, 0});
  in.BeginFrame();
  in.FingerDown(2, {100, 100});
  in.FingerMove(1, {5, 0});
  // Finger 1 stays first although its move was reported after finger 2 went down.
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{1, P::Moved, {5, 0}, {5, 0}}, {2, P::Began, {100, 100}, {}}}));
  in.BeginFrame();
  in.FingerUp(1, {5, 0});
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{1, P::Ended, {5, 0}, {}}, {2, P::Stationary, {100, 100}, {}}}));
  in.BeginFrame();
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{2, P::Stationary, {100, 100}, {}}}));
  // The index of a finger changes when an earlier one leaves, so a finger is followed by its id
  // and not by its index.
  EXPECT_EQ(in.GetTouch(0).fingerId, 2);
  EXPECT_THROW(in.GetTouch(1), std::out_of_range);
}

TEST(InputTouch, ATapWithinOneFrameShowsBeganThenEnded) {
  InputState in;
  in.BeginFrame();
  in.FingerDown(3, {50, 60});
  in.FingerUp(3, {52, 61});
  // The release waits for the next frame, so code that looks once per frame sees both phases. Its
  // movement waits too: from (50, 60) to (52, 61) gives (2, 1) in that frame.
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{3, P::Began, {50, 60}, {}}}));
  in.BeginFrame();
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{3, P::Ended, {52, 61}, {2, 1}}}));
  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTouch, ANewPressOnAnIdThatEndedThisFrameWaitsItsTurn) {
  InputState in;
  in.BeginFrame();
  in.FingerDown(4, {1, 1});
  in.BeginFrame();
  in.FingerUp(4, {1, 1});
  in.FingerDown(4, {9, 9});
  in.FingerUp(4, {9, 9});
  // An id shows one phase per frame, so the second tap is spread over the next two. It starts
  // afresh at (9, 9), without a delta from the old (1, 1).
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{4, P::Ended, {1, 1}, {}}}));
  in.BeginFrame();
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{4, P::Began, {9, 9}, {}}}));
  in.BeginFrame();
  EXPECT_EQ(Touches(in), (std::vector<Seen>{{4, P::Ended, {9, 9}, {}}}));
  in.BeginFrame();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputTouch, EventsOfUnknownFingersAreIgnored) {
  InputState in;
  in.BeginFrame();
  in.FingerMove(9, {1, 1});
  in.FingerUp(9, {1, 1});
  // A move or release without an earlier press creates no touch.
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(InputMouse, DownHeldUpBits) {
  InputState in;
  struct Frame {
    std::vector<bool> events;  // button 0 down/up, in order
    bool down, held, up;
  };
  // The rows run in order on one InputState, so each starts with the button as the row before left
  // it. Down and up report what happened in the frame and held the state at its end, which is how
  // a click within one frame gives down and up without held.
  std::vector<Frame> frames = {
      {{true}, true, true, false},         // pressed
      {{}, false, true, false},            // held
      {{true}, false, true, false},        // a repeated press while held changes nothing
      {{false}, false, false, true},       // released
      {{}, false, false, false},           // idle
      {{true, false}, true, false, true},  // pressed and released within one frame
      {{}, false, false, false},          {{true}, true, true, false},
      {{false, true}, true, true, true},  // released and pressed again within one frame
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    in.BeginFrame();
    for (bool d : frames[i].events) in.MouseButton(0, d);
    SCOPED_TRACE(i);
    EXPECT_EQ(in.GetMouseButtonDown(0), frames[i].down);
    EXPECT_EQ(in.GetMouseButton(0), frames[i].held);
    EXPECT_EQ(in.GetMouseButtonUp(0), frames[i].up);
    EXPECT_FALSE(in.GetMouseButton(1));
  }
}

TEST(InputMouse, WheelAddsUpWithinAFrameAndClears) {
  InputState in;
  in.BeginFrame();
  in.MouseWheel({0, 1});
  in.MouseWheel({0, 2});
  in.MouseMove({30, 40});
  EXPECT_EQ(in.mouseScrollDelta(), (Vec2{0, 3}));
  // A new frame clears the wheel's sum but keeps the pointer's position.
  in.BeginFrame();
  EXPECT_EQ(in.mouseScrollDelta(), (Vec2{}));
  EXPECT_EQ(in.mousePosition(), (Vec2{30, 40}));
}

TEST(InputKeys, DownOnlyInTheFrameItWentDown) {
  InputState in;
  in.BeginFrame();
  in.KeyDown(Key::Escape);
  EXPECT_TRUE(in.GetKeyDown(Key::Escape));
  EXPECT_TRUE(in.GetKey(Key::Escape));
  EXPECT_FALSE(in.GetKeyDown(Key::Space));
  in.BeginFrame();
  in.KeyDown(Key::Escape);  // auto-repeat
  EXPECT_FALSE(in.GetKeyDown(Key::Escape));
  EXPECT_TRUE(in.GetKey(Key::Escape));
  in.BeginFrame();
  in.KeyUp(Key::Escape);
  EXPECT_FALSE(in.GetKey(Key::Escape));
  // The key was released just before, so this counts as a new press and not as a repeat.
  in.KeyDown(Key::Escape);
  in.KeyUp(Key::Escape);  // a tap within a frame is still seen
  EXPECT_TRUE(in.GetKeyDown(Key::Escape));
}

}  // namespace
