// The swap: kept when it makes a line (one move), played back when it does not (no move), refused when
// the session does not allow it; mixes, the instant and silent exchanges, teleports and the push.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "board/field_hooks.hpp"
#include "board/slot_teleport.hpp"
#include "pieces/chip_type_behaviour.hpp"
#include "tests/session/swap_scene.hpp"

namespace {

using swap_test::SwapScene;

// Here the control's real handler is in place, so a drag travels from the input through the
// control to the animation, which moves the chips and reports to the session. The tests step
// frames while animation->swaping holds, then compare holders, positions and counters.
class Swap : public SwapScene {
 public:
  // Drags the chip of (x, y) toward `side` with the mouse; the swap starts on the second frame.
  void DragSwap(int x, int y, Side side) {
    // 60 pixels is past the 48 pixel drag threshold; Side::Bottom, for example, gives (0, -60).
    const Vec2 d{60.0f * float(Utils::SideOffsetX(side)), 60.0f * float(Utils::SideOffsetY(side))};
    // The whole drag takes three frames, so the swap has already advanced by the release frame
    // when this returns. Tests that count frames or measure from the very start feed the press and
    // the move themselves.
    MouseDrag(ScreenOf(x, y), d);
  }
  // The three counts are compared as one value. The expected values are written in braces by
  // position, so the order moves, events, swaps must not change.
  struct Counters {
    int moves, events, swaps;
    bool operator==(const Counters&) const = default;
  };
  static ChipTypeBehaviour* TypeOf(Chip* c) { return c->sceneObject()->GetBehaviour<ChipTypeBehaviour>(); }
  Counters Now() const { return {session->movesCount, session->eventCount, session->swapEvent}; }
};

// The bottom row is A A B A. Exchanging its last two chips gives A A A B, so it is the partner,
// not the dragged chip, that completes the line.
TEST_F(Swap, ASwapThatMakesALineIsKeptAndCostsAMove) {
  Chip* a = ChipAt(2, 0);
  Chip* b = ChipAt(3, 0);
  const Counters before = Now();
  const int idBefore = session->lastMovementId;
  const Vec2 posA = SlotPosition(2, 0);
  const Vec2 posB = SlotPosition(3, 0);
  // Horizontal: the dragged chip bows up on its way, the other one down.
  float highestA = 0, lowestB = 0;
  Frame([&](InputState& in) {
    in.MouseMove(ScreenOf(2, 0));
    in.MouseButton(0, true);
  });
  // The button is never released in this test: the swap starts from the movement and does not wait
  // for the release.
  Frame([&](InputState& in) { in.MouseMove(ScreenOf(2, 0) + Vec2{60, 0}); });
  ASSERT_TRUE(animation->swaping);
  // session->animate is raised for as long as the swap runs and has to be back at 0 afterwards,
  // since a session that is still animating refuses further swaps.
  EXPECT_EQ(session->animate, 1);
  int frames = 0;
  // The limit turns a swap that never ends into a failed check instead of a hanging test.
  while (animation->swaping && frames < 100) {
    highestA = std::max(highestA, a->sceneObject()->position().y - posA.y);
    lowestB = std::min(lowestB, b->sceneObject()->position().y - posB.y);
    Frame();
    ++frames;
  }
  EXPECT_NEAR(highestA, 0.2f, 0.01f);
  EXPECT_NEAR(lowestB, -0.2f, 0.01f);
  // At 60 frames a second 0.2 seconds is 12 frames; one more is allowed for rounding at the end.
  EXPECT_LE(frames, 13);  // 0.2 seconds

  EXPECT_EQ(session->animate, 0);
  EXPECT_EQ(ChipAt(3, 0), a);
  EXPECT_EQ(ChipAt(2, 0), b);
  // Exact equality is intended: the chips must be set onto the cell centres at the end, not left
  // at the last interpolated point.
  EXPECT_EQ(a->sceneObject()->position(), posB);
  EXPECT_EQ(b->sceneObject()->position(), posA);
  EXPECT_EQ(Now(), (Counters{before.moves - 1, before.events + 1, before.swaps + 1}));
  EXPECT_EQ(a->movementID, idBefore + 1);
  EXPECT_EQ(b->movementID, idBefore + 2);  // the partner ends with the newest id
  EXPECT_TRUE(Played("SwapSuccess"));
  EXPECT_FALSE(Played("SwapFailed"));
  // The field's own table of chip ids has to follow the slots, or matching would work from the old
  // arrangement.
  EXPECT_EQ(fa->field->chips(3, 0), a->id);
  EXPECT_EQ(fa->field->chips(2, 0), b->id);
}

// Row 3 becomes D C E, and neither chip finds two equal neighbours in line, so the swap is undone.
// The attempt still counts as an event, but neither as a move nor as a successful swap.
TEST_F(Swap, ASwapWithoutAMatchPlaysBackOnTheOtherSideAndCostsNoMove) {
  Chip* a = ChipAt(0, 3);
  Chip* b = ChipAt(1, 3);
  const Counters before = Now();
  const Vec2 posA = SlotPosition(0, 3);
  const Vec2 posB = SlotPosition(1, 3);
  Frame([&](InputState& in) {
    in.MouseMove(ScreenOf(0, 3));
    in.MouseButton(0, true);
  });
  Frame([&](InputState& in) { in.MouseMove(ScreenOf(0, 3) + Vec2{60, 0}); });
  ASSERT_TRUE(animation->swaping);
  float highestA = 0, lowestA = 0;
  float furthestA = 0;
  int frames = 0;
  while (animation->swaping && frames < 100) {
    const Vec2 p = a->sceneObject()->position();
    highestA = std::max(highestA, p.y - posA.y);
    lowestA = std::min(lowestA, p.y - posA.y);
    furthestA = std::max(furthestA, p.x - posA.x);
    Frame();
    ++frames;
  }
  // There above the row, back below it: a closed loop that reaches the other cell.
  EXPECT_NEAR(highestA, 0.2f, 0.01f);
  EXPECT_NEAR(lowestA, -0.2f, 0.01f);
  EXPECT_NEAR(furthestA, posB.x - posA.x, 0.01f);
  // Two passes of 0.2 seconds make 24 frames, and the bounds leave a little room on both sides.
  EXPECT_GE(frames, 20);
  EXPECT_LE(frames, 26);

  EXPECT_EQ(session->animate, 0);
  EXPECT_EQ(ChipAt(0, 3), a);
  EXPECT_EQ(ChipAt(1, 3), b);
  EXPECT_EQ(a->sceneObject()->position(), posA);
  EXPECT_EQ(b->sceneObject()->position(), posB);
  EXPECT_EQ(Now(), (Counters{before.moves, before.events + 1, before.swaps}));
  EXPECT_TRUE(Played("SwapFailed"));
  EXPECT_FALSE(Played("SwapSuccess"));
  // The chips sit still where they started.
  Frames(10);
  EXPECT_EQ(session->gravity, 0);
  EXPECT_EQ(a->sceneObject()->position(), posA);
}

// This exchange makes no line either, so the chip travels both ways and a single swap shows both
// bows: one on the way there, the other on the way back.
TEST_F(Swap, AVerticalSwapBowsSideways) {
  Chip* a = ChipAt(0, 3);
  const Vec2 posA = SlotPosition(0, 3);
  DragSwap(0, 3, Side::Bottom);
  float right = 0, left = 0;
  while (animation->swaping) {
    right = std::max(right, a->sceneObject()->position().x - posA.x);
    left = std::min(left, a->sceneObject()->position().x - posA.x);
    Frame();
  }
  EXPECT_NEAR(right, 0.2f, 0.01f);
  EXPECT_NEAR(left, -0.2f, 0.01f);
}

TEST_F(Swap, AForcedSwapIsKeptWithoutAMatchAndCostsAMove) {
  Chip* a = ChipAt(0, 3);
  Chip* b = ChipAt(1, 3);
  const Counters before = Now();
  // This is the pair that is played back in the test above. The third argument forces the swap to
  // stay, and the call goes straight to the animation without any input.
  animation->SwapTwoItem(a, b, true);
  ASSERT_TRUE(FramesUntil([&] { return SwapOver(); }));
  EXPECT_EQ(ChipAt(1, 3), a);
  EXPECT_EQ(ChipAt(0, 3), b);
  EXPECT_EQ(Now(), (Counters{before.moves - 1, before.events + 1, before.swaps + 1}));
  EXPECT_TRUE(Played("SwapSuccess"));
}

// Most cases block the swap of (2, 0) to the right, which would otherwise make a line, so a
// refusal can only come from the arranged obstacle. All cases share one field, so each undo must
// restore what its arrange changed.
TEST_F(Swap, RefusedSwapsChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(Swap&)> arrange;
    std::function<void(Swap&)> undo;
    int x, y;
    Side side;
  } cases[] = {
      {"swaps are not allowed", [](Swap& t) { t.animation->iteraction = false; },
       [](Swap& t) { t.animation->iteraction = true; }, 2, 0, Side::Right},
      {"the session is not playing", [](Swap& t) { t.session->isPlaying = false; },
       [](Swap& t) { t.session->isPlaying = true; }, 2, 0, Side::Right},
      {"a chip is falling", [](Swap&) { ChipAt(0, 1)->set_gravity(true); },
       [](Swap&) { ChipAt(0, 1)->set_gravity(false); }, 2, 0, Side::Right},
      {"a match is being resolved", [](Swap&) { TypeOf(ChipAt(0, 1))->set_matching(true); },
       [](Swap&) { TypeOf(ChipAt(0, 1))->set_matching(false); }, 2, 0, Side::Right},
      {"no move is left", [](Swap& t) { t.session->movesCount = 0; }, [](Swap& t) { t.session->movesCount = 10; }, 2, 0,
       Side::Right},
      {"no time is left on a time level",
       [](Swap& t) {
         // The time left matters only under this limitation. The undo puts the limitation back and
         // leaves timeLeft at 0, which does not stop the allowed swap at the end.
         LevelProfile::main()->limitation = Limitation::Time;
         t.session->timeLeft = 0;
       },
       [](Swap&) { LevelProfile::main()->limitation = Limitation::Moves; }, 2, 0, Side::Right},
      {"the neighbour slot has no chip", [](Swap&) {}, [](Swap&) {}, 2, 3, Side::Right},
      {"there is no neighbour slot", [](Swap&) {}, [](Swap&) {}, 3, 0, Side::Right},
      {"the neighbour is under a block",
       [](Swap&) { Slot::GetSlot(3, 0)->block = Slot::GetSlot(3, 0)->sceneObject()->AddBehaviour<BlockInterface>(); },
       [](Swap&) { Slot::GetSlot(3, 0)->block.reset(); }, 2, 0, Side::Right},
      {"the dragged chip is under a block",
       [](Swap&) { Slot::GetSlot(2, 0)->block = Slot::GetSlot(2, 0)->sceneObject()->AddBehaviour<BlockInterface>(); },
       [](Swap&) { Slot::GetSlot(2, 0)->block.reset(); }, 2, 0, Side::Right},
      {"the neighbour is being destroyed", [](Swap&) { ChipAt(3, 0)->destroying = true; },
       [](Swap&) { ChipAt(3, 0)->destroying = false; }, 2, 0, Side::Right},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The snapshot runs column by column, and the check below must walk in the same order to match
    // the index. The empty slot (3, 3) is recorded as null and has to stay empty.
    std::vector<Chip*> chips;
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y) chips.push_back(ChipAt(x, y));
    c.arrange(*this);
    // The counters are read after the obstacle is in place, because the case without moves changes
    // movesCount itself.
    const Counters before = Now();
    DragSwap(c.x, c.y, c.side);
    EXPECT_FALSE(animation->swaping);
    EXPECT_EQ(session->animate, 0);
    // 30 frames outlast a complete swap there and back, about 24, so a swap that started late
    // would show up in the counters.
    Frames(30);
    EXPECT_EQ(Now(), before);
    size_t i = 0;
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y) EXPECT_EQ(ChipAt(x, y), chips[i++]) << x << ", " << y;
    c.undo(*this);
  }
  EXPECT_FALSE(Played("SwapFailed"));
  EXPECT_FALSE(Played("SwapSuccess"));
  // With the last move left the swap is still allowed.
  session->movesCount = 1;
  DragSwap(2, 0, Side::Right);
  EXPECT_TRUE(animation->swaping);
}

