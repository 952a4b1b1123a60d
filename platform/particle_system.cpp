// Particle simulation on the frame clock and its drawing as sprites or solid squares.
#include "platform/particle_system.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.hpp"
#include "platform/world.hpp"

namespace {

// Simulate takes each frame's delta, ages and moves the live particles, then walks the emission
// clock and adds new ones through EmitOver, Emit and EmitOne. A particle born in a call is
// therefore first aged and moved by the next one. Positions and velocities stay in the simulation
// space, so drawing applies the object's transform to Local particles only. Without looping,
// playing_ outlasts emitting_ until the last particle has died.
constexpr float kGravity = 9.81f;
// Below this a cycle would spin the emission loop for no time passing.
constexpr double kShortestCycle = 1e-3;

// Draws only when there is a choice, so fixed values leave the game's random sequence alone.
float Draw(MinMax v) { return v.min == v.max ? v.min : Random::Range(v.min, v.max); }

Vec2 Direction(float degrees) {
  float r = degrees * Mathf::Deg2Rad;
  return {std::cos(r), std::sin(r)};
}

Vec2 Rotate(Vec2 v, float degrees) {
  float r = degrees * Mathf::Deg2Rad;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace

void ParticleSystem::Play() {
  // Calling this during emission keeps the clock and the owed fraction. Once emission has ended,
  // it starts a new cycle beside the particles still alive.
  if (!emitting_) {
    time_ = 0;
    rateCarry_ = 0;
  }
  playing_ = true;
  emitting_ = true;
}

void ParticleSystem::Stop(bool clear) {
  // Simulate does not look at playing_ before moving particles, so those left alive here still age
  // and fade.
  playing_ = false;
  emitting_ = false;
  if (clear) Clear();
}

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::Start() {
  started_ = true;
  if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
  // The enable that comes before Start does nothing here; Start makes that first Play itself.
  if (started_ && playOnAwake && !playing_) Play();
}

void ParticleSystem::Update() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  // Gravity pulls down the simulation space's y.
  Vec2 gravity{0, -kGravity * gravityModifier};
  std::erase_if(particles_, [dt](Particle& p) {
    p.age += dt;
    return p.age >= p.lifetime;
  });
  for (Particle& p : particles_) {
    // Velocity changes before position, so a particle's path under gravity depends slightly on the
    // frame length.
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
  }

  double cycle = std::max(double(duration), kShortestCycle);
  double remaining = dt;
  // The tolerances keep rounding from opening a sliver of a new cycle at the end of a frame.
  while (emitting_ && remaining > 1e-7) {
    // A step ends at the cycle's end at the latest. With a duration of 1, time_ at 0.9 and a delta
    // of 0.3, this emits over 0.9 to 1.0, wraps, then emits over 0 to 0.2.
    double step = std::min(remaining, cycle - time_);
    EmitOver(time_, time_ + step);
    time_ += step;
    remaining -= step;
    if (time_ >= cycle - 1e-7) {
      if (loop) {
        time_ = 0;
      } else {
        time_ = cycle;
        emitting_ = false;
      }
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::EmitOver(double from, double to) {
  // The start is included and the end is not, so a burst at 0.5 fires in the step from 0.5 to 0.6
  // and not also in the one from 0.4 to 0.5.
  for (const ParticleBurst& b : bursts)
    if (double(b.time) >= from && double(b.time) < to) Emit(b.count);
  if (rateOverTime > 0) {
    rateCarry_ += double(rateOverTime) * (to - from);
    // The allowance keeps 60 sixtieths of a second from adding up to just under one.
    int n = int(std::floor(rateCarry_ + 1e-3));
    // The carry may dip just below zero: 0.9995 emits one particle and leaves -0.0005, which keeps
    // the long-run rate exact.
    rateCarry_ -= n;
    Emit(n);
  }
}

void ParticleSystem::EmitOne() {
  // At the cap a particle is dropped, not postponed; EmitOver has already taken it off the carry.
  if (int(particles_.size()) >= maxParticles) return;
  Particle p;
  // The floor keeps age / lifetime from dividing by zero in ParticleSize and ParticleColor.
  p.lifetime = std::max(Draw(startLifetime), 1e-4f);
  float speed = Draw(startSpeed);
  p.startSize = Draw(startSize);
  p.rotation = Draw(startRotation);
  p.angularVelocity = Draw(angularVelocity);
  p.startColor = startColorMax ? Color::Lerp(startColor, *startColorMax, Random::value()) : startColor;

  Vec2 offset;
  Vec2 dir;
  switch (shape) {
    case ParticleShape::Point:
      dir = Direction(Random::Range(0.0f, 360.0f));
      break;
    case ParticleShape::Circle:
      dir = Direction(Random::Range(0.0f, 360.0f));
      offset = dir * (shapeRadius * std::sqrt(Random::value()));  // even over the disc
      break;
    case ParticleShape::Cone:
      offset = {Random::Range(-shapeRadius, shapeRadius), 0};
      dir = Direction(90 + Random::Range(-shapeAngle, shapeAngle));
      break;
  }
  // World particles take the object's place and turn at birth and ignore its later moves. Their
  // rotation already includes the object's, which is why Render adds a turn only for Local ones.
  if (simulationSpace == ParticleSpace::World) {
    const SceneObject* o = sceneObject();
    p.position = o->TransformPoint(offset);
    p.velocity = Rotate(dir, o->rotation()) * speed;
    p.rotation += o->rotation();
  } else {
    p.position = offset;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

Vec2 ParticleSystem::ParticleWorldPosition(const Particle& p) const {
  return simulationSpace == ParticleSpace::World ? p.position : sceneObject()->TransformPoint(p.position);
}

float ParticleSystem::ParticleSize(const Particle& p) const {
  float t = p.age / p.lifetime;
  float size = p.startSize * Mathf::Lerp(sizeOverLifetimeStart, sizeOverLifetimeEnd, t);
  // The absolute value keeps a mirrored object's particles from getting a negative size, which
  // Render would skip.
  if (simulationSpace == ParticleSpace::Local) size *= std::fabs(sceneObject()->lossyScale().x);
  return size;
}

Color ParticleSystem::ParticleColor(const Particle& p) const {
  Color over = Color::Lerp(colorOverLifetimeStart, colorOverLifetimeEnd, Mathf::Clamp01(p.age / p.lifetime));
  return {p.startColor.r * over.r, p.startColor.g * over.g, p.startColor.b * over.b, p.startColor.a * over.a};
}

void ParticleSystem::Render(Graphics& g, const CameraView& view) {
  if (particles_.empty()) return;
  float turn = simulationSpace == ParticleSpace::Local ? sceneObject()->rotation() : 0;
  triangles_.clear();
  for (const Particle& p : particles_) {
    Color c = ParticleColor(p);
    float px = ParticleSize(p) * view.pixelsPerUnit;
    if (c.a <= 0 || px <= 0) continue;
    Vec2 at = view.WorldToScreen(ParticleWorldPosition(p));
    if (!sprite.empty()) {
      g.DrawSprite(sprite, {at.x - px / 2, at.y - px / 2, px, px}, p.rotation + turn, {0.5f, 0.5f}, c);
      continue;
    }
    // u and v are perpendicular half sides. At 10 pixels and no rotation they are (5, 0) and (0,
    // 5), so the corners lie 5 pixels out on both axes, and the two triangles share the diagonal
    // from a to d.
    Vec2 u = Rotate({px / 2, 0}, p.rotation + turn);
    Vec2 v{-u.y, u.x};
    Vertex a{at - u - v, c}, b{at + u - v, c}, d{at + u + v, c}, e{at - u + v, c};
    triangles_.insert(triangles_.end(), {a, b, d, a, d, e});
  }
  if (!triangles_.empty()) g.DrawTriangles(triangles_);
}
