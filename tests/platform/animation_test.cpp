// The animation player: sampling, step tracks, wrap modes, cross-fades, events and time modes.
#include "platform/animation.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/animation_binding.hpp"
#include "platform/log.hpp"
#include "platform/world.hpp"

namespace {

// Stands in for the sprite and UI components, which bind the same way.
struct Tinted : Behaviour {
  Color color = Color::White();
  std::string sprite;
};

// Receives clip events by name, as content behaviours do.
struct Listener : Behaviour {
  std::vector<std::string> heard;
  // The name registered here has to match the message name given to AddEvent; the event's string
  // argument then arrives as the handler's parameter.
  Listener() { OnMessage("SoundShot", &Listener::SoundShot); }
  void SoundShot(std::string name) { heard.push_back(name); }
};

// The fixture puts one object with a manually stepped player into a fresh world. Tests add clips,
// start them and move time with Step, then read the result back from the object, so the outcomes
// do not depend on a frame clock.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A colour needs a getter as well as a setter: a track drives a single channel, and the other
    // three have to be read and written back unchanged. A sprite is replaced whole, so its binding
    // has a setter alone.
    AnimationBinding::RegisterColorOf<Tinted>(
        "Tinted", [](const Tinted& t) { return t.color; }, [](Tinted& t, const Color& c) { t.color = c; });
    AnimationBinding::RegisterSpriteOf<Tinted>("Tinted", [](Tinted& t, const std::string& s) { t.sprite = s; });
    object = SceneObject::Create("Chip");
    anim = object->AddBehaviour<Animation>();
    anim->updateMode = AnimationUpdateMode::Manual;
    // With autoplay on, adding the first clip would start it, and tests that expect nothing to
    // play before Play would fail.
    anim->playAutomatically = false;
  }
  // Bindings are registered through static calls, outside the world, so they are taken back by
  // name after each test.
  void TearDown() override { AnimationBinding::Unregister("Tinted"); }

  // x goes 0 -> 10 over one second.
  static AnimationClip Ramp(const std::string& name, WrapMode mode) {
    // Position is ten times the clip time, so x tells which moment was sampled: 0.4 s reads as 4.
    AnimationClip c(name, mode, 1.f);
    c.AddCurve("", AnimatedProperty::PositionX).Key(0, 0).Key(1, 10);
    return c;
  }
  // Equal keys make the pose independent of time, so in a blend x shows the weights alone: a clip
  // held at 10 with weight 0.25 against one held at 0 reads 2.5.
  static AnimationClip Hold(const std::string& name, float x) {
    AnimationClip c(name, WrapMode::Loop, 1.f);
    c.AddCurve("", AnimatedProperty::PositionX).Key(0, x).Key(1, x);
    return c;
  }
  void StepTimes(int n, float dt) {
    for (int i = 0; i < n; ++i) anim->Step(dt);
  }
  float x() const { return object->localPosition().x; }

  World world;
  SceneObject* object = nullptr;
  Animation* anim = nullptr;
};

// A key's interpolation governs the stretch that starts at it: the key at 1 eases towards 2, the
// key at 2 holds until 3, and the key at 0 uses the default, which is linear.
TEST(AnimationCurve, SamplesBetweenAtAndOutsideTheKeys) {
  AnimationCurve curve;
  // Added out of order on purpose: keys are kept sorted.
  curve.Key(2, 20, KeyInterpolation::Step).Key(0, 0).Key(3, 0).Key(1, 10, KeyInterpolation::Ease);
  struct Case {
    float time;
    float value;
  };
  // Times outside the keys take the nearest key's value. At 2.9 a linear stretch would give 2, so
  // the expected 20 proves the hold.
  const Case cases[] = {
      {-1, 0},    {0, 0},
      {0.5f, 5},                      // linear segment
      {1, 10},    {1.25f, 11.5625f},  // eased: 10 + 10 * (3s^2 - 2s^3) at s = 0.25
      {1.5f, 15}, {1.75f, 18.4375f},  // eased halfway and past it
      {2, 20},    {2.9f, 20},         // step holds until the next key
      {3, 0},     {7, 0},             // after the last key
  };
  for (const Case& c : cases) EXPECT_NEAR(curve.Evaluate(c.time), c.value, 1e-4f) << "at " << c.time;
}

