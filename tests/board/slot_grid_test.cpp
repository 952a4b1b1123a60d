// Building the slot grid from a profile: positions, links, walls, wall pieces, holders, teleports.
#include <gtest/gtest.h>

#include <string>

#include "board/field_assistant.hpp"
#include "board/level_profile.hpp"
#include "board/slot.hpp"
#include "board/slot_gravity.hpp"
#include "board/slot_teleport.hpp"
#include "pieces/chip.hpp"
#include "platform/log.hpp"
#include "platform/world.hpp"
#include "presentation/content_assistant.hpp"
#include "session/session_assistant.hpp"

namespace {

// Builds small slot grids from level profiles and checks the links, walls, gravity, teleports and
// chip holders that result. The fixture registers the content factories, this one among them, and
// creates the field assistant; a test then fills a profile and calls Build, which steps the world
// until the build routine is over. Profile rows count down from the top and field rows up from the
// bottom, so a profile row r is field row height - 1 - r. The teleport id and score tests need no
// grid and make their own World.
SceneObject* PlainSlot() {
  SceneObject* o = SceneObject::Create("SlotEmpty");
  o->AddBehaviour<SlotForChip>();
  o->AddBehaviour<SlotGravity>();
  o->AddBehaviour<SlotTeleport>();
  o->AddBehaviour<Slot>();
  return o;
}

// Chains the two build routines in one coroutine, with the linking step between them. The flag is
// set last, so a caller that sees it true knows that both routines have finished.
struct Builder : Behaviour {
  bool done = false;
  Routine Build() {
    FieldAssistant* fa = FieldAssistant::main();
    co_await fa->SlotsBuilding();
    Slot::Initialize();
    co_await fa->WallsBuilding();
    done = true;
  }
};

class SlotGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject* contentObject = SceneObject::Create("ContentAssistant");
    // The object stays inactive until its item list is filled, so nothing that runs on activation
    // can meet an empty list.
    contentObject->SetActive(false);
    auto* content = contentObject->AddBehaviour<ContentAssistant>();
    content->cItems = {{"SlotEmpty", PlainSlot, "board"},
                       {"Wall", [] { return SceneObject::Create("Wall"); }, "board"},
                       {"SugarDrop", [] { return SceneObject::Create("SugarDrop"); }, "board"}};
    contentObject->SetActive(true);
    fa = SceneObject::Create("FieldAssistant")->AddBehaviour<FieldAssistant>();
  }

  // Builds the profile's slots, links and walls, stepping frames until the build is over.
  void Build(std::shared_ptr<LevelProfile> profile) {
    // Both the profile and a field of the same size are put in place before the routine starts,
    // because the build takes its layout from the one and records walls in the other.
    LevelProfile::main() = profile;
    fa->field = std::make_shared<Field>(profile->width, profile->height);
    Builder* b = SceneObject::Create("builder")->AddBehaviour<Builder>();
    b->StartRoutine(b->Build());
    // The cap of 1000 frames turns a build that never ends into a failed assertion rather than a
    // hung run.
    for (int i = 0; i < 1000 && !b->done; ++i) world.Step(1.0 / 60);
    ASSERT_TRUE(b->done);
  }

  // Sets only the size. Tests rely on the defaults for the rest: each cell has a slot and there
  // are no inner walls.
  static std::shared_ptr<LevelProfile> Profile(int w, int h) {
    auto p = std::make_shared<LevelProfile>();
    p->width = w;
    p->height = h;
    return p;
  }

  static int WallPieces(const Slot* s) {
    int n = 0;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test on the direct children.
    for (const auto& c : s->sceneObject()->children())
      if (c->name().rfind("Wall_", 0) == 0) ++n;
    return n;
  }
  // A wall between two slots hangs under just one of them, so summing over the slots counts it
  // once.
  static int AllWallPieces() {
    int n = 0;
    for (Slot* s : Slot::all().Slots()) n += WallPieces(s);
    return n;
  }

  World world;
  FieldAssistant* fa = nullptr;
};

