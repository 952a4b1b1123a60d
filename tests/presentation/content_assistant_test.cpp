// The content registry: copies by key, placement, the "SetPropsKey" message and unknown keys.
#include <gtest/gtest.h>

#include "platform/log.hpp"
#include "platform/world.hpp"
#include "presentation/content_assistant.hpp"

namespace {

// Checks a registry that makes scene objects by key through maker functions. The fixture fills the
// item list while the registry's object is inactive, because the items are taken over when it
// wakes. A copy receives its key as a message, which Props stores so that a test can read it back;
// object counts and captured log lines show what a request did besides its return value.
struct Props : Behaviour {
  std::string key;
  Props() { OnMessage("SetPropsKey", &Props::SetPropsKey); }
  void SetPropsKey(std::string k) { key = std::move(k); }
};
// Neither maker adds this behaviour, so a typed request for it finds nothing on the copy.
struct Missing : Behaviour {};

SceneObject* MakeSeed() {
  SceneObject* o = SceneObject::Create("Seed");
  o->set_localPosition({1, 2});
  o->AddBehaviour<Props>();
  return o;
}
// Has no "SetPropsKey" handler, so it shows that an unheard message is not logged.
SceneObject* MakePlain() { return SceneObject::Create("Plain"); }

class Content : public ::testing::Test {
 protected:
  void SetUp() override {
    SceneObject* o = SceneObject::Create("ContentAssistant");
    o->SetActive(false);
    registry = o->AddBehaviour<ContentAssistant>();
    registry->cItems = {{"Seed", MakeSeed, "test"}, {"Plain", MakePlain, "test"}};
    o->SetActive(true);
  }
  World world;
  ContentAssistant* registry = nullptr;
};

TEST_F(Content, EachRequestMakesADistinctCopyThatHearsItsKey) {
  EXPECT_EQ(ContentAssistant::main(), registry);
  ASSERT_NE(registry->sceneObject()->FindChild("Stack"), nullptr);
  SceneObject* a = registry->GetItem("Seed");
  SceneObject* b = registry->GetItem("Seed");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // zObj refers to the latest copy, here b.
  EXPECT_EQ(registry->zObj.get(), b);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(a->position(), Vec2(1, 2));  // the template's own placement
  EXPECT_EQ(a->GetBehaviour<Props>()->key, "Seed");
  EXPECT_EQ(registry->GetItem("Seed", Vec2{-3, 4})->position(), Vec2(-3, 4));
}

TEST_F(Content, TypedRequestsAndTemplatesWithoutAHandler) {
  Log::Capture capture;
  EXPECT_NE(registry->GetItem<Props>("Seed"), nullptr);
  // Counted after the first request, so the difference of one belongs to the request for Missing
  // alone.
  size_t before = world.objects().size();
  EXPECT_EQ(registry->GetItem<Missing>("Seed"), nullptr);  // the copy is made all the same
  EXPECT_EQ(world.objects().size(), before + 1);
  EXPECT_NE(registry->GetItem("Plain"), nullptr);
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(Content, UnknownKeyFailsWithoutCreatingAnything) {
  Log::Capture capture;
  size_t before = world.objects().size();
  EXPECT_EQ(registry->GetItem("seed"), nullptr);  // keys are case-sensitive
  EXPECT_EQ(world.objects().size(), before);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "key not found"));
}

TEST(ContentRegistration, ADuplicateNameStopsRegistration) {
  World world;
  Log::Capture capture;
  SceneObject* o = SceneObject::Create("ContentAssistant");
  o->SetActive(false);
  auto* registry = o->AddBehaviour<ContentAssistant>();
  // "Plain" stands behind the duplicate on purpose: it is missing afterwards because registration
  // stops there, not because one entry is skipped.
  registry->cItems = {{"Seed", MakeSeed, ""}, {"Seed", MakeSeed, ""}, {"Plain", MakePlain, ""}};
  EXPECT_TRUE(registry->content.empty());  // filled only when the registry wakes
  o->SetActive(true);
  EXPECT_EQ(registry->content.size(), 1u);
  EXPECT_TRUE(registry->Has("Seed"));
  EXPECT_FALSE(registry->Has("Plain"));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Seed"));
}

}  // namespace
