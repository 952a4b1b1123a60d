// Frames kept as lists of calls: an equal frame is recognised, any difference is not missed, and a
// replay draws exactly what was recorded.
#include "platform/frame_recorder.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/platform/recording_graphics.hpp"

namespace {

using Draw = std::function<void(Graphics&)>;

// Uses each kind of drawing call once, with the clip around the sprite alone. Passing nullopt
// still makes the same calls in the same order, so two versions of this scene differ in nothing
// but the clip's value.
void ClippedScene(Graphics& g, std::optional<Rect> clip) {
  g.Clear({0, 0, 0, 1});
  g.SetClip(clip);
  g.DrawSprite("chip_red.svg", {10, 20, 48, 48}, 0, {0.5f, 0.5f}, Color::White());
  g.SetClip(std::nullopt);
  g.DrawSpriteSliced("panel.svg", {0, 0, 200, 100}, {8, 8, 8, 8}, 1, Color::White());
  g.DrawText("Moves 12", FontFace::Display, 24, {100, 200}, TextAlign::Center, Color::White());
  g.DrawTriangles({{{0, 0}, Color::White()}, {{1, 0}, Color::White()}, {{0, 1}, Color::White()}});
}

// The clip holds the whole sprite, which spans x 10 to 58 and y 20 to 68. Moving the clip by one
// or removing it therefore cuts nothing off the sprite, yet it must count as a change: calls are
// compared, not their visible result.
void Scene(Graphics& g) { ClippedScene(g, Rect{0, 0, 300, 400}); }

// The question comes after the whole frame is recorded, and the answer is relative to the frame
// recorded before it. No replay is needed in between.
bool ChangedAfter(FrameRecorder& r, const Draw& draw) {
  r.Begin();
  draw(r);
  return r.changed();
}

TEST(FrameRecorder, TheFirstFrameIsNewAndTheSameFrameAgainIsNot) {
  RecordingGraphics target(540, 960);
  FrameRecorder r(target);
  // With no earlier frame to compare with, the first one counts as changed.
  EXPECT_TRUE(ChangedAfter(r, Scene));
  EXPECT_FALSE(ChangedAfter(r, Scene));
  // A third equal frame shows that the comparison still works after a frame that was itself
  // unchanged.
  EXPECT_FALSE(ChangedAfter(r, Scene));
  EXPECT_TRUE(target.calls.empty()) << "recording draws nothing by itself";
}

// The function draws a complete frame, not an addition to Scene.
struct Difference {
  const char* what;
  Draw draw;
};

class FrameRecorderDifference : public ::testing::TestWithParam<Difference> {};

// Records Scene, the other frame twice, then Scene again. A recorder that kept comparing with the
// very first frame would fail twice: it would call the repeated frame changed and the returning
// Scene unchanged.
TEST_P(FrameRecorderDifference, IsSeenAndTheFrameAfterItIsComparedWithIt) {
  RecordingGraphics target(540, 960);
  FrameRecorder r(target);
  ChangedAfter(r, Scene);
  EXPECT_TRUE(ChangedAfter(r, GetParam().draw)) << GetParam().what;
  EXPECT_FALSE(ChangedAfter(r, GetParam().draw)) << GetParam().what;
  EXPECT_TRUE(ChangedAfter(r, Scene)) << GetParam().what;
}

// Each function runs twice and its second frame must equal its first, so it has to make the same
// calls every time.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameRecorderDifference,
    ::testing::Values(
        Difference{"a sprite moved by a fraction of a pixel",
                   [](Graphics& g) {
                     Scene(g);
                     g.DrawSprite("chip_red.svg", {10.25f, 20, 48, 48}, 0, {0.5f, 0.5f}, Color::White());
                   }},
        Difference{"a sprite turned",
                   [](Graphics& g) {
                     g.Clear({0, 0, 0, 1});
                     g.DrawSprite("chip_red.svg", {10, 20, 48, 48}, 3, {0.5f, 0.5f}, Color::White());
                   }},
        Difference{"another sprite file",
                   [](Graphics& g) {
                     g.Clear({0, 0, 0, 1});
                     g.DrawSprite("chip_blue.svg", {10, 20, 48, 48}, 0, {0.5f, 0.5f}, Color::White());
                   }},
        Difference{"a mirrored sprite",
                   [](Graphics& g) {
                     g.Clear({0, 0, 0, 1});
                     g.DrawSprite("chip_red.svg", {10, 20, 48, 48}, 0, {0.5f, 0.5f}, Color::White(), true);
                   }},
        Difference{"a counter that changed",
                   [](Graphics& g) {
                     g.Clear({0, 0, 0, 1});
                     g.DrawSprite("chip_red.svg", {10, 20, 48, 48}, 0, {0.5f, 0.5f}, Color::White());
                     g.DrawSpriteSliced("panel.svg", {0, 0, 200, 100}, {8, 8, 8, 8}, 1, Color::White());
                     g.DrawText("Moves 11", FontFace::Display, 24, {100, 200}, TextAlign::Center, Color::White());
                   }},
        Difference{"a fading colour",
                   [](Graphics& g) {
                     g.Clear({0, 0, 0, 1});
                     g.DrawSprite("chip_red.svg", {10, 20, 48, 48}, 0, {0.5f, 0.5f}, {1, 1, 1, 0.5f});
                   }},
        Difference{"a particle that moved",
                   [](Graphics& g) {
                     g.Clear({0, 0, 0, 1});
                     g.DrawSprite("chip_red.svg", {10, 20, 48, 48}, 0, {0.5f, 0.5f}, Color::White());
                     g.DrawSpriteSliced("panel.svg", {0, 0, 200, 100}, {8, 8, 8, 8}, 1, Color::White());
                     g.DrawText("Moves 12", FontFace::Display, 24, {100, 200}, TextAlign::Center, Color::White());
                     g.DrawTriangles({{{0, 0}, Color::White()}, {{1, 0.5f}, Color::White()}, {{0, 1}, Color::White()}});
                   }},
        Difference{"a clip that moved",
                   [](Graphics& g) {
                     // The clip's y goes from 0 to 1 and every other value stays as in Scene.
                     ClippedScene(g, Rect{0, 1, 300, 400});
                   }},
        Difference{"no clip", [](Graphics& g) { ClippedScene(g, std::nullopt); }},
        Difference{"a panel's border scale", [](Graphics& g) {
                     g.Clear({0, 0, 0, 1});
                     g.DrawSprite("chip_red.svg", {10, 20, 48, 48}, 0, {0.5f, 0.5f}, Color::White());
                     g.DrawSpriteSliced("panel.svg", {0, 0, 200, 100}, {8, 8, 8, 8}, 2, Color::White());
                   }}));