// An exact diagonal sends two requests, up and then right. The first starts the swap with the slot
// above; the second arrives while that one is running and must leave the right neighbour alone.
TEST_F(Swap, ADiagonalDragStartsOneSwapAndTheSecondRequestIsRefused) {
  Chip* right = ChipAt(2, 1);
  const Vec2 rightAt = right->sceneObject()->position();
  Frame([&](InputState& in) {
    in.MouseMove(ScreenOf(1, 1));
    in.MouseButton(0, true);
  });
  Frame([&](InputState& in) { in.MouseMove(ScreenOf(1, 1) + Vec2{60, 60}); });
  // A value of 2 would mean that both requests had started a swap.
  EXPECT_EQ(session->animate, 1);
  while (animation->swaping) {
    EXPECT_EQ(right->sceneObject()->position(), rightAt);
    Frame();
  }
  EXPECT_EQ(ChipAt(2, 1), right);
}

// The pieces are ordinary chips renamed by hand, and the row added to session->mixes makes the
// pair a mix. A mix needs no line, and its second piece stays put while the first travels onto it.
TEST_F(Swap, AMixMovesOnlyTheDraggedPieceAndChargesTheMoveAfterALittleWhile) {
  Chip* a = ChipAt(0, 2);
  Chip* b = ChipAt(1, 2);
  a->chipType = "Ladybird";
  b->chipType = "Ladybird";
  session->mixes.push_back({{"Ladybird", "Ladybird"}, "LadybirdsMix"});
  const Counters before = Now();
  const Vec2 posB = SlotPosition(1, 2);
  DragSwap(0, 2, Side::Right);
  ASSERT_TRUE(animation->swaping);
  while (animation->swaping) {
    EXPECT_EQ(b->sceneObject()->position(), posB);
    Frame();
  }
  EXPECT_NEAR(Vec2::Distance(a->sceneObject()->position(), posB), 0, 1e-5);
  // The movement is over, but the session is held busy until the move has been charged, so no
  // other swap can start in between.
  EXPECT_EQ(session->animate, 1);
  EXPECT_EQ(Now(), before);
  // The charge comes at about 0.3 seconds: 17 frames are 0.283 seconds, just before it, and two
  // more make 0.317, just after.
  Frames(17);  // 0.28 s
  EXPECT_EQ(session->animate, 1);
  EXPECT_EQ(Now(), before);
  Frames(2);
  EXPECT_EQ(session->animate, 0);
  // A mix is no event and no swap of its own; the mixed pieces count theirs.
  EXPECT_EQ(Now(), (Counters{before.moves - 1, before.events, before.swaps}));
  EXPECT_FALSE(Played("SwapFailed"));
  EXPECT_FALSE(Played("SwapSuccess"));
}

