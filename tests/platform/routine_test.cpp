// Routine timing, nesting, stopping and the WaitFor helper.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "platform/wait_for.hpp"
#include "platform/world.hpp"

namespace {

constexpr double kDelta = 1.0 / 60.0;

struct Runner : Behaviour {
  std::vector<std::string> log;
  int counter = 0;
  bool flag = false;

  Routine Steps() {
    log.push_back("begin");
    co_await NextFrame{};
    log.push_back("frame " + std::to_string(Time::frameCount()));
    co_await NextFrame{};
    log.push_back("end " + std::to_string(Time::frameCount()));
  }
  Routine Seconds(float s) {
    co_await WaitForSeconds{s};
    log.push_back("done " + std::to_string(Time::frameCount()));
  }
  Routine Unscaled(float s) {
    co_await WaitForUnscaledSeconds{s};
    log.push_back("done " + std::to_string(Time::frameCount()));
  }
  Routine UntilFlag() {
    co_await WaitUntil{[this] { return flag; }};
    log.push_back("until " + std::to_string(Time::frameCount()));
    co_await WaitWhile{[this] { return flag; }};
    log.push_back("while " + std::to_string(Time::frameCount()));
  }
  Routine Child(int n) {
    for (int i = 0; i < n; ++i) {
      ++counter;
      co_await NextFrame{};
    }
  }
  Routine Parent() {
    log.push_back("parent start");
    co_await Child(3);
    log.push_back("parent after child " + std::to_string(counter));
  }
  Routine AwaitOther(RoutineHandle other) {
    co_await other;
    log.push_back("other ended " + std::to_string(Time::frameCount()));
  }
  Routine Forever() {
    while (true) {
      ++counter;
      co_await NextFrame{};
    }
  }
  Routine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }
  Routine StopsItself() {
    log.push_back("a");
    StopAllRoutines();
    log.push_back("b");  // runs on until the routine next waits
    co_await NextFrame{};
    log.push_back("never");
  }
};

class Routines : public ::testing::Test {
 protected:
  void SetUp() override { runner = SceneObject::Create("runner")->AddBehaviour<Runner>(); }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(kDelta);
  }
  World world;
  Runner* runner = nullptr;
};

TEST_F(Routines, BodyRunsAtOnceUpToItsFirstWait) {
  RoutineHandle h = runner->StartRoutine(runner->Steps());
  EXPECT_EQ(runner->log, (std::vector<std::string>{"begin"}));
  EXPECT_TRUE(h.running());
  Steps(1);
  Steps(1);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"begin", "frame 1", "end 2"}));
  EXPECT_FALSE(h.running());
  EXPECT_EQ(world.routineCount(), 0u);
}

struct ScaleCase {
  float scale;
  float seconds;
  int expectedFrame;  // 0: still waiting after 200 frames
};

class SecondsUnderTimeScale : public Routines, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(SecondsUnderTimeScale, ScaledWaitsFollowTheScaleAndUnscaledOnesDoNot) {
  const ScaleCase c = GetParam();
  Time::set_timeScale(c.scale);
  runner->StartRoutine(runner->Seconds(c.seconds));
  Runner* unscaled = SceneObject::Create("u")->AddBehaviour<Runner>();
  unscaled->StartRoutine(unscaled->Unscaled(c.seconds));
  Steps(200);
  if (c.expectedFrame == 0) {
    EXPECT_TRUE(runner->log.empty());
  } else {
    EXPECT_EQ(runner->log, (std::vector<std::string>{"done " + std::to_string(c.expectedFrame)}));
  }
  EXPECT_EQ(unscaled->log, (std::vector<std::string>{"done " + std::to_string(int(c.seconds * 60 + 0.5f))}));
}

INSTANTIATE_TEST_SUITE_P(Scales, SecondsUnderTimeScale,
                         ::testing::Values(ScaleCase{1.0f, 0.5f, 30}, ScaleCase{0.5f, 0.5f, 60},
                                           ScaleCase{0.0f, 0.5f, 0}, ScaleCase{1.0f, 1.0f, 60}));

