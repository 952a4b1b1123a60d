// The frame loop, deferred destruction and the routine scheduler.
#include "platform/world.hpp"

#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "platform/log.hpp"

namespace {
World* g_current = nullptr;
// A second of accumulated float deltas can fall a hair short of the exact sum.
constexpr double kWaitEpsilon = 1e-6;
}  // namespace

size_t World::NextStaticsSlot() {
  static size_t next = 0;
  return next++;
}

World::World() : previous_(g_current), clock_(std::make_unique<SystemClock>()) { g_current = this; }

World::~World() {
  // Routine frames go first: their locals may hold references into the scene. Teardown callbacks
  // may spawn objects and routines of their own, so go round until nothing is left; the last
  // objects must be freed here, while the lists their destructors update still exist.
  for (int round = 0; round < 8 && (!roots_.empty() || !routines_.empty()); ++round) {
    for (size_t i = 0; i < routines_.size(); ++i) Finish(*routines_[i]);
    routines_.clear();
    for (size_t i = 0; i < roots_.size(); ++i) roots_[i]->Destroy();
    FlushDestroyed();
  }
  roots_.clear();
  for (size_t i = 0; i < routines_.size(); ++i) Finish(*routines_[i]);
  routines_.clear();
  // Static state last, newest first, so that it may refer to older static state.
  while (!staticsOrder_.empty()) staticsOrder_.pop_back();
  statics_.clear();
  settings_.reset();
  g_current = previous_;
}

World& World::current() {
  assert(g_current != nullptr && "no world: create a World first");
  return *g_current;
}

bool World::exists() { return g_current != nullptr; }

SceneObject* World::CreateObject(const std::string& name, SceneObject* parent, bool worldPositionStays) {
  auto owned = std::unique_ptr<SceneObject>(new SceneObject(*this, name, nextSerial_++));
  SceneObject* raw = owned.get();
  raw->worldIndex_ = objects_.size();
  objects_.push_back(raw);
  roots_.push_back(std::move(owned));
  if (parent != nullptr) raw->SetParent(parent, worldPositionStays);
  return raw;
}

SceneObject* World::Find(const std::string& name) const {
  for (SceneObject* o : objects_)
    if (o != nullptr && o->name() == name) return o;
  return nullptr;
}

void World::Step(double realDelta, const std::function<void()>& draw) {
  FrameTime& t = time_;
  t.frameCount++;
  t.unscaledDeltaTime = float(realDelta);
  t.unscaledTime += realDelta;
  t.deltaTime = std::min(float(realDelta), t.maximumDeltaTime) * t.timeScale;
  t.time += t.deltaTime;
  RunStarts();
  RunUpdates();
  RunRoutines();
  if (draw) draw();
  FlushDestroyed();
}

// A failing behaviour is logged and the frame goes on: one broken piece must not end the game, nor
// leave a half torn-down object behind.
template <class F>
void World::Guarded(Behaviour* b, const char* what, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Log::Error(std::string(what) + " failed on \"" + b->sceneObject()->name() + "\": " + e.what());
  } catch (...) {
    Log::Error(std::string(what) + " failed on \"" + b->sceneObject()->name() + "\"");
  }
}

void World::RegisterBehaviour(Behaviour* b) {
  b->worldIndex_ = behaviours_.size();
  behaviours_.push_back(b);
  unstarted_.emplace_back(b);
}

void World::Unlist(SceneObject* o) {
  if (o->worldIndex_ < objects_.size() && objects_[o->worldIndex_] == o) objects_[o->worldIndex_] = nullptr;
  needsCompact_ = true;
}

void World::Unlist(Behaviour* b) {
  // Every freed behaviour passes here: routines its teardown callbacks started end with it.
  StopRoutinesOf(b);
  if (b->worldIndex_ < behaviours_.size() && behaviours_[b->worldIndex_] == b) behaviours_[b->worldIndex_] = nullptr;
  needsCompact_ = true;
}