// Track paths are relative to the player's object, with a slash between levels and an empty path
// for the object itself.
TEST_F(AnimationTest, SamplesEveryTransformPropertyOnTheAddressedDescendant) {
  SceneObject* body = SceneObject::Create("Body", object);
  SceneObject* eye = SceneObject::Create("Eye", body);
  AnimationClip c("Wobble", WrapMode::Once, 1.f);
  c.AddCurve("Body/Eye", AnimatedProperty::PositionY).Key(0, 0).Key(1, 4);
  c.AddCurve("Body/Eye", AnimatedProperty::Rotation).Key(0, 0).Key(1, 90);
  c.AddCurve("Body", AnimatedProperty::ScaleX).Key(0, 1).Key(1, 0);
  c.AddCurve("Body", AnimatedProperty::ScaleY).Key(0, 1).Key(1, 3);
  c.AddCurve("Missing/Child", AnimatedProperty::PositionX).Key(0, 5);  // no such object: ignored
  anim->AddClip(c);

  // A quarter of the way through, y is 4 x 0.25 = 1, rotation 90 x 0.25 = 22.5, x scale 1 - 0.25 =
  // 0.75 and y scale 1 + 2 x 0.25 = 1.5.
  anim->SampleClip("Wobble", 0.25f);
  EXPECT_FLOAT_EQ(eye->localPosition().y, 1);
  EXPECT_FLOAT_EQ(eye->localRotation(), 22.5f);
  EXPECT_FLOAT_EQ(body->localScale().x, 0.75f);
  EXPECT_FLOAT_EQ(body->localScale().y, 1.5f);
  EXPECT_FLOAT_EQ(object->localPosition().x, 0);  // the tracks on children leave the root alone
  EXPECT_FALSE(anim->isPlaying());                // sampling does not start the clip
}

TEST_F(AnimationTest, StepTracksSetSpriteAndActiveAndColourChannelsKeepTheOthers) {
  SceneObject* glow = SceneObject::Create("Glow", object);
  Tinted* tint = object->AddBehaviour<Tinted>();
  // Red, green and blue differ from the white default, so an alpha track that reset them would be
  // noticed.
  tint->color = {0.2f, 0.4f, 0.6f, 1};
  AnimationClip c("Flashing", WrapMode::Once, 1.f);
  c.AddSpriteKey("", 0, "chip_red.svg").AddSpriteKey("", 0.5f, "chip_red_lit.svg");
  c.AddActiveKey("Glow", 0, false).AddActiveKey("Glow", 0.75f, true);
  // Alpha is one minus the clip time, which gives 0.51 at 0.49 s. It runs beside the step tracks
  // to show that both kinds apply in one sample.
  c.AddCurve("", AnimatedProperty::ColorA).Key(0, 1).Key(1, 0);
  anim->AddClip(c);

  struct Case {
    float time;
    const char* sprite;
    bool glowActive;
    float alpha;
  };
  const Case cases[] = {
      {0, "chip_red.svg", false, 1},           {0.49f, "chip_red.svg", false, 0.51f},
      {0.5f, "chip_red_lit.svg", false, 0.5f}, {0.75f, "chip_red_lit.svg", true, 0.25f},
      {0.2f, "chip_red.svg", false, 0.8f},  // going back restores the earlier step
  };
  for (const Case& k : cases) {
    anim->SampleClip("Flashing", k.time);
    EXPECT_EQ(tint->sprite, k.sprite) << "at " << k.time;
    EXPECT_EQ(glow->activeSelf(), k.glowActive) << "at " << k.time;
    EXPECT_NEAR(tint->color.a, k.alpha, 1e-5f) << "at " << k.time;
    EXPECT_FLOAT_EQ(tint->color.r, 0.2f);
    EXPECT_FLOAT_EQ(tint->color.b, 0.6f);
  }
}

TEST_F(AnimationTest, WrapModesAtTheEndOfTheClip) {
  struct Case {
    WrapMode mode;
    bool playingAfter;
    float x;
    float time;
  };
  const Case cases[] = {
      {WrapMode::Once, false, 10, 0},            // holds the last pose, stops, rewinds
      {WrapMode::Loop, true, 5, 1.5f},           // pose repeats, time keeps growing
      {WrapMode::ClampForever, true, 10, 1.5f},  // holds the last pose and keeps playing
  };
  for (const Case& c : cases) {
    // Each round reuses the name, so the clip just added has to take the place of the one before,
    // with its own wrap mode.
    anim->AddClip(Ramp("Ramp", c.mode));
    ASSERT_TRUE(anim->Play("Ramp"));
    // Six steps make 1.5 s on a one-second clip. Once has stopped at x = 10 with its time back at
    // 0, while Loop samples 1.5 - 1 = 0.5 and so reads 5 although its time says 1.5.
    StepTimes(6, 0.25f);
    EXPECT_EQ(anim->IsPlaying("Ramp"), c.playingAfter) << int(c.mode);
    EXPECT_FLOAT_EQ(x(), c.x) << int(c.mode);
    EXPECT_FLOAT_EQ(anim->GetTime("Ramp"), c.time) << int(c.mode);
  }
}

