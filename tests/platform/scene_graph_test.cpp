// Hierarchy, transforms and lookups of scene objects.
#include <gtest/gtest.h>

#include "platform/log.hpp"
#include "platform/world.hpp"

namespace {

// Builds small hierarchies in a fresh World and checks what comes back through them: world
// placement computed from parent and local values, child order, refused cycles, and lookups by
// name or behaviour type. SceneObject::Create takes no world argument, yet world.FindObjectsOfType
// sees what it made, so a World has to be declared before the first object. The two empty
// behaviours only give the lookups distinct types to tell apart.
struct Marker : Behaviour {};
struct OtherMarker : Behaviour {};

void ExpectNear(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST(SceneGraph, WorldPositionFollowsParentTranslationRotationAndScale) {
  World world;
  SceneObject* parent = SceneObject::Create("parent");
  parent->set_localPosition({10, 5});
  parent->set_localRotation(90);
  parent->set_localScale({2, 2});
  SceneObject* child = SceneObject::Create("child", parent);
  child->set_localPosition({1, 0});
  // Scaled by 2, turned a quarter anticlockwise: (1, 0) -> (0, 2), then moved.
  ExpectNear(child->position(), {10, 7});
  EXPECT_NEAR(child->rotation(), 90, 1e-4f);
  ExpectNear(child->lossyScale(), {2, 2});
  // Setting a world position runs the parent's transform backwards: (8, 5) less (10, 5) is (-2,
  // 0), a quarter turn clockwise gives (0, 2), and halving for the scale gives (0, 1).
  child->set_position({8, 5});
  ExpectNear(child->localPosition(), {0, 1});
  ExpectNear(parent->InverseTransformPoint(parent->TransformPoint({3, -4})), {3, -4});
}

TEST(SceneGraph, ReparentingKeepsWorldPlacementOnlyWhenAsked) {
  World world;
  SceneObject* a = SceneObject::Create("a");
  a->set_localPosition({4, 4});
  SceneObject* b = SceneObject::Create("b");
  b->set_localPosition({1, 1});

  b->SetParent(a, true);
  ExpectNear(b->position(), {1, 1});
  ExpectNear(b->localPosition(), {-3, -3});

  SceneObject* c = SceneObject::Create("c");
  c->set_localPosition({1, 1});
  c->SetParent(a, false);
  ExpectNear(c->position(), {5, 5});

  // Created under a parent: local values are kept unless world placement is asked for.
  SceneObject* d = SceneObject::Create("d", a);
  ExpectNear(d->position(), {4, 4});
  // With the flag set, the new object stays at the world origin, so its local position has to
  // absorb the parent's (4, 4).
  SceneObject* e = SceneObject::Create("e", a, true);
  ExpectNear(e->position(), {0, 0});
}

TEST(SceneGraph, ChildrenKeepTheirOrderAndCyclesAreRefused) {
  World world;
  SceneObject* root = SceneObject::Create("root");
  SceneObject* x = SceneObject::Create("x", root);
  SceneObject* y = SceneObject::Create("y", root);
  SceneObject* z = SceneObject::Create("z", root);
  ASSERT_EQ(root->childCount(), 3u);
  EXPECT_EQ(root->GetChild(0), x);
  z->SetSiblingIndex(0);
  EXPECT_EQ(root->GetChild(0), z);
  EXPECT_EQ(root->GetChild(1), x);
  EXPECT_EQ(y->GetSiblingIndex(), 2);

  // The capture has to exist before the refused call, because the error logged there is what it is
  // searched for.
  Log::Capture capture;
  root->SetParent(x);  // would make a cycle
  EXPECT_EQ(root->parent(), nullptr);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "descendant"));
  EXPECT_TRUE(x->IsChildOf(root));
}

TEST(SceneGraph, FindAndBehaviourLookupsRespectActivity) {
  World world;
  SceneObject* root = SceneObject::Create("root");
  SceneObject* hidden = SceneObject::Create("hidden", root);
  SceneObject* leaf = SceneObject::Create("leaf", hidden);
  Marker* onRoot = root->AddBehaviour<Marker>();
  Marker* onLeaf = leaf->AddBehaviour<Marker>();
  leaf->AddBehaviour<OtherMarker>();
  // Switching off the middle object leaves the leaf's own flag alone but makes it inactive through
  // its ancestor, which is why the searches below miss it unless passed true.
  hidden->SetActive(false);

  EXPECT_EQ(SceneObject::Find("leaf"), leaf);  // inactive objects are found by name too
  EXPECT_EQ(SceneObject::Find("nobody"), nullptr);
  EXPECT_EQ(root->GetBehavioursInChildren<Marker>().size(), 1u);
  EXPECT_EQ(root->GetBehavioursInChildren<Marker>(true), (std::vector<Marker*>{onRoot, onLeaf}));
  EXPECT_EQ(root->GetBehaviourInChildren<OtherMarker>(), nullptr);
  EXPECT_NE(root->GetBehaviourInChildren<OtherMarker>(true), nullptr);
  EXPECT_EQ(world.FindObjectsOfType<Marker>().size(), 1u);
  EXPECT_EQ(world.FindObjectsOfType<Marker>(true).size(), 2u);
  // The upward search begins at the object itself, so the leaf finds its own marker, while the
  // hidden object has none and climbs to the root's.
  EXPECT_EQ(leaf->GetBehaviourInParent<Marker>(), onLeaf);
  EXPECT_EQ(hidden->GetBehaviourInParent<Marker>(), onRoot);
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_TRUE(leaf->activeSelf());
}

}  // namespace