TEST_F(Routines, MaximumDeltaClampsScaledTimeOnly) {
  Time::set_maximumDeltaTime(0.1f);
  world.Step(1.0);
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f);
  EXPECT_DOUBLE_EQ(Time::unscaledTime(), 1.0);
}

TEST_F(Routines, PredicateWaitsCheckOncePerFrameAndPassAtOnceWhenAlreadyMet) {
  runner->StartRoutine(runner->UntilFlag());
  Steps(3);
  EXPECT_TRUE(runner->log.empty());
  runner->flag = true;
  Steps(1);
  ASSERT_EQ(runner->log.size(), 1u);
  EXPECT_EQ(runner->log[0], "until 4");
  runner->flag = false;
  Steps(1);
  EXPECT_EQ(runner->log.back(), "while 5");

  // Already met: no frame passes.
  Runner* r2 = SceneObject::Create("r2")->AddBehaviour<Runner>();
  r2->flag = true;
  r2->StartRoutine(r2->UntilFlag());
  EXPECT_EQ(r2->log, (std::vector<std::string>{"until 5"}));
}

TEST_F(Routines, AwaitingARoutineInlineAndByHandle) {
  runner->StartRoutine(runner->Parent());
  EXPECT_EQ(runner->counter, 1);
  Steps(3);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"parent start", "parent after child 3"}));

  Runner* other = SceneObject::Create("other")->AddBehaviour<Runner>();
  RoutineHandle steps = other->StartRoutine(other->Steps());
  runner->StartRoutine(runner->AwaitOther(steps));
  Steps(3);
  EXPECT_EQ(runner->log.back(), "other ended 5");  // resumed in the frame the awaited routine ended
}

TEST_F(Routines, StopAllAndStopOnDeactivateOrDestroy) {
  runner->StartRoutine(runner->Forever());
  runner->StartRoutine(runner->Forever());
  Steps(2);
  EXPECT_EQ(runner->counter, 6);
  runner->StopAllRoutines();
  Steps(2);
  EXPECT_EQ(runner->counter, 6);

  runner->StartRoutine(runner->Forever());
  runner->sceneObject()->SetActive(false);
  Steps(2);
  runner->sceneObject()->SetActive(true);
  Steps(2);
  EXPECT_EQ(runner->counter, 7);  // deactivation ended it; reactivation does not revive it

  // A disabled behaviour keeps its routines running.
  runner->StartRoutine(runner->Forever());
  runner->set_enabled(false);
  Steps(1);
  EXPECT_EQ(runner->counter, 9);

  // Deactivating a parent ends the routines of the whole subtree.
  SceneObject* parent = SceneObject::Create("parent");
  Runner* child = SceneObject::Create("child", parent)->AddBehaviour<Runner>();
  child->StartRoutine(child->Forever());
  parent->SetActive(false);
  Steps(2);
  EXPECT_EQ(child->counter, 1);

  Runner* doomed = SceneObject::Create("doomed")->AddBehaviour<Runner>();
  doomed->StartRoutine(doomed->Forever());
  doomed->sceneObject()->Destroy();
  Steps(3);
  EXPECT_EQ(world.routineCount(), 1u);  // runner's last Forever only
}

TEST_F(Routines, StartOnInactiveObjectIsRefusedWithAnError) {
  Log::Capture capture;
  runner->sceneObject()->SetActive(false);
  RoutineHandle h = runner->StartRoutine(runner->Forever());
  EXPECT_FALSE(h.running());
  EXPECT_EQ(runner->counter, 0);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "inactive"));
}

TEST_F(Routines, AFailingRoutineIsLoggedAndEnded) {
  Log::Capture capture;
  RoutineHandle h = runner->StartRoutine(runner->Throws());
  Steps(2);
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "boom"));
}

TEST_F(Routines, ARoutineThatStopsItselfEndsAtItsNextWait) {
  RoutineHandle h = runner->StartRoutine(runner->StopsItself());
  EXPECT_FALSE(h.running());
  Steps(2);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"a", "b"}));
}

// Routines started from the teardown callbacks must end with their owner: resuming one would
// touch a freed behaviour.
struct LastWords : Behaviour {
  int ticks = 0;
  void OnDisable() override { StartRoutine(Tick()); }
  void OnDestroy() override { StartRoutine(Tick()); }
  Routine Tick() {
    while (true) {
      co_await NextFrame{};
      ++ticks;
    }
  }
};

