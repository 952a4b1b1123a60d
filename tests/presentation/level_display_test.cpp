// The level display: the score bar awards the stars on real time, counters roll, masks and colour goals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/level_profile.hpp"
#include "platform/animation.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/ui_image.hpp"
#include "platform/ui/ui_text.hpp"
#include "platform/world.hpp"
#include "presentation/color_target_bar.hpp"
#include "presentation/mode_mask.hpp"
#include "presentation/profile_link.hpp"
#include "presentation/score_bar.hpp"
#include "presentation/score_counter.hpp"
#include "presentation/score_star.hpp"
#include "presentation/target_description_display.hpp"
#include "session/session_assistant.hpp"

namespace {

// Exercises the score and goal displays inside a bare World that advances in steps of 1/60 s. The
// Display fixture publishes a level with star scores 1000, 2000 and 3000 and a session. The tests
// write scores, goals or colour counts into those two, run frames and read back what the displays
// made of them. Displays are assembled on inactive objects and activated last, because several of
// them take their starting state from the level and session at that moment. ColorBar extends the
// fixture with a canvas and the six-colour goal bar.
constexpr double kFrame = 1.0 / 60;

class Display : public ::testing::Test {
 protected:
  void SetUp() override {
    level = std::make_shared<LevelProfile>();
    level->level = 5;
    level->firstStarScore = 1000;
    level->secondStarScore = 2000;
    level->thirdStarScore = 3000;
    LevelProfile::main() = level;
    session = SceneObject::Create("Session")->AddBehaviour<SessionAssistant>();
    // Stores the star as its enum number, so the first star is 0, together with the frame in which
    // it was awarded. The tests can then check both order and timing.
    ScoreBar::onStarGet().AddListener(nullptr, [this](StarType s) { fired.push_back({int(s), frame}); });
  }
  // The object stays inactive until slider and bar are both on it, so they come alive together.
  // Activation also makes the bar jump to the session's score, so a test that wants to see it roll
  // must set the score after this call.
  ScoreBar* MakeBar() {
    SceneObject* o = SceneObject::Create("Bar");
    o->SetActive(false);
    slider = o->AddBehaviour<Slider>();
    ScoreBar* bar = o->AddBehaviour<ScoreBar>();
    o->SetActive(true);
    return bar;
  }
  void Frames(int n) {
    // The frame number goes up before the step, so a star awarded during the very first step is
    // recorded as frame 1, and a star's frame times kFrame is the time it took.
    for (int i = 0; i < n; ++i) {
      ++frame;
      world.Step(kFrame);
    }
  }

