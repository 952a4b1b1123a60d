// Particle effects: emission over time and in bursts, simple motion, size and colour over life.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics.hpp"
#include "platform/math.hpp"
#include "platform/scene_renderer.hpp"

// A value drawn uniformly between two ends for every new particle.
struct MinMax {
  float min = 0;
  float max = 0;
  constexpr MinMax() = default;
  constexpr MinMax(float v) : min(v), max(v) {}  // NOLINT(google-explicit-constructor)
  constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
  float time = 0;  // seconds into the cycle
  int count = 0;
};

enum class ParticleShape {
  Point,   // from the object's position, in every direction
  Circle,  // from anywhere inside `shapeRadius`, outwards from the centre
  Cone,    // from a line of width 2 x `shapeRadius` across the object's up, within `shapeAngle` of up
};

enum class ParticleSpace { Local, World };

struct Particle {
  Vec2 position;  // in the simulation space
  Vec2 velocity;
  float rotation = 0;  // degrees
  float angularVelocity = 0;
  float age = 0;
  float lifetime = 1;
  float startSize = 1;
  Color startColor = Color::White();
};

class ParticleSystem : public Renderer {
 public:
  // Main.
  float duration = 1;  // seconds of one emission cycle
  bool loop = false;
  bool playOnAwake = true;    // plays on its first frame, and whenever enabled again after that
  MinMax startLifetime{1};    // seconds
  MinMax startSpeed{1};       // world units per second
  MinMax startSize{0.2f};     // world units
  MinMax startRotation{0};    // degrees
  MinMax angularVelocity{0};  // degrees per second
  Color startColor = Color::White();
  // When set, each particle's colour is blended between startColor and this at random.
  std::optional<Color> startColorMax;
  float gravityModifier = 0;  // times 9.81 world units per second squared, downwards
  ParticleSpace simulationSpace = ParticleSpace::Local;
  bool useUnscaledTime = false;
  int maxParticles = 200;
  // Emission.
  float rateOverTime = 10;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  // Shape.
  ParticleShape shape = ParticleShape::Point;
  float shapeRadius = 0.5f;
  float shapeAngle = 25;  // degrees either side of the axis
  // Over the lifetime: multipliers blended from birth to death.
  float sizeOverLifetimeStart = 1;
  float sizeOverLifetimeEnd = 1;
  Color colorOverLifetimeStart = Color::White();
  Color colorOverLifetimeEnd = Color::White();
  // Drawing: a sprite per particle, or a solid square when none.
  std::string sprite;

  void Play();
  // Stops emitting; live particles run out their lives unless `clear`.
  void Stop(bool clear = false);
  void Clear();
  // Emits `count` particles now, playing or not.
  void Emit(int count);
  // Advances the simulation by `dt` seconds (Update does this with the frame's delta).
  void Simulate(float dt);

  // Playing from Play() until stopped, or, without looping, until the cycle ended and every particle died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return int(particles_.size()); }
  // Seconds into the current cycle.
  float time() const { return float(time_); }
  const std::vector<Particle>& particles() const { return particles_; }

  // Where a particle is in the world, and its size and colour now.
  Vec2 ParticleWorldPosition(const Particle& p) const;
  float ParticleSize(const Particle& p) const;
  Color ParticleColor(const Particle& p) const;

  void Render(Graphics& g, const CameraView& view) override;

 protected:
  void Start() override;
  void OnEnable() override;
  void Update() override;

 private:
  void EmitOne();
  void EmitOver(double from, double to);

  std::vector<Particle> particles_;
  std::vector<Vertex> triangles_;  // reused every frame
  double time_ = 0;                // double, so that a cycle's frames add up to its duration
  double rateCarry_ = 0;           // the fraction of a particle owed by the rate so far
  bool playing_ = false;
  bool emitting_ = false;
  bool started_ = false;
};
