// The bomb mix table: its unordered lookup, the hand-over of a swapped pair to the target, and the
// authored rows, each of which must name an operation its target piece answers.
#include <string>
#include <vector>

#include "content/piece_templates.hpp"
#include "content/session_tables.hpp"
#include "tests/session/session_scene.hpp"

namespace session_test {
namespace {

// Answers two mix operations and records which one was called, with which partner.
struct MixRecorder : Behaviour {
  // Registers the two operations under the names used in the mix table, because a mix reaches its
  // target as a message with the name from the row.
  MixRecorder() {
    OnMessage("FirstMix", &MixRecorder::First);
    OnMessage("SecondMix", &MixRecorder::Second);
  }
  void First(Chip* partner) { calls.push_back({"FirstMix", partner}); }
  void Second(Chip* partner) { calls.push_back({"SecondMix", partner}); }
  struct Call {
    std::string function;
    // Not owned. The partner is destroyed soon after the mix, so this pointer is for comparing
    // only and must not be followed later.
    Chip* partner;
  };
  std::vector<Call> calls;
};

class Mixes : public SessionScene {
 protected:
  // The pieces are plain coloured chips. The tests give them the kinds named in the table, so no
  // real bomb is needed.
  void SetUp() override {
    SessionScene::SetUp();
    Prepare(FieldTarget::None, Limitation::Moves);
    Build({"RGB"});
    session->isPlaying = true;
    session->mixes = {
        {{"Rocket", "Mine"}, "FirstMix"},
        {{"Mine", "Rocket"}, "SecondMix"},  // the same unordered pair: never used
        {{"Mine", "Mine"}, "SecondMix"},
    };
  }
  // Gives the chip of (x, y) a type name and a recorder of the mix calls it receives.
  MixRecorder* Kind(int x, const std::string& type) {
    // Works on the bottom row, the only one of this field. The colour id stays as it was, and the
    // recorder belongs to the chip's object and goes with it.
    Chip* c = At(x, 0);
    c->chipType = type;
    return c->sceneObject()->AddBehaviour<MixRecorder>();
  }
};

TEST_F(Mixes, TheLookupIsUnorderedAndTheFirstRowOfAPairWins) {
  using Mix = SessionAssistant::Mix;
  const Mix* forward = Mix::FindMix("Rocket", "Mine");
  ASSERT_NE(forward, nullptr);
  // Comparing the addresses proves that both orders lead to the same row, and not merely to two
  // rows that are alike.
  EXPECT_EQ(forward, Mix::FindMix("Mine", "Rocket"));
  EXPECT_EQ(forward->function, "FirstMix");
  EXPECT_TRUE(forward->Compare("Mine", "Rocket"));
  // Both kinds of the row must be present. Sharing one of them is not enough.
  EXPECT_FALSE(forward->Compare("Mine", "Mine"));
  EXPECT_EQ(Mix::FindMix("Mine", "Mine")->function, "SecondMix");
  EXPECT_EQ(Mix::FindMix("Rocket", "Rocket"), nullptr);
  EXPECT_EQ(Mix::FindMix("Rocket", ""), nullptr);
  EXPECT_TRUE(Mix::ContainsThisMix("Mine", "Rocket"));
  EXPECT_FALSE(Mix::ContainsThisMix("Rocket", "SimpleChip"));
}

TEST_F(Mixes, TheTargetTakesTheSwappedOntoCellAndThePartnerGoes) {
  struct Case {
    const char* what;
    const char* dragged;    // chip a, at (0, 0), dragged onto...
    const char* swappedOn;  // ...chip b, at (1, 0)
    bool draggedIsTarget;
    const char* function;
  };
  // With two different kinds the target is the chip of the row's first kind, wherever it was
  // dragged. A Mine dragged onto a Rocket therefore leaves the Rocket as the target. With equal
  // kinds the row can't decide, and the chip swapped onto is taken.
  const std::vector<Case> cases = {
      {"the row's first kind dragged onto the second", "Rocket", "Mine", true, "FirstMix"},
      {"the second kind dragged onto the first", "Mine", "Rocket", false, "FirstMix"},
      {"two of a kind: the one swapped onto performs", "Mine", "Mine", false, "SecondMix"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The last case changed the kinds and used up a chip, so each case starts with fresh ones.
    Rebuild({"RGB"});
    MixRecorder* recA = Kind(0, c.dragged);
    MixRecorder* recB = Kind(1, c.swappedOn);
    // These references turn empty when their chip is destroyed, which the last two checks depend
    // on. Plain pointers would be left dangling.
    Ref<Chip> a = At(0, 0);
    Ref<Chip> b = At(1, 0);
    // The holder is fetched before the mix, because the dragged chip may take over this cell and
    // the check must look at the same place.
    SlotForChip* cellOfB = Holder(1, 0);

    session->MixChips(a.get(), b.get());

    Chip* target = c.draggedIsTarget ? a.get() : b.get();
    Chip* partner = c.draggedIsTarget ? b.get() : a.get();
    MixRecorder* performer = c.draggedIsTarget ? recA : recB;
    MixRecorder* idle = c.draggedIsTarget ? recB : recA;
    ASSERT_EQ(performer->calls.size(), 1u);
    EXPECT_EQ(performer->calls[0].function, c.function);
    EXPECT_EQ(performer->calls[0].partner, partner);
    EXPECT_TRUE(idle->calls.empty());
    EXPECT_EQ(cellOfB->GetChip(), target);
    EXPECT_EQ(fields->field->chips(1, 0), target->id) << "the field's grid follows the hand-over";
    EXPECT_FALSE(target->destroying);
    // The partner is marked and taken out of its cell at once, but its object lives on while it
    // shrinks. That is why it can still be examined here and is gone a second later.
    EXPECT_TRUE(partner->destroying);
    EXPECT_FALSE(partner->parentSlot);
    EXPECT_EQ(At(0, 0), nullptr) << "the dragged chip's cell is left for gravity to fill";
    Seconds(1);
    EXPECT_FALSE(c.draggedIsTarget ? b : a) << "the partner shrinks away";
    EXPECT_TRUE(c.draggedIsTarget ? a : b);
  }
}

TEST_F(Mixes, APairWithoutARowIsLeftAlone) {
  MixRecorder* recA = Kind(0, "Rocket");
  MixRecorder* recB = Kind(1, "SimpleChip");
  Chip* a = At(0, 0);
  Chip* b = At(1, 0);
  // The pair has no row in the table, so neither chip may be called, moved or destroyed.
  session->MixChips(a, b);
  EXPECT_TRUE(recA->calls.empty());
  EXPECT_TRUE(recB->calls.empty());
  EXPECT_EQ(At(0, 0), a);
  EXPECT_EQ(At(1, 0), b);
  EXPECT_FALSE(a->destroying || b->destroying);
}

TEST(AuthoredMixes, EveryLiveRowNamesAnOperationItsTargetAnswers) {
  World world;
  SceneObject* contentObject = SceneObject::Create("ContentAssistant");
  // Kept inactive until its items are in place, so that the assistant does not start with an empty
  // list.
  contentObject->SetActive(false);
  ContentAssistant* content = contentObject->AddBehaviour<ContentAssistant>();
  content->cItems = PieceTemplates();
  contentObject->SetActive(true);
  const SessionTables tables = SessionTablesFor(content->cItems);
  // An empty table would pass the loop below without checking a single row.
  ASSERT_FALSE(tables.mixes.empty());
  for (const SessionAssistant::Mix& row : tables.mixes) {
    SCOPED_TRACE(row.pair.a + " + " + row.pair.b);
    const SessionAssistant::PowerUps* kind = nullptr;
    // The first kind of a row is the one that performs the mix, so its entry tells which piece has
    // to answer.
    for (const SessionAssistant::PowerUps& p : tables.powerups)
      if (p.name == row.pair.a) kind = &p;
    ASSERT_NE(kind, nullptr);
    // A coloured kind has the colour's name at the end of its item name. The first colour stands
    // for the others here.
    SceneObject* target = content->GetItem(kind->contentName + (kind->color ? Chip::chipTypes()[0] : ""));
    ASSERT_NE(target, nullptr);
    bool answered = false;
    // One answering behaviour is enough, whichever of the piece's behaviours it is.
    for (const auto& behaviour : target->behaviours()) answered = answered || behaviour->Answers(row.function);
    EXPECT_TRUE(answered) << row.function;
    target->Destroy();
  }
}

}  // namespace
}  // namespace session_test