  World world;
  std::shared_ptr<LevelProfile> level;
  SessionAssistant* session = nullptr;
  Slider* slider = nullptr;
  std::vector<std::pair<int, int>> fired;  // star, frame
  int frame = 0;
};

TEST_F(Display, TheBarRollsOnRealTimeAndAwardsEachStarInOrder) {
  ScoreBar* bar = MakeBar();
  Time::set_timeScale(0);  // a page that stops the game does not stop the bar
  session->score = 5000;   // one move past the third star
  Frames(60);              // 1 s: 0.3 of the third star's score per second
  // The speed is 0.3 * 3000 = 900 points per second, or 15 per frame. After 60 frames the bar
  // stands at 900, still short of the first star at 1000.
  EXPECT_NEAR(bar->current, 900, 1);
  EXPECT_EQ(session->stars, 0);
  // 70 frames give 70 * 15 = 1050, just past the first star.
  Frames(10);
  EXPECT_EQ(session->stars, 1);
  // 135 frames give 2025, just past the second star.
  Frames(65);
  EXPECT_EQ(session->stars, 2);
  // 215 frames would give 3225. The third star falls due at frame 200, and the bar stops at 3000
  // although the session holds 5000.
  Frames(80);
  EXPECT_EQ(session->stars, 3);
  EXPECT_FLOAT_EQ(bar->current, 3000);  // clamped to the third star
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  ASSERT_EQ(fired.size(), 3u);
  EXPECT_EQ(fired[0].first, 0);
  EXPECT_EQ(fired[1].first, 1);
  EXPECT_EQ(fired[2].first, 2);
  // Filling from empty takes about 3.3 seconds of real time.
  EXPECT_NEAR(fired[2].second * kFrame, 3000.0 / (3000 * 0.3), 2 * kFrame);
}

TEST_F(Display, AHiddenBarAwardsNothingAndJumpsToTheScoreWhenShownAgain) {
  ScoreBar* bar = MakeBar();
  session->score = 2500;
  // 30 frames bring the bar to 450, so no star is due before it is hidden.
  Frames(30);
  bar->sceneObject()->SetActive(false);
  // Had the bar kept rolling, 230 frames in all would have carried it to 2500 and past two stars.
  // Zero stars therefore shows that a hidden bar stands still.
  Frames(200);
  EXPECT_EQ(session->stars, 0);
  EXPECT_TRUE(fired.empty());
  bar->sceneObject()->SetActive(true);
  // Checked before any frame runs: the jump comes from the activation itself, while the stars wait
  // for the next step.
  EXPECT_FLOAT_EQ(bar->current, 2500);
  Frames(1);  // both stars in one frame, in order
  EXPECT_EQ(session->stars, 2);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_EQ(fired[0], (std::pair<int, int>{0, frame}));
  EXPECT_EQ(fired[1], (std::pair<int, int>{1, frame}));
}

TEST_F(Display, StarIconsPlayTheirWinClipForTheirOwnStar) {
  std::vector<ScoreBarStar*> icons;
  for (int i = 0; i < 3; ++i) {
    SceneObject* o = SceneObject::Create("Star");
    o->SetActive(false);
    o->AddBehaviour<UIImage>();
    Animation* anim = o->AddBehaviour<Animation>();
    auto clip = std::make_shared<AnimationClip>("Win");
    clip->AddCurve("", AnimatedProperty::ScaleX).Key(0, 0).Key(0.5f, 1);
    anim->AddClip(clip);
    // With automatic play off, a running clip can only come from the star icon's own code.
    anim->playAutomatically = false;
    ScoreBarStar* star = o->AddBehaviour<ScoreBarStar>();
    star->starType = StarType(i);
    icons.push_back(star);
  }
  // Set before the icons are activated: the first icon finds its star already awarded and goes
  // straight to "Win", without an event.
  session->stars = 1;
  for (ScoreBarStar* s : icons) s->sceneObject()->SetActive(true);
  EXPECT_EQ(icons[0]->state, "Win");
  EXPECT_TRUE(icons[0]->image->enabled());
  EXPECT_FALSE(icons[1]->image->enabled());
  // Fired by hand with no score bar in the scene. Each icon hears the event, but only the one
  // whose starType matches may react.
  ScoreBar::onStarGet().Fire(StarType::Second);
  EXPECT_TRUE(icons[1]->image->enabled());
  EXPECT_TRUE(icons[1]->anim->IsPlaying("Win"));
  EXPECT_FALSE(icons[2]->anim->IsPlaying("Win"));
}

TEST_F(Display, ScoreCounterRollsAndRoundsHalfToEven) {
  SceneObject* o = SceneObject::Create("Score");
  o->SetActive(false);
  UIText* text = o->AddBehaviour<UIText>();
  ScoreCounter* counter = o->AddBehaviour<ScoreCounter>();
  session->score = 120;
  o->SetActive(true);
  EXPECT_EQ(text->text, "120");  // jumps when shown
  session->score = 1120;
  // 120 + 30 * 15 = 570.
  Frames(30);  // 0.5 s at 900 points per second
  EXPECT_EQ(text->text, "570");
  // Another 60 frames would add 900 and reach 1470, so the counter has to stop at the score, 1120.
  Frames(60);
  EXPECT_EQ(text->text, "1120");
  counter->current = 2.5f;
  session->score = 2;  // step smaller than the distance is fine: it lands on 2
  Frames(1);
  EXPECT_EQ(text->text, "2");
  counter->current = 0;
  session->score = 0;
  // The level changes under a counter that is already running, and the next frames use the new
  // speed: 0.3 * 180 / 60 = 0.9, so three frames give 2.7, shown as 3.
  level->thirdStarScore = 180;  // 54 points per second: 0.9 per frame
  session->score = 1000;
  Frames(3);
  EXPECT_NEAR(counter->current, 2.7f, 1e-4);
  EXPECT_EQ(text->text, "3");
}

TEST_F(Display, ScoreStarsFillFromTheScoreOrTheBestScoreEveryHalfSecond) {
  // Answers only for level 5, the fixture's level. A best score of 2100 fills the second star
  // (2000) but not the third (3000).
  ProfileLink::main().GetScore = [](int n) { return n == 5 ? 2100 : 0; };
  auto make = [](StarType type, bool current) {
    SceneObject* o = SceneObject::Create("ScoreStar");
    o->SetActive(false);
    o->AddBehaviour<UIImage>();
    ScoreStar* s = o->AddBehaviour<ScoreStar>();
    s->starType = type;
    s->fullStar = "full";
    s->emptyStar = current ? "empty" : "";
    s->fromCurrentScore = current;
    o->SetActive(true);
    return s;
  };
  ScoreStar* running = make(StarType::First, true);
  ScoreStar* best2 = make(StarType::Second, false);
  ScoreStar* best3 = make(StarType::Third, false);
  EXPECT_EQ(running->image->sprite, "empty");
  EXPECT_FALSE(best2->image->enabled());  // no empty star: hidden until filled
  // 31 frames are about 0.52 s, just enough for the first half-second check.
  Frames(31);
  EXPECT_TRUE(best2->filled);
  EXPECT_EQ(best2->image->sprite, "full");
  EXPECT_FALSE(best3->filled);
  // Exactly the first star's score: reaching the threshold is enough to fill the star.
  session->score = 1000;
  Frames(20);
  EXPECT_FALSE(running->filled);  // not checked again within half a second
  // 66 frames in all are 1.1 s, past the second check.
  Frames(15);
  EXPECT_TRUE(running->filled);
  EXPECT_EQ(running->image->sprite, "full");
}

TEST_F(Display, TargetDescriptionsForEveryGoalAndLimit) {
  struct Case {
    FieldTarget target;
    Limitation limit;
    const char* text;
  };
  const std::vector<Case> cases = {
      {FieldTarget::Jelly, Limitation::Moves,
       "You need to destroy all jellies in this level. You have only 25 moves to accomplish this."},
      {FieldTarget::None, Limitation::Time,
       "You need to reach 1000 points. You have only 01:30 of time to accomplish this."},
      {FieldTarget::Block, Limitation::Moves,
       "You need to destroy all chocolate blocks in this level. You have only 25 moves to accomplish this."},
      {FieldTarget::Color, Limitation::Moves,
       "You need to destroy a certain number of chips of a certain color. You have only 25 moves to accomplish this."},
      {FieldTarget::SugarDrop, Limitation::Time, "You need to drop all arcon chips. You have only 01:30 of time to accomplish this."},
      {FieldTarget(9), Limitation(7), " "},
  };
  // Both limits are set at once, so the limitation alone decides which sentence appears: 90
  // seconds read as 01:30. The score goal quotes the first star's 1000 points. The last case uses
  // values outside both enums and leaves just the space between the two sentences.
  level->moveCount = 25;
  level->duration = 90;
  for (const Case& c : cases) {
    level->target = c.target;
    level->limitation = c.limit;
    EXPECT_EQ(TargetDescriptionDisplay::Describe(level.get()), c.text);
  }
  SceneObject* o = SceneObject::Create("Goal");
  o->SetActive(false);
  UIText* text = o->AddBehaviour<UIText>();
  o->AddBehaviour<TargetDescriptionDisplay>();
  LevelProfile::main() = nullptr;
  o->SetActive(true);
  EXPECT_EQ(text->text, "");
}

TEST_F(Display, MasksShowTheirChildrenOnlyForTheirGoalOrLimit) {
  SceneObject* m = SceneObject::Create("Mask");
  m->SetActive(false);
  SceneObject* child = SceneObject::Create("Child", m);
  m->AddBehaviour<ModeMask>()->visibleMask = {FieldTarget::Jelly, FieldTarget::Block};
  SceneObject* l = SceneObject::Create("Limit");
  l->SetActive(false);
  SceneObject* limitChild = SceneObject::Create("Child", l);
  l->AddBehaviour<LimitationMask>()->visibleMask = {Limitation::Time};
  const std::vector<std::pair<FieldTarget, Limitation>> cases = {
      {FieldTarget::Jelly, Limitation::Time}, {FieldTarget::Color, Limitation::Moves}, {FieldTarget::Block, Limitation::Moves}};
  for (auto [target, limit] : cases) {
    level->target = target;
    level->limitation = limit;
    m->SetActive(true);
    l->SetActive(true);
    EXPECT_EQ(child->activeSelf(), target != FieldTarget::Color);
    EXPECT_EQ(limitChild->activeSelf(), limit == Limitation::Time);
    EXPECT_TRUE(m->activeSelf());
    // The masks decide when they are activated, so each case switches them off again to make the
    // next one read the changed level.
    m->SetActive(false);
    l->SetActive(false);
  }
  LevelProfile::main() = nullptr;  // without a level the masks hide
  m->SetActive(true);
  EXPECT_FALSE(child->activeSelf());
}

class ColorBar : public Display {
 protected:
  // Set the level's target and the session's counts before calling this, since the activation at
  // the end lets the mask and the bar act on them.
  ColorTargetBar* Make() {
    SceneObject* canvas = SceneObject::Create("Canvas");
    canvas->AddBehaviour<Canvas>();
    root = SceneObject::Create("ColorTargetBar", canvas);
    root->SetActive(false);
    RectTransform::Of(root);
    root->AddBehaviour<ModeMask>()->visibleMask = {FieldTarget::Color};
    ColorTargetBar* bar = root->AddBehaviour<ColorTargetBar>();
    for (size_t i = 0; i < 6; ++i) {
      SceneObject* item = SceneObject::Create("Icon" + std::to_string(i), root);
      RectTransform::Of(item);
      bar->items[i] = item;
      // The count hangs below its icon, so hiding the icon hides the number with it.
      bar->counters[i] = SceneObject::Create("Count", item)->AddBehaviour<UIText>();
    }
    root->SetActive(true);
    return bar;
  }
  SceneObject* root = nullptr;
};

TEST_F(ColorBar, CountersFollowTheSessionAndCollectedColoursDisappear) {
  level->target = FieldTarget::Color;
  // Zero and negative counts both mean nothing is left to collect, so -2 hides its item just as 0
  // does.
  session->countOfEachTargetCount = {3, 0, 12, 0, -2, 5};
  ColorTargetBar* bar = Make();
  Frames(1);
  const std::vector<bool> visible = {true, false, true, false, false, true};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(bar->items[i]->activeSelf(), visible[i]) << i;
  EXPECT_EQ(bar->counters[2]->text, "12");
  // The points collected chips fly to exist under their colour names.
  EXPECT_NE(SceneObject::Find("ColorTargetItemRed"), nullptr);
  EXPECT_NE(SceneObject::Find("ColorTargetItemOrange"), nullptr);
  session->countOfEachTargetCount[0] = 0;
  session->countOfEachTargetCount[5] = 4;
  Frames(1);
  EXPECT_FALSE(bar->items[0]->activeSelf());
  EXPECT_EQ(bar->counters[5]->text, "4");
}

TEST_F(ColorBar, ANonColourLevelShowsNoColourItems) {
  level->target = FieldTarget::Jelly;
  // Every colour has chips left, so only the jelly goal can be the reason the items are hidden.
  session->countOfEachTargetCount = {3, 3, 3, 3, 3, 3};
  ColorTargetBar* bar = Make();
  Frames(3);
  EXPECT_FALSE(bar->active);
  for (size_t i = 0; i < 6; ++i) EXPECT_FALSE(bar->items[i]->activeSelf());
}

}  // namespace