TEST_F(SlotGrid, OneByOneLevelHasNoNeighboursAndFourWallPieces) {
  Build(Profile(1, 1));
  ASSERT_EQ(Slot::all().size(), 1u);
  Slot* s = Slot::GetSlot(0, 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->sceneObject()->name(), "Slot_0x0");
  // Nine entries match the nine Side values, Null included. A missing neighbour is therefore an
  // entry holding null, not an absent one.
  EXPECT_EQ(s->nearSlot.size(), 9u);
  for (Side d : Utils::allSides) EXPECT_EQ((*s)[d], nullptr) << d;
  EXPECT_EQ(WallPieces(s), 4);
  // Pieces sit on the border they face; the upright fence is turned for the top and bottom only.
  struct Piece {
    const char* name;
    Vec2 at;
    float turn;
  };
  // The offset of 0.353 is slightly more than half the slot spacing of 0.7, so a piece lies about
  // on the line between two cells.
  for (Piece p : {Piece{"Wall_Top", {0, 0.353f}, 90}, Piece{"Wall_Bottom", {0, -0.353f}, 90},
                  Piece{"Wall_Right", {0.353f, 0}, 0}, Piece{"Wall_Left", {-0.353f, 0}, 0}}) {
    SceneObject* wall = s->sceneObject()->FindChild(p.name);
    ASSERT_NE(wall, nullptr) << p.name;
    EXPECT_NEAR(wall->localPosition().x, p.at.x, 1e-6f) << p.name;
    EXPECT_NEAR(wall->localPosition().y, p.at.y, 1e-6f) << p.name;
    EXPECT_FLOAT_EQ(wall->localRotation(), p.turn) << p.name;
  }
}

TEST_F(SlotGrid, SlotsAreCentredWithTheSlotSpacingAndLinkedBothWays) {
  Build(Profile(9, 3));
  // Positions are centred on the grid: with 9 columns, column 0 is at (0 - 4) * 0.7 = -2.8 and
  // column 8 at 2.8. With 3 rows, row 0 is at (0 - 1) * 0.7 = -0.7.
  EXPECT_NEAR(Slot::GetSlot(0, 1)->sceneObject()->position().x, -2.8f, 1e-5f);
  EXPECT_NEAR(Slot::GetSlot(8, 1)->sceneObject()->position().x, 2.8f, 1e-5f);
  EXPECT_NEAR(Slot::GetSlot(4, 0)->sceneObject()->position().y, -0.7f, 1e-5f);
  Slot* mid = Slot::GetSlot(4, 1);
  EXPECT_EQ((*mid)[Side::TopRight], Slot::GetSlot(5, 2));
  // The same link read from its other end; a one-way link would pass the line above and fail here.
  EXPECT_EQ((*Slot::GetSlot(5, 2))[Side::BottomLeft], mid);
  EXPECT_EQ((*mid)[Side::Null], nullptr);
  EXPECT_EQ(Slot::GetSlot(9, 1), nullptr);
  EXPECT_EQ(AllWallPieces(), 2 * 9 + 2 * 3);  // the outline only
  EXPECT_TRUE(Slot::GetSlot(3, 2)->generator);  // profile row 0 is the top row
  EXPECT_FALSE(Slot::GetSlot(3, 1)->generator);
}

TEST_F(SlotGrid, MissingCellGetsNoSlotAndEachNeighbourFacesItWithOneWallPiece) {
  auto p = Profile(3, 3);
  p->SetSlot(1, 1, false);
  Build(p);
  EXPECT_EQ(Slot::GetSlot(1, 1), nullptr);
  EXPECT_EQ(Slot::all().size(), 8u);
  EXPECT_NE(Slot::GetSlot(1, 0)->sceneObject()->FindChild("Wall_Top"), nullptr);
  EXPECT_NE(Slot::GetSlot(1, 2)->sceneObject()->FindChild("Wall_Bottom"), nullptr);
  EXPECT_NE(Slot::GetSlot(0, 1)->sceneObject()->FindChild("Wall_Right"), nullptr);
  EXPECT_NE(Slot::GetSlot(2, 1)->sceneObject()->FindChild("Wall_Left"), nullptr);
  // The outline of a 3 by 3 grid takes 12 pieces, and the hole adds one from each of its four
  // straight neighbours. Diagonal neighbours add none.
  EXPECT_EQ(AllWallPieces(), 12 + 4);
  EXPECT_FALSE(world.time().frameCount < 3 + 8);  // a frame per column and per slot's wall pieces
}