TEST_F(Swap, AChipThatVanishesMidSwapAbandonsItUncharged) {
  Chip* a = ChipAt(2, 0);
  Chip* b = ChipAt(3, 0);
  const Counters before = Now();
  DragSwap(2, 0, Side::Right);
  ASSERT_TRUE(animation->swaping);
  // The partner is destroyed while the swap is under way. The swap must notice this, lower
  // session->animate again and leave the dragged chip in its own slot; a count left raised would
  // block later swaps.
  b->sceneObject()->Destroy();
  Frames(3);
  EXPECT_FALSE(animation->swaping);
  EXPECT_EQ(session->animate, 0);
  EXPECT_EQ(Now(), before);
  EXPECT_EQ(ChipAt(2, 0), a);
}

// The two slots need not be neighbours. The call changes the holders and hands out movement ids at
// once, first to the first chip and then to the second, without counting an event. The chips then
// reach their new slots by their own movement over the next frames.
TEST_F(Swap, SwapTwoItemNowExchangesHoldersAtOnceAndTheChipsTravelThere) {
  Chip* a = ChipAt(0, 0);
  Chip* b = ChipAt(2, 2);
  const int id = session->lastMovementId;
  animation->SwapTwoItemNow(a, b);
  EXPECT_EQ(ChipAt(2, 2), a);
  EXPECT_EQ(ChipAt(0, 0), b);
  EXPECT_EQ(a->movementID, id + 1);
  EXPECT_EQ(b->movementID, id + 2);
  EXPECT_EQ(Now().events, 0);
  Frame();
  EXPECT_TRUE(a->move);
  ASSERT_TRUE(FramesUntil([&] { return session->gravity == 0 && !a->move && !b->move; }));
  EXPECT_EQ(a->sceneObject()->position(), SlotPosition(2, 2));
  EXPECT_EQ(b->sceneObject()->position(), SlotPosition(0, 0));

  // A chip exchanged with itself stays where it is. After that a block on either slot, here the
  // one now holding b, makes the call do nothing.
  animation->SwapTwoItemNow(a, a);
  EXPECT_EQ(ChipAt(2, 2), a);
  Slot::GetSlot(0, 0)->block = Slot::GetSlot(0, 0)->sceneObject()->AddBehaviour<BlockInterface>();
  animation->SwapTwoItemNow(a, b);
  EXPECT_EQ(ChipAt(2, 2), a);
  EXPECT_EQ(ChipAt(0, 0), b);
}