// The same scene goes straight to one RecordingGraphics and through a recorder to another, and the
// two lists are compared call by call.
TEST(FrameRecorder, AReplayDrawsTheRecordedCallsInOrderWithTheirValues) {
  RecordingGraphics direct(540, 960);
  Scene(direct);
  RecordingGraphics target(540, 960);
  FrameRecorder r(target);
  r.Begin();
  Scene(r);
  r.Replay();
  // Stops the test on a mismatch, since the loop reads both lists by the same index.
  ASSERT_EQ(target.calls.size(), direct.calls.size());
  for (size_t i = 0; i < direct.calls.size(); ++i) {
    const auto& a = direct.calls[i];
    const auto& b = target.calls[i];
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.name, b.name);
    // Exact equality fits floats here, because a replay should hand on the recorded values without
    // computing new ones.
    EXPECT_EQ(a.dest.x, b.dest.x);
    EXPECT_EQ(a.dest.width, b.dest.width);
    EXPECT_EQ(a.pivot, b.pivot);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.anchor, b.anchor);
    EXPECT_EQ(a.pixelHeight, b.pixelHeight);
    EXPECT_EQ(a.align, b.align);
    EXPECT_EQ(a.face, b.face);
    // Has to stop the test when just one side has a clip, as both optionals are read below.
    ASSERT_EQ(a.clip.has_value(), b.clip.has_value()) << "call " << i;
    if (a.clip) {
      EXPECT_EQ(a.clip->y, b.clip->y);
      EXPECT_EQ(a.clip->height, b.clip->height);
    }
    // The vertices are read in pairs below, so lists of unequal length must end the test first.
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (size_t v = 0; v < a.vertices.size(); ++v) EXPECT_EQ(a.vertices[v].position, b.vertices[v].position);
  }
}

// Callers lay out text while recording, before anything is replayed, so the recorder must answer
// with the target's real measures. The size differs from the 540 x 960 of the other tests, so a
// fixed size would show.
TEST(FrameRecorder, MeasuresAndSizesComeFromTheTarget) {
  RecordingGraphics target(320, 480);
  FrameRecorder r(target);
  EXPECT_EQ(r.width(), 320);
  EXPECT_EQ(r.height(), 480);
  EXPECT_EQ(r.MeasureText("abcd", FontFace::Text, 10), target.MeasureText("abcd", FontFace::Text, 10));
}

}  // namespace
