// Score bubbles and particle effects: what they show, where they live and when they go.
#include <gtest/gtest.h>

#include "pieces/particle_effect.hpp"
#include "pieces/score_bubble.hpp"
#include "platform/animation.hpp"
#include "platform/particle_system.hpp"
#include "platform/text_mesh.hpp"
#include "tests/pieces/piece_field.hpp"

namespace piece_test {
namespace {

// Spawns score bubbles and particle effects on a two-slot board, steps the world a frame at a time
// and checks their look, parent and lifetime. SetUp builds the board after the base class has made
// the content registry and session, so Slot::folder() is already set when a bubble or a loose
// effect is put under it. A bubble is looked up only after one step. Ref handles tell when an
// object has gone, and raw behaviour pointers are read only while it lives.
class Effects : public PieceField {
 protected:
  void SetUp() override {
    PieceField::SetUp();
    Build({"oo"});
  }
  // Relies on the search listing bubbles in creation order, so the last one is the newest even
  // while earlier ones still play.
  ScoreBubble* Newest() {
    std::vector<ScoreBubble*> all = world.FindObjectsOfType<ScoreBubble>();
    return all.empty() ? nullptr : all.back();
  }
};

struct BubbleCase {
  int score;
  int id;
  const char* text;
  Color color;
};

TEST_F(Effects, ABubbleShowsItsPointsInThePiecesColourUnderTheField) {
  // Ids 2, 0 and 5 each have a colour of their own; -1 and 6 lie just outside the piece ids 0 to 5
  // and must fall back to white.
  const std::vector<BubbleCase> table{{3, 2, "3", {0.3f, 0.8f, 1, 1}},
                                      {30, 0, "30", {1, 0.3f, 0.3f, 1}},
                                      {12, 5, "12", {1, 0.6f, 0.3f, 1}},
                                      {7, -1, "7", Color::White()},
                                      {-5, 6, "-5", Color::White()}};
  SceneObject* where = Slot::GetSlot(1, 0)->sceneObject();
  for (const BubbleCase& k : table) {
    ScoreBubble::Bubbling(k.score, where, k.id);
    world.Step(kFrame);
    ScoreBubble* b = Newest();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text->text, k.text);
    EXPECT_EQ(b->text->color, k.color) << "colour id " << k.id;
    EXPECT_EQ(b->sceneObject()->parent(), Slot::folder().get());
    EXPECT_EQ(b->sceneObject()->position(), where->position());
  }
  // With no id passed, the default must give white too.
  ScoreBubble::Bubbling(4, where);
  world.Step(kFrame);
  EXPECT_EQ(Newest()->text->text, "4");
  EXPECT_EQ(Newest()->text->color, Color::White());
}

TEST_F(Effects, ABubbleGoesWhenItsClipEnds) {
  ScoreBubble::Bubbling(10, Slot::GetSlot(0, 0)->sceneObject(), 1);
  world.Step(kFrame);
  ScoreBubble* b = Newest();
  ASSERT_NE(b, nullptr);
  Ref<SceneObject> o = b->sceneObject();
  Animation* clip = b->animationc.get();
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->isPlaying());
  // Read now, because the clip goes with the bubble and cannot be asked after the loop.
  const float length = clip->GetClipLength(clip->clip);
  ASSERT_GT(length, 0);
  // Starts at 1 to count the step that was taken before the bubble was looked up.
  int frames = 1;
  while (o && frames < 600) {
    world.Step(kFrame);
    ++frames;
  }
  EXPECT_FALSE(o);
  EXPECT_NEAR(frames * kDt, length, 3 * kDt);
}

TEST_F(Effects, ABubbleNeedsItsTemplate) {
  Log::Capture log;
  // This world is stepped on its own; without a registry there is no template to copy, so no
  // bubble may appear.
  World other;  // no content registry at all
  ScoreBubble::Bubbling(3, SceneObject::Create("x"), 0);
  other.Step(kFrame);
  EXPECT_TRUE(other.FindObjectsOfType<ScoreBubble>().empty());
}

// A particle born as the emission ends can live for the full lifetime, so an effect made with 1
// and 0.5 is over after 1.5 s. A null parent leaves it loose, for the field's folder to take in.
SceneObject* Effect(float duration, float lifetime, SceneObject* parent) {
  SceneObject* o = SceneObject::Create("Puff", parent);
  auto* ps = o->AddBehaviour<ParticleSystem>();
  ps->duration = duration;
  ps->startLifetime = {lifetime / 2, lifetime};
  auto* e = o->AddBehaviour<ParticleEffect>();
  e->sortingLayer = "Foreground";
  e->sortingOrder = 4;
  return o;
}

TEST_F(Effects, AParticleEffectTakesItsLayerJoinsTheFieldAndEndsAfterDurationAndLifetime) {
  Ref<SceneObject> loose = Effect(1, 0.5f, nullptr);
  SceneObject* holder = SceneObject::Create("Holder");
  Ref<SceneObject> held = Effect(1, 0.5f, holder);
  world.Step(kFrame);  // the effects start
  EXPECT_EQ(loose->parent(), Slot::folder().get());
  EXPECT_EQ(held->parent(), holder);
  ParticleSystem* ps = loose->GetBehaviour<ParticleSystem>();
  EXPECT_EQ(ps->sortingLayerName, "Foreground");
  EXPECT_EQ(ps->sortingOrder, 4);
  // These steps reach 89/60 s, about 1.48 s after the start, so both effects must still be there;
  // the 90th step ends them.
  for (int i = 0; i < 89; ++i) world.Step(kFrame);
  EXPECT_TRUE(loose);
  EXPECT_TRUE(held);
  world.Step(kFrame);  // 1.5 s after the start
  EXPECT_FALSE(loose);
  EXPECT_FALSE(held);
}

TEST_F(Effects, AnEffectKeptAliveStaysUntilTheFieldGoes) {
  SceneObject* o = Effect(0.2f, 0.2f, nullptr);
  // Cleared before the first step. Duration and lifetime add up to 0.4 s, 24 frames, so surviving
  // 120 frames shows that the flag holds.
  o->GetBehaviour<ParticleEffect>()->killAfterLifetime = false;
  Ref<SceneObject> r = o;
  for (int i = 0; i < 120; ++i) world.Step(kFrame);
  ASSERT_TRUE(r);
  fields->RemoveField();
  world.Step(kFrame);
  EXPECT_FALSE(r);
}

TEST_F(Effects, CrushTemplatesBurstInTheirColourAndEndByThemselves) {
  for (const char* key : {"StoneCrush", "ChipCrushRed", "ChipCrushPurple"}) {
    Ref<SceneObject> o = content->GetItem(key, {0.5f, 0.5f});
    ASSERT_TRUE(o) << key;
    ParticleSystem* ps = o->GetBehaviour<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    world.Step(kFrame);
    world.Step(kFrame);
    EXPECT_GT(ps->particleCount(), 5) << key;
    EXPECT_EQ(ps->sortingLayerName, "Effects");
    int frames = 0;
    while (o && frames < 120) {
      world.Step(kFrame);
      ++frames;
    }
    EXPECT_FALSE(o) << key << " is still there after two seconds";
  }
  // Uses a fresh copy, since the bursts from the loop have gone.
  EXPECT_EQ(content->GetItem("ChipCrushRed")->GetBehaviour<ParticleSystem>()->startColor, Color::Rgb(0xEF3E42));
}

}  // namespace
}  // namespace piece_test