TEST_F(AnimationTest, OnceClipReachesItsLastPoseEvenOnAStepFarPastTheEnd) {
  anim->AddClip(Ramp("Minimizing", WrapMode::Once));
  anim->Play("Minimizing");
  anim->Step(0.4f);
  EXPECT_FLOAT_EQ(x(), 4);
  EXPECT_TRUE(anim->isPlaying());
  // The step begins at 0.4 and runs far beyond 1, so the end pose has to be applied before the
  // clip stops. Step returns false here, in line with nothing playing any more.
  EXPECT_FALSE(anim->Step(30));
  EXPECT_FLOAT_EQ(x(), 10);
}

TEST_F(AnimationTest, CrossFadeBlendsLinearlyAndRetiresTheOutgoingClip) {
  anim->AddClip(Hold("Idle", 0));
  anim->AddClip(Hold("Bump", 10));
  anim->Play("Idle");
  // A step before the fade establishes the outgoing clip at full weight.
  anim->Step(0.1f);
  EXPECT_FLOAT_EQ(x(), 0);

  anim->CrossFade("Bump", 1.f);
  // A quarter of the one-second fade gives weights 0.75 and 0.25, hence 0 x 0.75 + 10 x 0.25 =
  // 2.5.
  anim->Step(0.25f);
  EXPECT_FLOAT_EQ(x(), 2.5f);
  anim->Step(0.25f);
  EXPECT_FLOAT_EQ(anim->GetWeight("Idle"), 0.5f);
  EXPECT_FLOAT_EQ(anim->GetWeight("Bump"), 0.5f);
  EXPECT_FLOAT_EQ(x(), 5);
  EXPECT_TRUE(anim->IsPlaying("Idle"));

  anim->Step(0.5f);
  EXPECT_FLOAT_EQ(x(), 10);
  // The outgoing clip is checked one small step after the fade is complete, so the test leaves
  // open whether it retires on the completing step or on the next one.
  anim->Step(0.01f);
  EXPECT_FALSE(anim->IsPlaying("Idle"));
  EXPECT_TRUE(anim->IsPlaying("Bump"));
  EXPECT_FLOAT_EQ(anim->GetWeight("Bump"), 1);
}

TEST_F(AnimationTest, CrossFadeToThePlayingClipKeepsItsTime) {
  anim->AddClip(Ramp("Ramp", WrapMode::Loop));
  anim->Play("Ramp");
  anim->Step(0.5f);
  // Fading to the clip that already plays is no restart: its time stays at 0.5 and its weight does
  // not drop to begin a fade-in. Play on the same clip does rewind it.
  anim->CrossFade("Ramp", 0.2f);
  EXPECT_FLOAT_EQ(anim->GetTime("Ramp"), 0.5f);
  EXPECT_FLOAT_EQ(anim->GetWeight("Ramp"), 1);
}

struct EventCase {
  // Becomes part of the test's name, so it must be unique within the suite and made of letters and
  // digits.
  const char* name;
  WrapMode mode;
  // Passed to Step one after another, so the same total time can be cut into small or huge steps.
  std::vector<float> deltas;
  std::vector<float> expected;  // which events fired (by their time in the clip), in firing order
};

// GoogleTest finds this function through the argument's namespace, so it has to stay beside
// EventCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

// The parameter comes through WithParamInterface because AnimationTest already derives from
// testing::Test; TestWithParam would bring in a second Test base.
class AnimationEvents : public AnimationTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(AnimationEvents, FireOncePerCrossing) {
  const EventCase& p = GetParam();
  AnimationClip c = Ramp("Clip", p.mode);
  std::vector<float> heard;
  // The time is captured by value, since the loop variable is gone by the time an event fires,
  // while the list is shared by reference. The order of adding matters where two events fall on
  // the same moment.
  for (float t : {0.f, 0.5f, 1.f}) c.AddEvent(t, [&heard, t](SceneObject&) { heard.push_back(t); });
  anim->AddClip(c);
  anim->Play("Clip");
  for (float dt : p.deltas) anim->Step(dt);
  EXPECT_EQ(heard, p.expected);
}