TEST_F(Routines, RoutinesStartedWhileBeingDestroyedEndWithTheirOwner) {
  for (bool wholeObject : {true, false}) {
    SCOPED_TRACE(wholeObject ? "object destroyed" : "behaviour destroyed");
    LastWords* w = SceneObject::Create("w")->AddBehaviour<LastWords>();
    if (wholeObject)
      w->sceneObject()->Destroy();
    else
      w->Destroy();
    Steps(1);
    EXPECT_EQ(world.routineCount(), 0u);
    Steps(2);
  }
}

struct Picky : Behaviour {
  bool fail = false;
  bool quit = false;
  std::string label = "a label long enough to live on the heap, not in a small buffer";
  bool Fails() const {
    if (fail) throw std::runtime_error("bad predicate");
    return false;
  }
  Routine Throwing() {
    co_await WaitUntil{[this] { return Fails(); }};
  }
  // A predicate whose side effect ends its own routine (here by hiding its object). It keeps a
  // text of its own, so that using it after the stop reads freed memory if the wait was freed.
  struct QuitCheck {
    Picky* self;
    std::string copy;
    bool operator()() const {
      if (self->quit) self->sceneObject()->SetActive(false);
      return copy.size() < 1000;
    }
  };
  Routine Quitting() {
    WaitWhile wait{QuitCheck{this, label}};
    co_await wait;
  }
};

TEST_F(Routines, APredicateThatFailsEndsOnlyItsRoutine) {
  Log::Capture capture;
  Picky* p = SceneObject::Create("p")->AddBehaviour<Picky>();
  RoutineHandle h = p->StartRoutine(p->Throwing());
  runner->StartRoutine(runner->Forever());
  p->fail = true;
  EXPECT_NO_THROW(Steps(2));
  EXPECT_FALSE(h.running());
  EXPECT_EQ(runner->counter, 3);  // the other routine went on
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "bad predicate"));
}

TEST_F(Routines, APredicateMayEndItsOwnRoutine) {
  Picky* p = SceneObject::Create("p")->AddBehaviour<Picky>();
  RoutineHandle h = p->StartRoutine(p->Quitting());
  ASSERT_TRUE(h.running());
  p->quit = true;
  Steps(1);  // the predicate stops its routine while it runs: it must finish reading its captures first
  EXPECT_FALSE(h.running());
  EXPECT_EQ(world.routineCount(), 0u);
}

struct Waiter : Behaviour {
  std::vector<bool> pattern;  // the condition, frame by frame
  size_t frame = 0;
  int endedAt = -1;
  float delay = 0;
  void Update() override { ++frame; }
  bool Condition() const { return frame < pattern.size() ? pattern[frame] : true; }
  Routine Run() {
    co_await Utils::WaitFor([this] { return Condition(); }, delay);
    endedAt = int(Time::frameCount());
  }
};

TEST_F(Routines, WaitForNeedsTheConditionOnConsecutiveFramesForMoreThanTheDelay) {
  Waiter* w = SceneObject::Create("w")->AddBehaviour<Waiter>();
  // 0.06 s at 60 fps: four frames of true in a row take the timer past it.
  w->delay = 0.06f;
  w->pattern = {false, true, true, true, false, true, true, true, true, true, true};
  Steps(1);  // start: frame 1
  w->StartRoutine(w->Run());
  Steps(20);
  // Without the false at frame 4 it would end at frame 5; the reset starts the count again at frame 5
  // (0.0167 .. 0.0667 after frames 5 to 8), seen above the delay at the check of frame 9.
  EXPECT_EQ(w->endedAt, 9);
}

TEST_F(Routines, WaitForLastsAtLeastOneFrame) {
  Waiter* w = SceneObject::Create("w")->AddBehaviour<Waiter>();
  w->delay = -1;  // already exceeded before any frame
  Steps(1);
  w->StartRoutine(w->Run());
  EXPECT_EQ(w->endedAt, -1);
  Steps(1);
  EXPECT_EQ(w->endedAt, 2);
}

}  // namespace
