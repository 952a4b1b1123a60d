// Behaviour callbacks, deferred destruction and weak references.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "platform/world.hpp"

namespace {

// Checks when a world calls its behaviours' callbacks and when destroyed things really go.
// Recorder and Debris append to one shared list through this pointer, and the fixture's Take()
// empties that list, so a comparison sees only what happened since the last one. Destroy() merely
// marks; a Step() carries the destruction out, so the tests step before they check.
// SceneObject::Create names no world and builds in the current one, here the newest World alive.
// The pointer is set in SetUp() and not reset, so both recording types belong only in Lifecycle
// tests.
std::vector<std::string>* g_events = nullptr;

struct Recorder : Behaviour {
  std::string tag;
  explicit Recorder(std::string t) : tag(std::move(t)) {}
  void Awake() override { g_events->push_back(tag + ".Awake"); }
  void OnEnable() override { g_events->push_back(tag + ".OnEnable"); }
  void Start() override { g_events->push_back(tag + ".Start"); }
  void Update() override { g_events->push_back(tag + ".Update"); }
  void OnDisable() override { g_events->push_back(tag + ".OnDisable"); }
  void OnDestroy() override { g_events->push_back(tag + ".OnDestroy"); }
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { g_events = &events; }
  void Step() { world.Step(1.0 / 60.0); }
  std::vector<std::string> Take() { return std::exchange(events, {}); }
  std::vector<std::string> events;  // declared before the world: it outlives the world's teardown
  World world;
};

using Events = std::vector<std::string>;

TEST_F(Lifecycle, CallbacksComeInOrder) {
  SceneObject* o = SceneObject::Create("o");
  o->AddBehaviour<Recorder>("a");
  EXPECT_EQ(Take(), (Events{"a.Awake", "a.OnEnable"}));
  Step();
  // Start waits for the first step and runs right before the first Update; until then a new
  // behaviour has only woken and been enabled.
  EXPECT_EQ(Take(), (Events{"a.Start", "a.Update"}));
  Step();
  EXPECT_EQ(Take(), (Events{"a.Update"}));
  o->SetActive(false);
  Step();
  o->SetActive(true);
  EXPECT_EQ(Take(), (Events{"a.OnDisable", "a.OnEnable"}));
  o->Destroy();
  Step();
  EXPECT_EQ(Take(), (Events{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(Lifecycle, InactiveObjectAwakesOnFirstActivationAndDisabledBehaviourIsNotUpdated) {
  SceneObject* parent = SceneObject::Create("p");
  parent->SetActive(false);
  // The child is active itself, yet its parent is not, so even Awake is held back until the parent
  // is activated.
  SceneObject* child = SceneObject::Create("c", parent);
  Recorder* r = child->AddBehaviour<Recorder>("c");
  Step();
  EXPECT_TRUE(Take().empty());
  parent->SetActive(true);
  EXPECT_EQ(Take(), (Events{"c.Awake", "c.OnEnable"}));
  // Disabled before any step has run its Start, so Start stays pending and comes only in the first
  // step after it is enabled again.
  r->set_enabled(false);
  Step();
  EXPECT_EQ(Take(), (Events{"c.OnDisable"}));
  r->set_enabled(true);
  Step();
  EXPECT_EQ(Take(), (Events{"c.OnEnable", "c.Start", "c.Update"}));
}

struct Spawner : Behaviour {
  void Update() override {
    // Without the guard each frame would add another Recorder, and the second list would hold more
    // than s.Start and s.Update.
    if (!spawned) {
      spawned = true;
      SceneObject::Create("spawned")->AddBehaviour<Recorder>("s");
    }
  }
  bool spawned = false;
};

TEST_F(Lifecycle, BehaviourCreatedDuringUpdateStartsNextFrame) {
  SceneObject::Create("spawner")->AddBehaviour<Spawner>();
  Step();
  // Awake and OnEnable run inside AddBehaviour, even in the middle of an update pass; Start is
  // left to the next frame.
  EXPECT_EQ(Take(), (Events{"s.Awake", "s.OnEnable"}));
  Step();
  EXPECT_EQ(Take(), (Events{"s.Start", "s.Update"}));
}

struct Holder : Behaviour {
  Ref<SceneObject> target;
  Ref<Recorder> targetBehaviour;
  bool sawTargetAliveAfterDestroyCall = false;
  void Update() override {
    if (target) {
      target->Destroy();
      // Destruction is deferred: the object is still there for the rest of this frame.
      sawTargetAliveAfterDestroyCall = static_cast<bool>(target) && target->destroying();
    }
  }
};

TEST_F(Lifecycle, DestructionIsDeferredAndReferencesReadNoneAfterwards) {
  SceneObject* victim = SceneObject::Create("victim");
  // Three levels deep, so the references to the grandchild show that destruction reaches the whole
  // subtree and not just the marked object.
  SceneObject* grandchild = SceneObject::Create("grandchild", SceneObject::Create("child", victim));
  Ref<Recorder> gcRef = grandchild->AddBehaviour<Recorder>("gc");
  Holder* h = SceneObject::Create("holder")->AddBehaviour<Holder>();
  h->target = victim;
  h->targetBehaviour = gcRef;
  Ref<SceneObject> gc = grandchild;
  Step();
  EXPECT_TRUE(h->sawTargetAliveAfterDestroyCall);
  EXPECT_FALSE(h->target);
  EXPECT_FALSE(h->targetBehaviour);
  EXPECT_FALSE(gc);
  EXPECT_EQ(gc.get(), nullptr);
  EXPECT_EQ(SceneObject::Find("grandchild"), nullptr);
  EXPECT_EQ(world.objects().size(), 1u);
  Events e = Take();
  EXPECT_NE(std::find(e.begin(), e.end(), "gc.OnDestroy"), e.end());
}

TEST_F(Lifecycle, DestroyingABehaviourKeepsItsObject) {
  SceneObject* o = SceneObject::Create("o");
  Recorder* r = o->AddBehaviour<Recorder>("r");
  Ref<Recorder> ref = r;
  Step();
  Take();
  r->Destroy();
  EXPECT_TRUE(ref);  // until the end of the frame
  Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(o->GetBehaviour<Recorder>(), nullptr);
  EXPECT_EQ(SceneObject::Find("o"), o);
  // No r.Update here: a behaviour marked for destruction is not updated in the step that removes
  // it.
  EXPECT_EQ(Take(), (Events{"r.OnDisable", "r.OnDestroy"}));
}

struct ChainDestroyer : Behaviour {
  Ref<SceneObject> next;
  void OnDestroy() override {
    // A Ref reads false once its object is gone, so a target destroyed earlier is left alone.
    if (next) next->Destroy();
  }
};

TEST_F(Lifecycle, DestroyCalledFromOnDestroyIsFlushedInTheSameFrame) {
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  a->AddBehaviour<ChainDestroyer>()->next = b;
  Ref<SceneObject> rb = b;
  // Only a is marked here; b is marked while a is being torn down, so the step must go on until no
  // new requests are left.
  a->Destroy();
  Step();
  EXPECT_FALSE(rb);
}

TEST_F(Lifecycle, WorldTeardownDestroysEverything) {
  auto inner = std::make_unique<World>();
  SceneObject::Create("x")->AddBehaviour<Recorder>("x");
  inner.reset();
  EXPECT_EQ(Take(), (Events{"x.Awake", "x.OnEnable", "x.OnDisable", "x.OnDestroy"}));
  // The outer world is current again.
  EXPECT_EQ(&World::current(), &world);
}

// Teardown callbacks that build: they add behaviours to the dying object, spawn new objects and
// start routines. None of it may outlive the world or touch freed memory.
struct Debris : Behaviour {
  void OnDestroy() override { g_events->push_back("debris.OnDestroy"); }
};
struct Builder : Behaviour {
  void OnDisable() override {
    // Eight additions while the object's teardown is under way: a walk holding iterators into a
    // growing list would not survive them.
    for (int i = 0; i < 8; ++i) sceneObject()->AddBehaviour<Debris>();
  }
  void OnDestroy() override {
    SceneObject::Create("debris")->AddBehaviour<Debris>();
    StartRoutine(Linger());
  }
  Routine Linger() {
    while (true) co_await NextFrame{};
  }
};

TEST_F(Lifecycle, TeardownCallbacksMayAddBehavioursAndSpawnObjects) {
  SceneObject* doomed = SceneObject::Create("builder");
  doomed->AddBehaviour<Builder>();
  doomed->AddBehaviour<Debris>();  // the teardown walk goes on past the behaviour that adds
  doomed->Destroy();
  Step();
  EXPECT_EQ(SceneObject::Find("debris")->name(), "debris");
  auto inner = std::make_unique<World>();
  SceneObject::Create("builder")->AddBehaviour<Builder>();
  Take();
  // One event is expected although the builder also adds eight Debris to its own object: those
  // report no OnDestroy, the one on the spawned object does.
  inner.reset();
  // The debris spawned while the world went down is destroyed with it, not left behind.
  EXPECT_EQ(Take(), (Events{"debris.OnDestroy"}));
}

struct Escapee : Behaviour {
  // Leaves the parent's children while the parent is being torn down; a walk by position would
  // then skip the next sibling.
  void OnDestroy() override { sceneObject()->SetParent(nullptr); }
};

TEST_F(Lifecycle, AChildLeavingItsDyingParentIsStillTornDownOnceWithItsSiblings) {
  SceneObject* parent = SceneObject::Create("parent");
  SceneObject* first = SceneObject::Create("first", parent);
  first->AddBehaviour<Escapee>();
  first->AddBehaviour<Recorder>("first");
  SceneObject::Create("second", parent)->AddBehaviour<Recorder>("second");
  Step();
  Take();
  parent->Destroy();
  Step();
  EXPECT_EQ(Take(), (Events{"first.OnDisable", "first.OnDestroy", "second.OnDisable", "second.OnDestroy"}));
  EXPECT_EQ(world.objects().size(), 0u);
}

TEST(WorldStatics, EachWorldHasItsOwnStaticState) {
  struct Counter {
    int value = 0;
  };
  {
    // statics<T>() holds one T per world, reached equally through the world itself or through
    // current(). It goes with the world, so the next one starts from a newly built Counter.
    World w;
    w.statics<Counter>().value = 7;
    EXPECT_EQ(World::current().statics<Counter>().value, 7);
  }
  World fresh;
  EXPECT_EQ(fresh.statics<Counter>().value, 0);
}

}  // namespace

namespace {

struct NeedsPartner : Behaviour {
  bool sawPartner = false;
  void Awake() override;
};
struct Partner : Behaviour {};
void NeedsPartner::Awake() { sawPartner = sceneObject()->GetBehaviour<Partner>() != nullptr; }

TEST(AwakeBatch, BehavioursWakeOnlyOnceTheWholeObjectIsAssembled) {
  World world;
  NeedsPartner* alone = SceneObject::Create("alone")->AddBehaviour<NeedsPartner>();
  EXPECT_FALSE(alone->sawPartner);
  NeedsPartner* batched = nullptr;
  {
    // Holds back Awake until the batch leaves scope, so behaviours can be added in any order and
    // still find each other. Without a batch, Awake runs inside AddBehaviour and sees only what
    // was added before.
    World::AwakeBatch batch;
    SceneObject* o = SceneObject::Create("o");
    batched = o->AddBehaviour<NeedsPartner>();
    o->AddBehaviour<Partner>();
    EXPECT_FALSE(batched->sawPartner);
  }
  EXPECT_TRUE(batched->sawPartner);
}

}  // namespace

namespace {

struct Faulty : Behaviour {
  int updates = 0;
  void Update() override {
    // Counted before the throw, so two updates after two steps prove that a failing behaviour is
    // still called on the next frame.
    ++updates;
    throw std::runtime_error("a broken piece");
  }
};
struct Healthy : Behaviour {
  int updates = 0;
  void Update() override { ++updates; }
};

TEST(FaultyBehaviour, IsLoggedAndTheFrameGoesOn) {
  World world;
  Log::Capture capture;
  Faulty* faulty = SceneObject::Create("faulty")->AddBehaviour<Faulty>();
  Healthy* healthy = SceneObject::Create("healthy")->AddBehaviour<Healthy>();
  world.Step(1.0 / 60);
  world.Step(1.0 / 60);
  EXPECT_EQ(faulty->updates, 2);
  EXPECT_EQ(healthy->updates, 2);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Update failed on \"faulty\": a broken piece"));
}

struct BadLoser : Behaviour {
  bool inDisable = false;
  void OnDisable() override {
    if (inDisable) throw std::runtime_error("cannot let go");
  }
  void OnDestroy() override { throw std::runtime_error("cannot let go"); }
};

TEST(FaultyBehaviour, AFailingTeardownIsLoggedAndTheObjectStillGoes) {
  for (bool wholeObject : {true, false}) {
    SCOPED_TRACE(wholeObject ? "object destroyed" : "behaviour destroyed");
    World world;
    Log::Capture capture;
    SceneObject* o = SceneObject::Create("loser");
    BadLoser* b = o->AddBehaviour<BadLoser>();
    b->inDisable = true;
    Ref<BadLoser> rb = b;
    Ref<SceneObject> ro = o;
    Ref<SceneObject> other = SceneObject::Create("other");
    if (wholeObject) {
      o->Destroy();
      // The order matters: marked after the failing object, this one would be left over if an
      // exception ended the pass early.
      other->Destroy();
    } else {
      b->Destroy();
    }
    EXPECT_NO_THROW(world.Step(1.0 / 60));
    EXPECT_FALSE(rb);
    EXPECT_EQ(bool(ro), !wholeObject);
    EXPECT_EQ(bool(other), !wholeObject);  // the rest of the frame's destructions went on
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "OnDestroy failed on \"loser\": cannot let go"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "OnDisable failed on \"loser\": cannot let go"));
  }
}

}  // namespace