TEST_F(SlotGrid, WallsCutStraightLinksBothWaysAndDiagonalsOnlyAtWalledCorners) {
  auto p = Profile(5, 5);
  // A wall between field cells (2, 3) and (3, 3): profile row 5 - 1 - 3 = 1.
  p->SetWallV(2, 1, true);
  // A wall on top of (2, 3): the bottom side of profile cell (2, 5 - 2 - 3 = 0).
  p->SetWallH(2, 0, true);
  Build(p);
  Slot* a = Slot::GetSlot(2, 3);
  Slot* b = Slot::GetSlot(3, 3);
  // The wall belongs to both slots: each loses its link to the other and each marks its own side
  // in the mask.
  EXPECT_EQ((*a)[Side::Right], nullptr);
  EXPECT_EQ((*b)[Side::Left], nullptr);
  EXPECT_TRUE(a->wallMask[Side::Right]);
  EXPECT_TRUE(b->wallMask[Side::Left]);
  EXPECT_TRUE(fa->field->wallsV(2, 3));
  EXPECT_TRUE(fa->field->wallsH(2, 3));
  // The next edge to the right and the one below must stay open, which catches a wall written one
  // cell off.
  EXPECT_FALSE(fa->field->wallsV(3, 3));
  EXPECT_FALSE(fa->field->wallsH(2, 2));
  EXPECT_EQ((*a)[Side::Top], nullptr);
  // The two walls meet at the top right corner of (2, 3), so that diagonal is cut, and the line
  // below reads it from (3, 4). The top left and bottom right corners touch only one of the walls
  // each, so their diagonals survive.
  EXPECT_EQ((*a)[Side::TopRight], nullptr);
  EXPECT_EQ((*Slot::GetSlot(3, 4))[Side::BottomLeft], nullptr);
  EXPECT_EQ((*a)[Side::TopLeft], Slot::GetSlot(1, 4));
  EXPECT_EQ((*a)[Side::BottomRight], Slot::GetSlot(3, 2));
  // The wall between a and b is drawn once, on whichever slot met it first.
  EXPECT_EQ((a->sceneObject()->FindChild("Wall_Right") != nullptr) + (b->sceneObject()->FindChild("Wall_Left") != nullptr), 1);
  // The 5 by 5 outline takes 20 pieces and each inner wall adds one, not one per side.
  EXPECT_EQ(AllWallPieces(), 20 + 2);
}

TEST_F(SlotGrid, GravityComesFromTheProfileAndLinkingSetsFallingDirections) {
  auto p = Profile(3, 3);
  p->SetGravity(0, 0, 3);  // field (0, 2) sends chips right
  p->SetGravity(1, 1, 2);  // field (1, 1) sends chips up
  p->SetGravity(2, 2, 7);  // not a direction: the template's own (down)
  p->target = FieldTarget::SugarDrop;
  p->SetSugarDrop(1, 1, true);
  Build(p);
  EXPECT_EQ(Slot::GetSlot(0, 2)->slotGravity->gravityDirection, Side::Right);
  EXPECT_EQ(Slot::GetSlot(1, 1)->slotGravity->gravityDirection, Side::Top);
  EXPECT_EQ(Slot::GetSlot(2, 0)->slotGravity->gravityDirection, Side::Bottom);
  // The falling direction names the side chips arrive from, not where they go. Two slots aim at
  // (1, 2), (0, 2) from the left and (1, 1) from below, and the one below is recorded.
  EXPECT_EQ(Slot::GetSlot(1, 2)->slotGravity->fallingDirection, Side::Bottom);  // fed from (1, 1) below
  EXPECT_EQ(Slot::GetSlot(1, 1)->slotGravity->fallingDirection, Side::Top);  // fed from (1, 2) above
  EXPECT_EQ(Slot::GetSlot(1, 0)->slotGravity->fallingDirection, Side::Null);  // nothing falls into it
  Slot* exit = Slot::GetSlot(1, 1);
  ASSERT_TRUE(exit->sugarDropSlot);
  SceneObject* marker = exit->sceneObject()->FindChild("SugarDrop");
  ASSERT_NE(marker, nullptr);
  // The exit's slot sends chips up, so its marker is expected half a turn round.
  EXPECT_FLOAT_EQ(marker->localRotation(), 180);
  EXPECT_FALSE(Slot::GetSlot(1, 0)->sugarDropSlot);  // the default exits of row 11 lie outside 3 rows
}

TEST_F(SlotGrid, TeleportsResolveTheirTargetOrRemoveThemselves) {
  auto p = Profile(4, 4);
  // An id is 1 + column + 12 * row in profile coordinates, with 12 fixed whatever the level's
  // width. Here that makes 40, and 39 splits back into column 3 and row 3, which in a grid 4 high
  // is field row 0.
  p->SetTeleport(0, 0, 1 + 3 + 12 * 3);  // top-left cell sends to profile (3, 3), field (3, 0)
  p->SetTeleport(1, 0, 1 + 2 + 12 * 2);  // to a cell without a slot
  p->SetSlot(2, 2, false);
  // The capture has to exist before the build, since the lines counted below are logged while it
  // runs.
  Log::Capture log;
  Build(p);
  int announced = 0;
  for (const auto& line : log.lines()) announced += line.text == "Add teleport";
  EXPECT_EQ(announced, 2);  // one line per teleport cell, whether its target exists or not
  world.Step(1.0 / 60);  // removed behaviours go at the end of a frame
  Slot* from = Slot::GetSlot(0, 3);
  ASSERT_TRUE(from->slotTeleport);
  EXPECT_EQ(from->slotTeleport->target.get(), Slot::GetSlot(3, 0));
  EXPECT_TRUE(Slot::GetSlot(3, 0)->teleportTarget);
  EXPECT_FALSE(Slot::GetSlot(1, 3)->slotTeleport);
  EXPECT_EQ(Slot::GetSlot(1, 3)->sceneObject()->GetBehaviour<SlotTeleport>(), nullptr);
  EXPECT_FALSE(Slot::GetSlot(2, 2)->slotTeleport);  // value 0
}

