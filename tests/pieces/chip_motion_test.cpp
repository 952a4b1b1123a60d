// Chip motion: the accelerating fall, the spring after a push, arrival, hand-over between holders, and the
// session's gravity counter that follows the chips' flags.
#include <gtest/gtest.h>

#include <cmath>

#include "pieces/simple_chip.hpp"
#include "tests/pieces/piece_field.hpp"

namespace piece_test {
namespace {

class ChipMotion : public PieceField {
 protected:
  // A red chip resting in slot (x, y) with a listener for its hits.
  Chip* Resting(int x, int y) {
    Chip* c = Place("SimpleChipRed", x, y);
    Ears* ears = c->sceneObject()->AddBehaviour<Ears>();
    Frames(2);
    EXPECT_FALSE(c->move);
    EXPECT_EQ(ears->hits, 1);  // it arrived where it was made
    ears->hits = 0;
    return c;
  }
  static int Hits(Chip* c) { return c->sceneObject()->GetBehaviour<Ears>()->hits; }
  static Vec2 Holder(Chip* c) { return c->parentSlot->sceneObject()->position(); }
  Log::Capture log;
};

TEST_F(ChipMotion, FromRestItStartsAtThreeAndGainsTwentyPerSecondUpToSeventeen) {
  Build({"o"});
  Chip* c = Resting(0, 0);
  ASSERT_EQ(session->gravity, 0);
  const int id = c->movementID;
  c->sceneObject()->set_position(Holder(c) + Vec2{0, 12});  // far enough to reach the limit

  float expected = 3;
  bool reachedLimit = false;
  for (int frame = 1;; ++frame) {
    ASSERT_LT(frame, 200);
    Frames(1);
    if (!c->move) break;
    expected = std::min(expected + 20 * kDt, 17.0f);
    ASSERT_FLOAT_EQ(c->velocity, expected) << "frame " << frame;
    ASSERT_LE(c->velocity, Chip::velocityLimit);
    reachedLimit |= c->velocity == 17.0f;
    EXPECT_EQ(session->gravity, 1);
  }
  EXPECT_TRUE(reachedLimit);
  EXPECT_EQ(c->sceneObject()->position(), Holder(c));
  EXPECT_EQ(c->velocity, 0);
  EXPECT_EQ(Hits(c), 1);
  EXPECT_TRUE(Played("ChipHit"));
  EXPECT_GT(c->movementID, id);
  EXPECT_EQ(session->gravity, 0);
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

TEST_F(ChipMotion, ANewChipIsAlreadyTravellingAndStartsAtOne) {
  Build({"o"});
  Chip* c = Place("SimpleChipBlue", 0, 0, {0, 2});
  EXPECT_TRUE(c->move);
  EXPECT_TRUE(c->gravity());
  EXPECT_EQ(session->gravity, 1);
  Frames(1);
  EXPECT_FLOAT_EQ(c->velocity, 1 + 20 * kDt);
  EXPECT_TRUE(FramesUntil([&] { return !c->move; }));
  EXPECT_EQ(c->sceneObject()->position(), Holder(c));
  EXPECT_EQ(session->gravity, 0);
}

TEST_F(ChipMotion, ADiagonalFallMovesAtTheSpeedAlongTheDiagonal) {
  Build({"o"});
  Chip* c = Resting(0, 0);
  const Vec2 start = Holder(c) + Vec2{2, 2};
  c->sceneObject()->set_position(start);
  Frames(1);
  const Vec2 step = c->sceneObject()->position() - start;
  EXPECT_NEAR(step.magnitude(), (3 + 20 * kDt) * kDt, 1e-5);
  EXPECT_NEAR(step.x, step.y, 1e-6);
  EXPECT_LT(step.x, 0);
}

struct PushCase {
  Vec2 impulse;
  float speed;   // after the cut to 6
  bool springs;  // a slight push settles in its first frame
};

class ChipPush : public ChipMotion, public ::testing::WithParamInterface<PushCase> {};

TEST_P(ChipPush, APushSpringsBackExactlyToTheHolderAndReportsOneHit) {
  Build({"ooo", "ooo"});
  Chip* c = Resting(1, 1);
  const Vec2 rest = Holder(c);
  c->impulse = GetParam().impulse;
  Frames(1);
  if (!GetParam().springs) {
    EXPECT_EQ(c->sceneObject()->position(), rest);
    EXPECT_EQ(c->impulse, Vec2{});
    EXPECT_EQ(Hits(c), 1);
    EXPECT_EQ(session->gravity, 0);
    return;
  }
  // The first step: the push (cut to 6 units per second) and the pull toward the rest point.
  Vec2 expected = rest + GetParam().impulse.normalized() * GetParam().speed * kDt;
  expected += (rest - expected) * kDt;
  EXPECT_NEAR(c->sceneObject()->position().x, expected.x, 1e-5);
  EXPECT_NEAR(c->sceneObject()->position().y, expected.y, 1e-5);
  EXPECT_TRUE(c->move);
  EXPECT_EQ(session->gravity, 1);

  ASSERT_TRUE(FramesUntil([&] { return c->impulse == Vec2{}; }));
  EXPECT_EQ(c->sceneObject()->position(), rest);
  EXPECT_EQ(c->impulsParent.z, -1);
  EXPECT_FALSE(c->move);
  EXPECT_EQ(Hits(c), 1);
  EXPECT_EQ(session->gravity, 0);
  Frames(10);  // settled for good: no second hit, no fall
  EXPECT_EQ(Hits(c), 1);
  EXPECT_EQ(c->sceneObject()->position(), rest);
}

INSTANTIATE_TEST_SUITE_P(Pushes, ChipPush,
                         ::testing::Values(PushCase{{3, 4}, 5, true}, PushCase{{30, 40}, 6, true},
                                           PushCase{{0, -6.5f}, 6, true}, PushCase{{-1, 0}, 1, false}));

TEST_F(ChipMotion, AHolderThatPassesTheChipOnKeepsItFallingWithoutAStop) {
  Build({"o", "o", "o"});
  Chip* c = Resting(0, 2);
  Slot* middle = Slot::GetSlot(0, 1);
  Slot* bottom = Slot::GetSlot(0, 0);
  middle->sceneObject()->GetBehaviour<Reaction>()->next = bottom;
  middle->SetChip(c);
  float last = 0;
  Vec2 before = c->sceneObject()->position();
  const float bottomY = bottom->sceneObject()->position().y;
  ASSERT_TRUE(FramesUntil([&] {
    const Vec2 now = c->sceneObject()->position();
    if (c->move) {
      EXPECT_GE(c->velocity, last) << "the fall slowed down";
      last = c->velocity;
      // Every step is a full step at the current speed, passing the middle slot included; only the last
      // one, onto the bottom holder, may be shorter.
      if (now.y != bottomY) {
        EXPECT_NEAR(before.y - now.y, c->velocity * kDt, 1e-5) << "at y " << now.y;
      }
    }
    before = now;
    return !c->move && c->parentSlot == bottom->slotForChip;
  }));
  EXPECT_EQ(middle->sceneObject()->GetBehaviour<Reaction>()->calls, 1);
  EXPECT_EQ(Hits(c), 1);  // only the final arrival
  EXPECT_EQ(c->sceneObject()->position(), bottom->sceneObject()->position());
  EXPECT_EQ(session->gravity, 0);
}

TEST_F(ChipMotion, WhilePiecesAreMatchedARestingChipWaitsButAFallingOneGoesOn) {
  Build({"ooo", "ooo", "ooo"});
  Chip* resting = Resting(0, 2);
  Chip* matched = Resting(2, 0);
  Chip* falling = Place("SimpleChipGreen", 1, 0, {0, 3});
  matched->sceneObject()->GetBehaviour<SimpleChip>()->set_matching(true);
  EXPECT_EQ(session->matching, 1);
  Slot::GetSlot(0, 0)->SetChip(resting);
  const Vec2 before = resting->sceneObject()->position();
  EXPECT_TRUE(FramesUntil([&] { return !falling->move; }));
  EXPECT_EQ(falling->sceneObject()->position(), Holder(falling));
  EXPECT_EQ(resting->sceneObject()->position(), before);
  EXPECT_FALSE(resting->move);
  Frames(5);  // nothing moves now: gravity 0 and matching 1 keep the field still
  EXPECT_EQ(resting->sceneObject()->position(), before);
  matched->sceneObject()->GetBehaviour<SimpleChip>()->set_matching(false);
  EXPECT_TRUE(FramesUntil([&] { return !resting->move && resting->sceneObject()->position() == Holder(resting); }));
  EXPECT_TRUE(Calm());
}

TEST_F(ChipMotion, NothingMovesWhenNotPlayingOrWhenTheChipMayNotMove) {
  Build({"o", "o"});
  Chip* c = Resting(0, 1);
  Slot::GetSlot(0, 0)->SetChip(c);
  const Vec2 before = c->sceneObject()->position();
  session->isPlaying = false;
  Frames(5);
  EXPECT_EQ(c->sceneObject()->position(), before);
  session->isPlaying = true;
  c->can_move = false;
  Frames(5);
  EXPECT_EQ(c->sceneObject()->position(), before);
  c->can_move = true;
  EXPECT_TRUE(FramesUntil([&] { return c->sceneObject()->position() == Holder(c) && !c->move; }));
}

TEST_F(ChipMotion, AChipLeftWithoutAHolderDestroysItself) {
  Build({"o"});
  Chip* c = Resting(0, 0);
  Ref<SceneObject> o = c->sceneObject();
  c->parentSlot.reset();
  Frames(1);
  EXPECT_TRUE(c->destroying);
  EXPECT_TRUE(FramesUntil([&] { return !o; }));
  EXPECT_TRUE(Calm());
}

// The counter equals the flags set: chips destroyed or switched off mid-flight take their part with them.
TEST_F(ChipMotion, ChipsThatGoMidFlightLowerTheCounters) {
  Build({"ooo"});
  Chip* a = Place("SimpleChipRed", 0, 0, {0, 5});
  Chip* b = Place("SimpleChipGreen", 1, 0, {0, 5});
  Chip* d = Place("SimpleChipBlue", 2, 0, {0, 5});
  Frames(2);
  ASSERT_EQ(session->gravity, 3);
  d->sceneObject()->GetBehaviour<SimpleChip>()->set_matching(true);
  ASSERT_EQ(session->matching, 1);

  a->sceneObject()->Destroy();
  EXPECT_EQ(session->gravity, 3);  // destruction is carried out at the end of the frame
  Frames(1);
  EXPECT_EQ(session->gravity, 2);

  b->sceneObject()->SetActive(false);
  EXPECT_EQ(session->gravity, 1);

  d->sceneObject()->SetActive(false);
  EXPECT_EQ(session->gravity, 0);
  EXPECT_EQ(session->matching, 0);
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

TEST_F(ChipMotion, AFullColumnFallsAndTheCountersComeBackToZero) {
  Build({"ooo", "ooo", "ooo", "ooo"});
  std::vector<Chip*> chips;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 4; ++y) chips.push_back(Place("SimpleChipYellow", x, y, {0.f, 3.f + float(y)}));
  EXPECT_EQ(session->gravity, 12);
  EXPECT_TRUE(FramesUntil([&] { return Calm(); }));
  for (Chip* c : chips) {
    EXPECT_EQ(c->sceneObject()->position(), Holder(c));
    EXPECT_FALSE(c->move);
  }
  EXPECT_EQ(session->lastMovementId, 12);  // each arrival took a new id
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
}

}  // namespace
}  // namespace piece_test