void World::RunStarts() {
  // Index loop: behaviours created by a Start are started in this same pass. Those not active yet
  // wait for a later frame; they are kept in place, so that the behaviours of hidden pages cost no
  // allocation frame after frame.
  size_t kept = 0;
  for (size_t i = 0; i < unstarted_.size(); ++i) {
    Behaviour* b = unstarted_[i].get();
    if (b == nullptr || b->started_) continue;
    if (!b->isActiveAndEnabled()) {
      if (kept != i) unstarted_[kept] = std::move(unstarted_[i]);
      ++kept;
      continue;
    }
    b->started_ = true;
    Guarded(b, "Start", [b] { b->Start(); });
  }
  unstarted_.resize(kept);
}

void World::RunUpdates() {
  // Behaviours created during this pass wait for their Start next frame.
  const size_t count = behaviours_.size();
  for (size_t i = 0; i < count; ++i) {
    Behaviour* b = behaviours_[i];
    if (b == nullptr || !b->started_ || !b->isActiveAndEnabled()) continue;
    Guarded(b, "Update", [b] { b->Update(); });
  }
}

void World::RunRoutines() {
  const uint64_t frame = time_.frameCount;
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    std::shared_ptr<RoutineState> state = routines_[i];
    if (state->finished || state->running || state->waitFrame >= frame) continue;
    bool ready = false;
    switch (state->wait) {
      case WaitKind::None:
      case WaitKind::NextFrame: ready = true; break;
      case WaitKind::Seconds:
        state->remaining -= time_.deltaTime;
        ready = state->remaining <= kWaitEpsilon;
        break;
      case WaitKind::UnscaledSeconds:
        state->remaining -= time_.unscaledDeltaTime;
        ready = state->remaining <= kWaitEpsilon;
        break;
      case WaitKind::Until:
      case WaitKind::While: ready = CheckPredicate(*state); break;
      case WaitKind::Routine: {
        auto target = state->awaited.lock();
        ready = !target || target->finished;
        break;
      }
    }
    // A predicate may have stopped this very routine.
    if (ready && !state->finished) Resume(state);
  }
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->finished; });
}

bool World::CheckPredicate(RoutineState& state) {
  // Marked running while it is asked, so that a predicate that ends its own routine (say by hiding
  // the object) does not free itself and the frame it reads mid-call; a throw ends the routine only.
  bool holds = false;
  state.running = true;
  try {
    holds = state.predicate();
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine's wait failed and the routine was ended: ") + e.what());
    state.stopRequested = true;
  } catch (...) {
    Log::Error("A routine's wait failed and the routine was ended");
    state.stopRequested = true;
  }
  state.running = false;
  if (state.stopRequested) {
    Finish(state);
    return false;
  }
  return state.wait == WaitKind::Until ? holds : !holds;
}

RoutineHandle World::StartRoutine(Behaviour* owner, Routine routine) {
  if (!routine.valid()) return {};
  auto state = std::make_shared<RoutineState>();
  state->top = routine.release();
  state->owner = owner;
  state->resumePoint = state->top;
  routines_.push_back(state);
  Resume(state);
  return RoutineHandle(state);
}

void World::Resume(const std::shared_ptr<RoutineState>& state) {
  std::coroutine_handle<> point = state->resumePoint;
  state->wait = WaitKind::None;
  state->predicate = nullptr;
  state->running = true;
  runStack_.push_back(state.get());
  point.resume();
  runStack_.pop_back();
  state->running = false;
  if (state->stopRequested || state->top.done()) Finish(*state);
}

void World::Finish(RoutineState& state) {
  if (state.finished) return;
  if (state.running) {
    // Its frame is executing: free it once it suspends.
    state.stopRequested = true;
    return;
  }
  state.finished = true;
  state.predicate = nullptr;
  Routine::Handle top = state.top;
  state.top = nullptr;
  if (top) top.destroy();
}

void World::StopRoutine(const std::shared_ptr<RoutineState>& state) {
  if (state) Finish(*state);
}

void World::StopRoutinesOf(const Behaviour* owner) {
  // Index loop: destroying a frame may stop further routines.
  for (size_t i = 0; i < routines_.size(); ++i) {
    std::shared_ptr<RoutineState> state = routines_[i];
    if (state->owner == owner) Finish(*state);
  }
}

size_t World::routineCount() const {
  return size_t(std::count_if(routines_.begin(), routines_.end(),
                              [](const std::shared_ptr<RoutineState>& s) { return !s->finished; }));
}