TEST_F(Swap, AnalizSwapExchangesSilentlyAndTwiceRestores) {
  Chip* a = ChipAt(1, 0);
  Chip* b = ChipAt(1, 1);
  const Vec2 posA = a->sceneObject()->position();
  const int id = session->lastMovementId;
  // The move names two cells, (1, 0) and (1, 1), not two chips. Applying it again therefore
  // exchanges whatever the cells hold by then, which restores the start.
  const SessionAssistant::Move move{1, 0, 1, 1, std::nullopt, 0};
  SessionAssistant::AnalizSwap(move);
  EXPECT_EQ(ChipAt(1, 1), a);
  EXPECT_EQ(ChipAt(1, 0), b);
  EXPECT_EQ(fa->field->chips(1, 1), a->id);
  // Only the holders and the field's table change. The chip stays where it is drawn, so an
  // arrangement can be tried and taken back without anything showing.
  EXPECT_EQ(a->sceneObject()->position(), posA);
  SessionAssistant::AnalizSwap(move);
  EXPECT_EQ(ChipAt(1, 0), a);
  EXPECT_EQ(ChipAt(1, 1), b);
  EXPECT_EQ(session->lastMovementId, id);
  EXPECT_EQ(session->eventCount, 0);
  SessionAssistant::AnalizSwap(2, 3, 3, 3);  // no chip on one side: nothing
  EXPECT_EQ(ChipAt(3, 3), nullptr);
}

