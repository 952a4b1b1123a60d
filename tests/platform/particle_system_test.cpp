// Particle emission, lifetimes and motion over virtual time.
#include "platform/particle_system.hpp"

#include <gtest/gtest.h>

#include "platform/world.hpp"

namespace {

// Drives particle systems through virtual time at 60 steps a second and compares the live
// particles with values worked out by hand. Make() starts from a system that emits nothing by
// itself and whose particles live for ten seconds, so a count changes only through what a test
// sets. Settings are made after AddBehaviour but before the first step, and must take effect from
// that step on.
constexpr double kFrame = 1.0 / 60;

class ParticleSystemTest : public ::testing::Test {
 protected:
  ParticleSystemTest() { Random::InitState(7); }

  ParticleSystem* Make() {
    ParticleSystem* ps = SceneObject::Create("effect")->AddBehaviour<ParticleSystem>();
    ps->rateOverTime = 0;
    ps->startLifetime = 10;
    return ps;
  }
  void Run(double seconds) {
    // Rounds to the nearest whole step, since a quotient just below 15 for 0.25 s would otherwise
    // lose a frame.
    for (int i = 0, n = int(seconds / kFrame + 0.5); i < n; ++i) world.Step(kFrame);
  }

  World world;
};

TEST_F(ParticleSystemTest, BurstsFireOnceAtTheirTime) {
  ParticleSystem* ps = Make();
  ps->duration = 1;
  ps->bursts = {{0, 10}, {0.5f, 5}};
  Run(kFrame);
  EXPECT_EQ(ps->particleCount(), 10);
  Run(0.4);
  EXPECT_EQ(ps->particleCount(), 10);
  // After 1 + 24 steps the clock is at about 0.42 s, short of the second burst; 12 more take it to
  // about 0.62 s.
  Run(0.2);
  EXPECT_EQ(ps->particleCount(), 15);
  Run(2);
  EXPECT_EQ(ps->particleCount(), 15) << "no second cycle without looping";
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying()) << "still playing while its particles live";
}

TEST_F(ParticleSystemTest, RateEmitsPerSecondForTheDurationOrEveryCycle) {
  struct Case {
    bool loop;
    double seconds;
    int expected;
  };
  for (Case c :
       {Case{false, 0.5, 15}, Case{false, 1, 30}, Case{false, 3, 30}, Case{true, 2, 60}, Case{true, 2.5, 75}}) {
    World fresh;
    ParticleSystem* ps = SceneObject::Create("effect")->AddBehaviour<ParticleSystem>();
    ps->startLifetime = 100;
    ps->duration = 1;
    ps->loop = c.loop;
    ps->rateOverTime = 30;
    ps->bursts = {{0, 2}};  // once per cycle
    for (int i = 0, n = int(c.seconds / kFrame + 0.5); i < n; ++i) fresh.Step(kFrame);
    // Counts the cycles begun: 2 s gives 2, 2.5 s gives 3, so that last case expects 75 + 2 * 3 =
    // 81 particles. Without looping there is one cycle.
    int bursts = c.loop ? int(c.seconds) + (c.seconds > int(c.seconds) ? 1 : 0) : 1;
    EXPECT_EQ(ps->particleCount(), c.expected + 2 * bursts) << "loop " << c.loop << ", " << c.seconds << " s";
  }
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem* ps = Make();
  ps->startLifetime = 0.25f;
  ps->bursts = {{0, 8}};
  Run(0.2);
  EXPECT_EQ(ps->particleCount(), 8);
  Run(0.1);
  EXPECT_EQ(ps->particleCount(), 0);
  Run(1);
  EXPECT_FALSE(ps->isPlaying()) << "a finished one-shot effect stops by itself";
}