// In the clamped case the steps end at 0.25, 3.25 and 6.25: the first fires 0, the second 0.5 and
// 1, the third nothing. Zero-length steps do not fire even the event at time 0. The huge loop step
// runs from 0.25 to 2.25 and still fires the events of each pass it crosses: 0.5, then 0 and 1 at
// the first boundary, 0.5 again, then 0 and 1 at the second.
INSTANTIATE_TEST_SUITE_P(
    Crossings, AnimationEvents,
    ::testing::Values(EventCase{"OnceSmallSteps", WrapMode::Once, std::vector<float>(8, 0.25f), {0, 0.5f, 1}},
                      EventCase{"OnceOneHugeStep", WrapMode::Once, {5.f}, {0, 0.5f, 1}},
                      EventCase{"ClampNeverAgain", WrapMode::ClampForever, {0.25f, 3.f, 3.f}, {0, 0.5f, 1}},
                      EventCase{"OnceZeroStepsFireNothing", WrapMode::Once, {0.f, 0.f}, {}},
                      // Loop passes: the event at the end of one pass and the one at the start of the next share
                      // a time and both fire, in the order they were added.
                      EventCase{"LoopSmallSteps", WrapMode::Loop, std::vector<float>(6, 0.25f), {0, 0.5f, 0, 1, 0.5f}},
                      EventCase{
                          "LoopHugeStepSkipsSeveralPasses", WrapMode::Loop, {0.25f, 2.f}, {0, 0.5f, 0, 1, 0.5f, 0, 1}},
                      EventCase{"LoopStepsLandingOnEvents", WrapMode::Loop, {0.5f, 0.5f, 0.5f}, {0, 0.5f, 0, 1, 0.5f}}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

TEST_F(AnimationTest, EventsByNameReachTheObjectsReceivers) {
  Listener* listener = object->AddBehaviour<Listener>();
  AnimationClip c = Ramp("Crush", WrapMode::Once);
  // The second argument selects the handler, and the third is the string handed to it.
  c.AddEvent(0.3f, "SoundShot", "BlockHit");
  c.AddEvent(0.6f, "NobodyAnswers");  // content may carry events for receivers it lacks
  anim->AddClip(c);
  // Opened once the clip is set up, so it records what playback logs. An event that nobody answers
  // must add no line.
  Log::Capture capture;
  anim->Play("Crush");
  anim->Step(0.2f);
  EXPECT_TRUE(listener->heard.empty());
  // This step goes from 0.2 past both events and the clip's end, so the unanswered event is
  // reached as well.
  anim->Step(2.f);
  EXPECT_EQ(listener->heard, std::vector<std::string>{"BlockHit"});
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(AnimationTest, AnEventThatStopsTheClipEndsTheRestOfThatPass) {
  AnimationClip c = Ramp("Clip", WrapMode::Once);
  int late = 0;
  // The player is a fixture member, and a plain capture list can name only local variables.
  Animation* player = anim;
  c.AddEvent(0.2f, [player](SceneObject&) { player->Stop("Clip"); });
  c.AddEvent(0.8f, [&late](SceneObject&) { ++late; });
  anim->AddClip(c);
  anim->Play("Clip");
  // One step crosses 0.2 and 0.8 together. The second event is already due when the first one
  // stops the clip, so the player has to notice the stop between events of a single pass.
  anim->Step(1.f);
  EXPECT_EQ(late, 0);
  EXPECT_FALSE(anim->isPlaying());
}

TEST_F(AnimationTest, SetTimeAndSampleApplyWithoutFiringEvents) {
  AnimationClip c = Ramp("Show", WrapMode::Once);
  int fired = 0;
  c.AddEvent(0.5f, [&fired](SceneObject&) { ++fired; });
  anim->AddClip(c);
  anim->Play("Show");
  // Jumps over the event at 0.5. Neither the jump nor the sample counts as a crossing, yet the
  // pose follows: 0.7 reads as 7.
  anim->SetTime("Show", 0.7f);
  anim->Sample();
  EXPECT_FLOAT_EQ(x(), 7);
  EXPECT_FLOAT_EQ(anim->GetNormalizedTime("Show"), 0.7f);
  EXPECT_EQ(fired, 0);
  // Moving back in front of the event arms it again: the step from 0.25 to 0.75 crosses 0.5 once
  // and ends at x = 7.5.
  anim->SetNormalizedTime("Show", 0.25f);
  anim->Step(0.5f);  // crosses 0.5 from 0.25
  EXPECT_FLOAT_EQ(x(), 7.5f);
  EXPECT_EQ(fired, 1);
}

TEST_F(AnimationTest, StopKeepsThePoseAndRewindsTheTime) {
  anim->AddClip(Ramp("Ramp", WrapMode::Loop));
  anim->Play("Ramp");
  anim->Step(0.5f);
  // Stopping rewinds the time but writes no pose, so the object stays at 5 until something plays
  // again.
  anim->Stop();
  EXPECT_FLOAT_EQ(x(), 5);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_FLOAT_EQ(anim->GetTime("Ramp"), 0);
  anim->Step(0.25f);  // nothing plays: the pose stays
  EXPECT_FLOAT_EQ(x(), 5);
  anim->Play("Ramp");
  // Reads 2.5 because playback began at 0; resuming from the stopped moment would have given 7.5.
  anim->Step(0.25f);
  EXPECT_FLOAT_EQ(x(), 2.5f);
}

TEST_F(AnimationTest, PlayRestartsAndStopsTheOthers) {
  anim->AddClip(Ramp("A", WrapMode::Loop));
  anim->AddClip(Hold("B", -3));
  anim->Play("A");
  anim->Step(0.5f);
  anim->Play("A");
  EXPECT_FLOAT_EQ(anim->GetTime("A"), 0);
  anim->Play("B");
  EXPECT_FALSE(anim->IsPlaying("A"));
  // Clip B holds x at -3, so a leftover share of A in the blend would pull the value away from it.
  anim->Step(0.1f);
  EXPECT_FLOAT_EQ(x(), -3);
}

TEST_F(AnimationTest, UnknownClipNamesDoNothingAndWarnOnly) {
  anim->AddClip(Ramp("Known", WrapMode::Loop));
  anim->Play("Known");
  anim->Step(0.5f);
  // Opened after the valid clip is running, so the captured lines come from the calls with the
  // unknown name.
  Log::Capture capture;
  EXPECT_FALSE(anim->Play("Nope"));
  anim->CrossFade("Nope", 0.2f);
  anim->Stop("Nope");
  anim->SetTime("Nope", 1);
  anim->SampleClip("Nope", 1);
  EXPECT_FALSE(anim->IsPlaying("Nope"));
  EXPECT_FLOAT_EQ(anim->GetClipLength("Nope"), 0);
  EXPECT_FLOAT_EQ(anim->GetTime("Nope"), 0);
  EXPECT_TRUE(anim->IsPlaying("Known"));  // the playing clip is untouched
  EXPECT_FLOAT_EQ(anim->GetTime("Known"), 0.5f);
  ASSERT_FALSE(capture.lines().empty());
  // A missing clip is tolerated as a gap in the content: a line at another level, such as an
  // error, would fail here.
  for (const auto& line : capture.lines()) EXPECT_EQ(line.level, LogLevel::Warning) << line.text;
  EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Nope"));
}

TEST_F(AnimationTest, LengthDefaultsToTheLastKeyOrEvent) {
  // No length is given, so it comes from the content: the last key is at 0.4 and the last event at
  // 0.6, and the later one wins.
  AnimationClip c("Bump");
  c.AddCurve("", AnimatedProperty::ScaleX).Key(0, 1).Key(0.4f, 1.2f);
  c.AddEvent(0.6f, "SoundShot", "Bump");
  anim->AddClip(c);
  EXPECT_FLOAT_EQ(anim->GetClipLength("Bump"), 0.6f);
  EXPECT_EQ(anim->clip, "Bump");  // the first clip becomes the default
}

// Under the world's own frame loop.
TEST(AnimationTime, UnscaledPlayersRunWhileTheGameIsPaused) {
  World world;
  // The clip moves x by one unit per second over ten seconds, so position and clip time are the
  // same number and the end stays out of reach.
  auto make = [](const char* name, AnimationUpdateMode mode) {
    SceneObject* o = SceneObject::Create(name);
    Animation* a = o->AddBehaviour<Animation>();
    a->updateMode = mode;
    AnimationClip c("Show", WrapMode::ClampForever, 10.f);
    c.AddCurve("", AnimatedProperty::PositionX).Key(0, 0).Key(10, 10);
    a->AddClip(c);
    return a;
  };
  Animation* scaled = make("Scaled", AnimationUpdateMode::Scaled);
  Animation* unscaled = make("Panel", AnimationUpdateMode::Unscaled);
  Animation* manual = make("Driven", AnimationUpdateMode::Manual);

  // With the game paused, two quarter-second frames must leave the scaled player at 0 and bring
  // the unscaled one to 0.5.
  Time::set_timeScale(0);
  world.Step(0.25);
  world.Step(0.25);
  EXPECT_FLOAT_EQ(scaled->GetTime("Show"), 0);
  EXPECT_FLOAT_EQ(unscaled->GetTime("Show"), 0.5f);
  EXPECT_FLOAT_EQ(unscaled->sceneObject()->localPosition().x, 0.5f);
  EXPECT_FLOAT_EQ(manual->GetTime("Show"), 0);

  world.Step(2.0);  // a stall: unscaled playback is capped like every frame
  EXPECT_FLOAT_EQ(unscaled->GetTime("Show"), 0.5f + Time::maximumDeltaTime());

  Time::set_timeScale(0.5f);
  scaled->speed = 2;
  world.Step(0.25);
  EXPECT_FLOAT_EQ(scaled->GetTime("Show"), 0.25f);  // 0.25 s x time scale 0.5 x speed 2
  EXPECT_TRUE(manual->isPlaying());                 // autoplayed, but only Step moves it
}

TEST(AnimationLifecycle, DefaultClipPlaysOnEnableUnlessStoppedFirst) {
  World world;
  SceneObject* star = SceneObject::Create("Star");
  Animation* a = star->AddBehaviour<Animation>();  // enabled before any clip exists, as factories do
  // Named before any clip exists. Adding another clip must neither start that clip nor take over
  // as the default, and playback begins once the named clip arrives.
  a->clip = "Win";
  a->AddClip(AnimationClip("Other", WrapMode::Loop, 1.f));
  EXPECT_FALSE(a->isPlaying());
  AnimationClip win("Win", WrapMode::Loop, 1.f);
  win.AddCurve("", AnimatedProperty::PositionX).Key(0, 0).Key(1, 10);
  a->AddClip(win);
  EXPECT_TRUE(a->IsPlaying("Win"));

  world.Step(0.25);
  EXPECT_FLOAT_EQ(a->GetTime("Win"), 0.25f);
  star->SetActive(false);  // stops everything, pose kept
  EXPECT_FALSE(a->isPlaying());
  star->SetActive(true);  // and plays the default again from its start
  EXPECT_TRUE(a->IsPlaying("Win"));
  EXPECT_FLOAT_EQ(a->GetTime("Win"), 0);

  SceneObject* button = SceneObject::Create("LevelButton");
  Animation* b = button->AddBehaviour<Animation>();
  b->clip = "Current";
  // Called with no clip present, this still has an effect: it cancels the automatic start that
  // adding the default clip would otherwise trigger.
  b->Stop();  // decided against before the clip arrived
  AnimationClip current("Current", WrapMode::Loop, 1.f);
  current.AddCurve("", AnimatedProperty::PositionX).Key(0, 2);
  b->AddClip(current);
  world.Step(0.1);
  EXPECT_FALSE(b->isPlaying());
}

TEST(AnimationLifecycle, AClipThatSwitchesItsOwnObjectOffStopsCleanly) {
  World world;
  SceneObject* panel = SceneObject::Create("Panel");
  Animation* a = panel->AddBehaviour<Animation>();
  AnimationClip hide("Hide", WrapMode::Once, 1.f);
  hide.AddCurve("", AnimatedProperty::ScaleX).Key(0, 1).Key(0.5f, 0);
  // The clip turns off the object that carries its own player, so the player is disabled in the
  // middle of its own step.
  hide.AddActiveKey("", 0, true).AddActiveKey("", 0.5f, false);
  int after = 0;
  hide.AddEvent(0.9f, [&after](SceneObject&) { ++after; });
  a->AddClip(hide);
  a->Play("Hide");
  a->Step(0.25f);
  EXPECT_TRUE(panel->activeSelf());
  // Runs from 0.25 to the end and so covers the switch-off at 0.5 and the event at 0.9. The scale
  // still reaches 0, because the pose is applied even though the object goes inactive in the same
  // pass.
  a->Step(1.f);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FLOAT_EQ(panel->localScale().x, 0);
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(after, 0);  // the object went off during this pass, which drops the pass's events
  // One more frame with the object switched off; there is nothing to compare, it just has to run
  // through.
  world.Step(0.1);
}

}  // namespace