void World::FlushDestroyed() {
  // Teardown callbacks may destroy more; loop until nothing is left waiting.
  while (!pendingObjects_.empty() || !pendingBehaviours_.empty()) {
    std::vector<Ref<Behaviour>> behaviours;
    behaviours.swap(pendingBehaviours_);
    for (const Ref<Behaviour>& ref : behaviours) {
      Behaviour* b = ref.get();
      if (b == nullptr) continue;
      SceneObject* owner = b->owner_;
      if (owner->destroying_) continue;  // goes with its object below
      StopRoutinesOf(b);
      if (b->onEnableDelivered_) {
        b->onEnableDelivered_ = false;
        Guarded(b, "OnDisable", [b] { b->OnDisable(); });
      }
      if (b->awoken_) Guarded(b, "OnDestroy", [b] { b->OnDestroy(); });
      Unlist(b);
      std::erase_if(owner->behaviours_, [b](const std::unique_ptr<Behaviour>& p) { return p.get() == b; });
      needsCompact_ = true;
    }
    std::vector<Ref<SceneObject>> objects;
    objects.swap(pendingObjects_);
    for (const Ref<SceneObject>& ref : objects) {
      // Only the topmost destroyed object of a subtree is torn down; its descendants go with it.
      SceneObject* o = ref.get();
      if (o == nullptr) continue;  // already freed with an ancestor
      bool ancestorPending = false;
      for (SceneObject* p = o->parent_; p != nullptr; p = p->parent_)
        if (p->destroying_) ancestorPending = true;
      if (ancestorPending) continue;
      TearDownSubtree(o);  // nothing when it was torn down already, then taken out by a callback
      FreeObject(o);
    }
  }
  if (needsCompact_) Compact();
}

void World::TearDownSubtree(SceneObject* o) {
  if (o->tornDown_) return;
  o->tornDown_ = true;
  // Index loops: the callbacks may attach behaviours to this very object.
  auto& list = o->behaviours_;
  for (size_t i = 0; i < list.size(); ++i) StopRoutinesOf(list[i].get());
  for (size_t i = 0; i < list.size(); ++i) {
    Behaviour* b = list[i].get();
    if (b->onEnableDelivered_) {
      b->onEnableDelivered_ = false;
      Guarded(b, "OnDisable", [b] { b->OnDisable(); });
    }
  }
  for (size_t i = 0; i < list.size(); ++i) {
    Behaviour* b = list[i].get();
    if (b->awoken_) Guarded(b, "OnDestroy", [b] { b->OnDestroy(); });
  }
  // Children may have been added by the callbacks above, or taken out by their own: walk by index
  // and start again when the list moved under us (the ones done are skipped).
  for (size_t i = 0; i < o->children_.size(); ++i) {
    SceneObject* c = o->children_[i].get();
    if (c->tornDown_) continue;
    c->destroying_ = true;
    TearDownSubtree(c);
    if (i >= o->children_.size() || o->children_[i].get() != c) i = size_t(-1);
  }
}

void World::FreeObject(SceneObject* o) {
  std::vector<std::unique_ptr<SceneObject>>& siblings = o->parent_ ? o->parent_->children_ : roots_;
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [o](const std::unique_ptr<SceneObject>& p) { return p.get() == o; });
  assert(it != siblings.end());
  std::unique_ptr<SceneObject> owned = std::move(*it);
  siblings.erase(it);
  owned.reset();  // the destructor clears the object's entries in objects_ and behaviours_
  needsCompact_ = true;
}

void World::Compact() {
  std::erase(objects_, nullptr);
  std::erase(behaviours_, nullptr);
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
  for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->worldIndex_ = i;
  needsCompact_ = false;
}

World::AwakeBatch::AwakeBatch() : world_(World::current()) { ++world_.awakeBatchDepth_; }

World::AwakeBatch::~AwakeBatch() {
  if (--world_.awakeBatchDepth_ > 0) return;
  std::vector<Ref<Behaviour>> batch;
  batch.swap(world_.deferredAwake_);
  for (Ref<Behaviour>& b : batch) {
    if (!b) continue;
    b->awaitingBatch_ = false;
  }
  for (Ref<Behaviour>& b : batch)
    if (b) b->Refresh();
}