TEST_F(ParticleSystemTest, StopEndsEmissionAndPlayStartsAFreshCycle) {
  ParticleSystem* ps = Make();
  ps->loop = true;
  ps->rateOverTime = 20;
  Run(0.5);
  EXPECT_EQ(ps->particleCount(), 10);
  ps->Stop();
  // Unlike a system that runs out by itself, a stopped one does not count as playing even with
  // live particles.
  EXPECT_FALSE(ps->isPlaying());
  Run(0.5);
  EXPECT_EQ(ps->particleCount(), 10) << "live particles run on, no new ones";
  ps->Play();
  Run(0.25);
  EXPECT_EQ(ps->particleCount(), 15);
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, PlayOnAwakeOffWaitsForPlayButEmitWorksAnyway) {
  ParticleSystem* ps = Make();
  // Set after AddBehaviour and still honoured, so the choice to start must not be made before the
  // first step.
  ps->playOnAwake = false;
  ps->bursts = {{0, 4}};
  Run(0.5);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Emit(3);
  EXPECT_EQ(ps->particleCount(), 3);
  ps->Play();
  Run(kFrame);
  EXPECT_EQ(ps->particleCount(), 7);
}

TEST_F(ParticleSystemTest, CountIsCapped) {
  ParticleSystem* ps = Make();
  ps->maxParticles = 50;
  // The 80 are cut to 50, and the rate finds no room while those particles live.
  ps->bursts = {{0, 80}};
  ps->rateOverTime = 100;
  Run(0.5);
  EXPECT_EQ(ps->particleCount(), 50);
}

TEST_F(ParticleSystemTest, ScaledTimeStopsWithTheGameUnlessUnscaled) {
  ParticleSystem* scaled = Make();
  ParticleSystem* unscaled = Make();
  unscaled->useUnscaledTime = true;
  for (ParticleSystem* ps : {scaled, unscaled}) ps->rateOverTime = 10;
  Time::set_timeScale(0);
  Run(1);
  EXPECT_EQ(scaled->particleCount(), 0);
  EXPECT_EQ(unscaled->particleCount(), 10);
}

TEST_F(ParticleSystemTest, MotionUsesSpeedGravityAndOverLifetimeBlends) {
  ParticleSystem* ps = Make();
  ps->simulationSpace = ParticleSpace::World;
  ps->sceneObject()->set_position({2, 3});
  ps->shape = ParticleShape::Cone;
  // With no angle and no radius there is no spread, so x must stay at the emitter's 2.
  ps->shapeAngle = 0;
  ps->shapeRadius = 0;
  ps->startSpeed = 4;
  ps->gravityModifier = 1;
  ps->startLifetime = 2;
  ps->startSize = 0.5f;
  ps->sizeOverLifetimeEnd = 0;
  ps->colorOverLifetimeEnd = {1, 1, 1, 0};
  ps->bursts = {{0, 1}};
  Run(kFrame);  // born at the end of this frame
  Run(1);
  ASSERT_EQ(ps->particleCount(), 1);
  const Particle& p = ps->particles()[0];
  // Straight up at 4, pulled down at 9.81 for one second (stepped per frame, so near).
  Vec2 at = ps->ParticleWorldPosition(p);
  EXPECT_NEAR(at.x, 2, 1e-4f);
  // 3 + 4 - 4.905 = 2.095; moving in steps of 1/60 s can be off by about 9.81 / 120 = 0.08, which
  // the tolerance of 0.1 allows.
  EXPECT_NEAR(at.y, 3 + 4 - 9.81f / 2, 0.1f);
  // One second is half of the two-second lifetime: size 0.5 is halfway to 0, and alpha is halfway
  // from 1 to 0.
  EXPECT_NEAR(ps->ParticleSize(p), 0.25f, 1e-3f);
  EXPECT_NEAR(ps->ParticleColor(p).a, 0.5f, 1e-3f);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
  auto positions = [](uint64_t seed) {
    World w;
    Random::InitState(seed);
    ParticleSystem* ps = SceneObject::Create("effect")->AddBehaviour<ParticleSystem>();
    ps->shape = ParticleShape::Circle;
    ps->startSpeed = {1, 3};
    ps->rateOverTime = 0;
    ps->bursts = {{0, 20}};
    for (int i = 0; i < 30; ++i) w.Step(kFrame);
    std::vector<float> out;
    for (const Particle& p : ps->particles()) out.insert(out.end(), {p.position.x, p.position.y});
    return out;
  };
  std::vector<float> a = positions(42);
  EXPECT_EQ(a, positions(42));
  EXPECT_NE(a, positions(43));
  EXPECT_NE(a[0], a[2]) << "particles spread out";
}

}  // namespace