TEST_F(Swap, ExplodePushesChipsWithinTheRadiusByTheSquareOfTheirNearness) {
  // Centre on slot (0, 0), radius 1.5, force 10; cells are 0.7 apart.
  struct Case {
    int x, y;
    Vec2 impulse;
  } cases[] = {
      {0, 0, {0, 0}}, {1, 0, {1.99111f, 0}}, {1, 1, {0.80936f, 0.80936f}}, {2, 0, {0.06222f, 0}}, {0, 2, {0, 0.06222f}},
      {3, 0, {0, 0}}, {2, 1, {0, 0}},  // 1.565 away
  };
  // The push is force x offset x ((radius - distance) / radius) squared. For (1, 0) that is 10 x
  // 0.7 x (0.8 / 1.5) squared = 1.991. The chip at the centre has no offset and gets none, and
  // from the radius outward there is no push.
  animation->Explode(SlotPosition(0, 0), 1.5f, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    EXPECT_NEAR(ChipAt(c.x, c.y)->impulse.x, c.impulse.x, 1e-4);
    EXPECT_NEAR(ChipAt(c.x, c.y)->impulse.y, c.impulse.y, 1e-4);
  }
  // Pushes add up.
  animation->Explode(SlotPosition(0, 0), 1.5f, 10);
  EXPECT_NEAR(ChipAt(1, 0)->impulse.x, 2 * 1.99111f, 2e-4);
}

