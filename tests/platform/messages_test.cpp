// Named messages and static notifications.
#include <gtest/gtest.h>

#include <string>

#include "platform/log.hpp"
#include "platform/notification.hpp"
#include "platform/world.hpp"

namespace {

// Checks two ways of telling behaviours something: messages sent by name to one object, and
// notifications that call registered listeners. Hittable ties names to its member functions in its
// constructor, so an instance can answer as soon as it is added. A listener may have an owning
// behaviour, whose destruction drops it, or none, and then it stays until removed by its id.
struct Hittable : Behaviour {
  int hits = 0;
  int lastPower = 0;
  Hittable() {
    OnMessage("OnHit", &Hittable::OnHit);
    OnMessage("Power", &Hittable::Power);
  }
  void OnHit() { ++hits; }
  void Power(int p) { lastPower = p; }
};

struct Deaf : Behaviour {};

TEST(Messages, DeliveredToEveryReceiverOfTheObjectOnly) {
  World world;
  SceneObject* o = SceneObject::Create("o");
  Hittable* a = o->AddBehaviour<Hittable>();
  o->AddBehaviour<Deaf>();
  Hittable* b = o->AddBehaviour<Hittable>();
  Hittable* elsewhere = SceneObject::Create("p")->AddBehaviour<Hittable>();
  b->set_enabled(false);  // disabled behaviours still answer

  EXPECT_TRUE(o->SendMessage("OnHit"));
  EXPECT_TRUE(o->SendMessage("Power", 7));
  EXPECT_EQ(a->hits, 1);
  EXPECT_EQ(b->hits, 1);
  EXPECT_EQ(b->lastPower, 7);
  EXPECT_EQ(elsewhere->hits, 0);
}

TEST(Messages, MissingReceiverIsAnErrorOnlyWhenRequired) {
  World world;
  SceneObject* o = SceneObject::Create("Slot_1x2");
  o->AddBehaviour<Deaf>();
  Log::Capture capture;
  // The empty braces mean no argument; the false makes a receiver optional, which silences the
  // error but still returns false.
  EXPECT_FALSE(o->SendMessage("GravityReaction", {}, false));
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_FALSE(o->SendMessage("GravityReaction"));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
  EXPECT_NE(capture.lines()[0].text.find("GravityReaction"), std::string::npos);
  EXPECT_NE(capture.lines()[0].text.find("Slot_1x2"), std::string::npos);
}

TEST(Messages, WrongArgumentTypeIsReportedNotCrashed) {
  World world;
  SceneObject* o = SceneObject::Create("o");
  Hittable* h = o->AddBehaviour<Hittable>();
  Log::Capture capture;
  // Power takes an int, so the string is not delivered: lastPower keeps its 0 and an error naming
  // the message is logged.
  o->SendMessage("Power", std::string("seven"));
  EXPECT_EQ(h->lastPower, 0);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Power"));
}

struct Listener : Behaviour {
  std::vector<std::string> heard;
  void Listen(Notification<std::string>& n) {
    // The handler captures a bare this, so it relies on the owner given as first argument: the
    // listener is dropped once that behaviour is destroyed.
    n.AddListener(this, [this](const std::string& page) { heard.push_back(page); });
  }
};

TEST(Notifications, StartEmptyAndDropDestroyedListeners) {
  World world;
  Notification<std::string> onShowPage;
  onShowPage.Fire("Field");  // no listener: nothing happens
  EXPECT_EQ(onShowPage.count(), 0u);

  Listener* keep = SceneObject::Create("keep")->AddBehaviour<Listener>();
  Listener* gone = SceneObject::Create("gone")->AddBehaviour<Listener>();
  keep->Listen(onShowPage);
  gone->Listen(onShowPage);
  int ownerless = 0;
  uint64_t id = onShowPage.AddListener(nullptr, [&ownerless](const std::string&) { ++ownerless; });

  gone->sceneObject()->Destroy();
  // Destruction is deferred, so the step is needed before gone drops out; keep and the ownerless
  // listener make the count of 2.
  world.Step(1.0 / 60);
  onShowPage.Fire("YouWin");
  EXPECT_EQ(keep->heard, (std::vector<std::string>{"YouWin"}));
  EXPECT_EQ(ownerless, 1);
  EXPECT_EQ(onShowPage.count(), 2u);
  onShowPage.RemoveListener(id);
  onShowPage.Fire("Pause");
  EXPECT_EQ(ownerless, 1);
}

TEST(Notifications, AnEmptyHandlerIsLeftOutAndFiringStaysSafe) {
  World world;
  Notification<std::string> n;
  std::vector<std::string> heard;
  // Not stored at all, so the count below is 1 and Fire has nothing empty to call.
  n.AddListener(nullptr, {});
  n.AddListener(nullptr, [&heard](const std::string& page) { heard.push_back(page); });
  EXPECT_NO_THROW(n.Fire("Pause"));
  EXPECT_EQ(heard, (std::vector<std::string>{"Pause"}));
  EXPECT_EQ(n.count(), 1u);
}

TEST(Notifications, AListenerRemovedDuringAFireIsNotCalledAfterwards) {
  World world;
  Notification<> n;
  int second = 0;
  uint64_t secondId = 0;
  // Captures secondId by reference because it is only assigned on the next line; a copy would keep
  // the initial 0.
  n.AddListener(nullptr, [&] { n.RemoveListener(secondId); });
  secondId = n.AddListener(nullptr, [&] { ++second; });
  n.Fire();
  EXPECT_EQ(second, 0);
}

}  // namespace