TEST(TeleportIds, ConvertToFieldCoordinates) {
  World world;
  auto p = std::make_shared<LevelProfile>();
  p->height = 9;
  LevelProfile::main() = p;
  struct Case {
    int id, x, y;
  };
  // Id 14 gives 13 = 12 * 1 + 1, so column 1 and profile row 1, or field row 9 - 1 - 1 = 7. Id 0
  // gives -1, which has to wrap to column 11 of row -1 and so to field row 9, outside the level. A
  // plain C++ remainder would give column -1 instead.
  for (Case c : {Case{1, 0, 8}, Case{14, 1, 7}, Case{12, 11, 8}, Case{13, 0, 7}, Case{0, 11, 9}}) {
    int2 pos = SlotTeleport::ConvertIDtoPosition(c.id);
    EXPECT_EQ(pos.x, c.x) << c.id;
    EXPECT_EQ(pos.y, c.y) << c.id;
  }
}

TEST_F(SlotGrid, HoldersKeepChipAndFieldInStep) {
  Build(Profile(2, 1));
  Slot* a = Slot::GetSlot(0, 0);
  Slot* b = Slot::GetSlot(1, 0);
  Chip* first = SceneObject::Create("first")->AddBehaviour<Chip>();
  // Different ids show which chip a field cell reports, and the second chip's power shows up
  // separately in powerUps.
  first->id = 3;
  Chip* second = SceneObject::Create("second")->AddBehaviour<Chip>();
  second->id = 4;
  second->powerId = 1;

  a->SetChip(first);
  EXPECT_EQ(a->GetChip(), first);
  EXPECT_EQ(first->parentSlot.get(), a->slotForChip.get());
  EXPECT_EQ(first->sceneObject()->parent(), a->sceneObject());
  EXPECT_EQ(fa->field->chips(0, 0), 3);

  a->SetChip(second);  // the old chip is left without a holder, not destroyed
  EXPECT_FALSE(first->parentSlot);
  EXPECT_FALSE(first->destroying);
  EXPECT_EQ(fa->field->chips(0, 0), 4);
  EXPECT_EQ(fa->field->powerUps(0, 0), 1);

  b->SetChip(second);  // moving: A is left empty
  EXPECT_EQ(a->GetChip(), nullptr);
  // A move has to reset the source cell to -1 as well as write the new one, or the field would
  // show the same chip twice.
  EXPECT_EQ(fa->field->chips(0, 0), -1);
  EXPECT_EQ(fa->field->chips(1, 0), 4);
  EXPECT_EQ(second->parentSlot.get(), b->slotForChip.get());
}

TEST_F(SlotGrid, RemovingTheFieldLeavesNoSlotBehind) {
  Build(Profile(3, 3));
  fa->RemoveField();
  // Removal is completed at the end of a frame, so the lookups below need this step first.
  world.Step(1.0 / 60);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) EXPECT_EQ(Slot::GetSlot(x, y), nullptr);
  EXPECT_EQ(SceneObject::Find("Slots"), nullptr);
}

}  // namespace

namespace {

TEST(SlotScore, ScoresTheUnitTimesTheShareRoundedHalfToEven) {
  World world;
  auto* session = SceneObject::Create("SessionAssistant")->AddBehaviour<SessionAssistant>();
  Slot* slot = PlainSlot()->GetBehaviour<Slot>();
  struct Case {
    float s;
    int points;
  };
  // The session's score only adds up, so each case is compared with a running total: 3, 13, 15,
  // 19, 49.
  int total = 0;
  // A share of 1 is worth 10 points. The ties show the rounding: 0.25 gives 2.5 and goes down to
  // 2, while 0.35 gives 3.5 and goes up to 4.
  for (Case c : {Case{0.3f, 3}, Case{1, 10}, Case{0.25f, 2}, Case{0.35f, 4}, Case{3, 30}}) {
    slot->SetScore(c.s);
    total += c.points;
    EXPECT_EQ(session->score, total) << c.s;
  }
}

}  // namespace