TEST_F(Swap, TeleportShrinksTheChipIntoItsNewSlotAndGrowsItBack) {
  Chip* chip = ChipAt(0, 3);
  Slot* target = Slot::GetSlot(3, 3);
  // The board's teleport slots reach the animation through this hook.
  ASSERT_TRUE(FieldHooks::current().teleportChip);
  FieldHooks::current().teleportChip(chip, target);
  // The target holds the chip from the moment of the call, before any frame has run. Only can_move
  // stays off until the chip has grown back, which is what the loop below waits for.
  EXPECT_EQ(target->GetChip(), chip);
  EXPECT_FALSE(chip->can_move);
  int frames = 0;
  float smallest = 1;
  while (!chip->can_move && frames < 60) {
    smallest = std::min(smallest, chip->sceneObject()->localScale().x);
    Frame();
    ++frames;
  }
  EXPECT_EQ(smallest, 0);
  // The scale moves toward its goal along the diagonal, so x changes by 8 (then 12) x dt / sqrt(2) a
  // frame: 11 frames to shrink and 8 to grow back at 60 frames a second.
  EXPECT_EQ(frames, 11 + 8);
  EXPECT_EQ(chip->sceneObject()->localScale(), (Vec2{1, 1}));
  EXPECT_EQ(chip->sceneObject()->position(), target->sceneObject()->position());
  EXPECT_TRUE(chip->can_move);
}

TEST_F(Swap, ATeleportSlotSendsItsRestingChipThroughTheAnimation) {
  Chip* chip = ChipAt(0, 3);
  SlotTeleport* teleport = Slot::GetSlot(0, 3)->sceneObject()->AddBehaviour<SlotTeleport>();
  teleport->targetID = 1 + 3;  // column 3 of the top profile row: field cell (3, 3)
  Frame();
  // Initialize is called by hand because the field was built before this teleport existed. The
  // frame after it lets the teleport find its resting chip and send it.
  teleport->Initialize();
  Frame();
  EXPECT_EQ(ChipAt(3, 3), chip);
  EXPECT_FALSE(chip->can_move);
  ASSERT_TRUE(FramesUntil([&] { return chip->can_move; }));
  EXPECT_EQ(chip->sceneObject()->position(), SlotPosition(3, 3));
}

// A refusal is complete when the call returns: the chip keeps its slot and can still move, so no
// frames need to run. A target is refused when it already holds a chip, and also when its gravity
// is off.
TEST_F(Swap, TeleportRefusesATakenOrClosedTarget) {
  Chip* chip = ChipAt(0, 3);
  animation->TeleportChip(chip, Slot::GetSlot(1, 3));  // holds a chip
  EXPECT_EQ(ChipAt(0, 3), chip);
  EXPECT_TRUE(chip->can_move);
  Slot::GetSlot(3, 3)->gravity = false;
  animation->TeleportChip(chip, Slot::GetSlot(3, 3));
  EXPECT_EQ(ChipAt(0, 3), chip);
  EXPECT_EQ(ChipAt(3, 3), nullptr);
}

TEST_F(Swap, TheControlAddsChipSwapAfterAHandlerAlreadyThere) {
  int earlier = 0;
  // Clearing first removes the handler added by the fixture's control, so the swap seen at the end
  // comes from the second control alone.
  ControlAssistant::swap() = nullptr;
  ControlAssistant::swap() = [&](Chip*, Side) { ++earlier; };
  SceneObject::Create("SecondControl")->AddBehaviour<ControlAssistant>();
  // One call reaches both handlers: the earlier one counts, and the one added by the new control
  // starts the swap at once.
  ControlAssistant::swap()(ChipAt(2, 0), Side::Right);
  EXPECT_EQ(earlier, 1);
  EXPECT_TRUE(animation->swaping);
}

}  // namespace
