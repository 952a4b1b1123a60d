// The world context: every scene object, behaviour, routine, the frame clock, the random source
// and the game's static state. A test makes a fresh one and throws it away.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/random_source.hpp"
#include "platform/routine.hpp"
#include "platform/scene_object.hpp"

class SettingsStore;

struct FrameTime {
  float deltaTime = 0;           // scaled, clamped by maximumDeltaTime
  float unscaledDeltaTime = 0;   // real
  double time = 0;               // scaled running time
  double unscaledTime = 0;       // real running time
  float timeScale = 1;
  float maximumDeltaTime = 1.0f / 3.0f;
  uint64_t frameCount = 0;
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world in use: the newest one alive.
  static World& current();
  static bool exists();

  SceneObject* CreateObject(const std::string& name, SceneObject* parent = nullptr, bool worldPositionStays = false);
  SceneObject* Find(const std::string& name) const;
  // Every object in creation order (those waiting for destruction included).
  const std::vector<SceneObject*>& objects() const { return objects_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Behaviour* b : behaviours_) {
      if (b == nullptr || b->destroying_) continue;
      if (!includeInactive && !b->sceneObject()->activeInHierarchy()) continue;
      if (T* t = dynamic_cast<T*>(b)) out.push_back(t);
    }
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Behaviour* b : behaviours_) {
      if (b == nullptr || b->destroying_) continue;
      if (!includeInactive && !b->sceneObject()->activeInHierarchy()) continue;
      if (T* t = dynamic_cast<T*>(b)) return t;
    }
    return nullptr;
  }

  // One frame: time, starts, updates, routines, `draw`, then the frame's destructions.
  void Step(double realDelta, const std::function<void()>& draw = {});

  FrameTime& time() { return time_; }
  RandomSource& random() { return random_; }
  Clock& clock() { return *clock_; }
  void set_clock(std::unique_ptr<Clock> clock) { clock_ = std::move(clock); }

  // The settings store; none until one is given.
  SettingsStore* settings() const { return settings_.get(); }
  void set_settings(std::shared_ptr<SettingsStore> store) { settings_ = std::move(store); }

  // The game's static state of kind T, made on first use and dropped with the world. Looked up by
  // a number given to each kind once per process, so that the per-frame lookups stay cheap.
  template <class T>
  T& statics() {
    const size_t slot = StaticsSlot<T>();
    if (slot >= statics_.size()) statics_.resize(slot + 1, nullptr);
    if (statics_[slot] == nullptr) {
      auto holder = std::make_unique<Holder<T>>();
      statics_[slot] = &holder->value;
      staticsOrder_.push_back(std::move(holder));
    }
    return *static_cast<T*>(statics_[slot]);
  }

  // Routines: the record of the one being resumed right now, if any.
  RoutineState* runningRoutine() const { return runStack_.empty() ? nullptr : runStack_.back(); }
  RoutineHandle StartRoutine(Behaviour* owner, Routine routine);
  void StopRoutine(const std::shared_ptr<RoutineState>& state);
  void StopRoutinesOf(const Behaviour* owner);
  size_t routineCount() const;

  // Frees everything waiting for destruction now (the end of every frame does this).
  void FlushDestroyed();

  // While a batch is open, behaviours attached to objects wake only when the batch closes, all
  // together in the order they were attached: a template's behaviours all exist before any wakes.
  class AwakeBatch {
   public:
    AwakeBatch();
    ~AwakeBatch();
    AwakeBatch(const AwakeBatch&) = delete;
    AwakeBatch& operator=(const AwakeBatch&) = delete;

   private:
    World& world_;
  };

 private:
  friend class SceneObject;
  friend class Behaviour;
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  static size_t NextStaticsSlot();
  template <class T>
  static size_t StaticsSlot() {
    static const size_t slot = NextStaticsSlot();
    return slot;
  }
  template <class T>
  struct Holder final : HolderBase {
    T value{};
  };

  void RegisterBehaviour(Behaviour* b);
  void MarkForDestruction(SceneObject* o) { pendingObjects_.emplace_back(o); }
  void MarkForDestruction(Behaviour* b) { pendingBehaviours_.emplace_back(b); }
  void Unlist(SceneObject* o);
  void Unlist(Behaviour* b);
  template <class F>
  void Guarded(Behaviour* b, const char* what, F&& call);
  void RunStarts();
  void RunUpdates();
  void RunRoutines();
  bool CheckPredicate(RoutineState& state);
  void Resume(const std::shared_ptr<RoutineState>& state);
  void Finish(RoutineState& state);
  void TearDownSubtree(SceneObject* o);
  void FreeObject(SceneObject* o);
  void Compact();

  World* previous_;
  uint64_t nextSerial_ = 0;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  std::vector<SceneObject*> objects_;
  std::vector<Behaviour*> behaviours_;
  std::vector<Ref<Behaviour>> unstarted_;  // created and not started yet
  std::vector<Ref<SceneObject>> pendingObjects_;
  std::vector<Ref<Behaviour>> pendingBehaviours_;
  bool needsCompact_ = false;
  std::vector<std::shared_ptr<RoutineState>> routines_;
  std::vector<RoutineState*> runStack_;
  FrameTime time_;
  RandomSource random_;
  std::unique_ptr<Clock> clock_;
  std::shared_ptr<SettingsStore> settings_;
  std::vector<void*> statics_;
  std::vector<std::unique_ptr<HolderBase>> staticsOrder_;
  int awakeBatchDepth_ = 0;
  std::vector<Ref<Behaviour>> deferredAwake_;
};

// Frame timing of the current world.
namespace Time {
inline float deltaTime() { return World::current().time().deltaTime; }
inline float unscaledDeltaTime() { return World::current().time().unscaledDeltaTime; }
inline double time() { return World::current().time().time; }
inline double unscaledTime() { return World::current().time().unscaledTime; }
inline float timeScale() { return World::current().time().timeScale; }
inline void set_timeScale(float scale) { World::current().time().timeScale = scale < 0 ? 0 : scale; }
inline float maximumDeltaTime() { return World::current().time().maximumDeltaTime; }
inline void set_maximumDeltaTime(float seconds) { World::current().time().maximumDeltaTime = seconds; }
inline uint64_t frameCount() { return World::current().time().frameCount; }
}  // namespace Time

// The current world's random source.
namespace Random {
inline int Range(int min, int max) { return World::current().random().Range(min, max); }
inline float Range(float min, float max) { return World::current().random().Range(min, max); }
inline float value() { return World::current().random().value(); }
inline void InitState(uint64_t seed) { World::current().random().InitState(seed); }
}  // namespace Random
