// Game objects and transforms: hierarchy and poses, lookup by name, path and tag.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

// Compares with an absolute tolerance of 1e-4, because poses that pass through rotations and
// scales pick up float rounding. The checks are non-fatal, so one failure still reports all three
// components.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

class ObjectModel : public ::testing::Test {
protected:
    // The runtime is a member, so it is already running when this body registers the Recorder
    // type. Each test gets its own fixture and so its own runtime.
    ObjectModel() { vesko::test::RegisterTypes<enginetest::Recorder>(); }
    Runtime rt{enginetest::QuietOptions()};
};

}  // namespace

TEST_F(ObjectModel, WorldPoseFollowsParentAndSetParentKeepsOrDropsIt) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("child");
    child->transform()->SetPosition({10, 0, 5});

    // Keeping the world pose means solving for new local values. The world offset from the parent
    // is (0, 0, 5); undoing the 90 degree turn gives (-5, 0, 0), and dividing by the scale of 2
    // gives (-2.5, 0, 0). The local scale must likewise become 0.5 for the world scale to stay 1.
    child->transform()->SetParent(parent->transform(), true);
    ExpectNear(child->transform()->position(), {10, 0, 5}, "keeping the world pose");
    ExpectNear(child->transform()->localPosition(), {-2.5f, 0, 0},
               "local position under a turned, scaled parent");
    ExpectNear(child->transform()->lossyScale(), {1, 1, 1}, "world scale kept");

    // The world offset (0, 0, 5) is unchanged by a pure move, so the child lands at (0, 1, 5).
    parent->transform()->SetPosition({0, 1, 0});
    ExpectNear(child->transform()->position(), {0, 1, 5}, "moves with its parent");

    GameObject* other = GameObject::Create("other");
    // The new parent sits at the origin without turn or scale, so the untouched local position now
    // reads as the world position.
    child->transform()->SetParent(other->transform(), false);
    ExpectNear(child->transform()->position(), {-2.5f, 0, 0}, "dropping the world pose keeps local values");
    // The child is already below `other`, so this would close a cycle in the hierarchy.
    EXPECT_THROW(other->transform()->SetParent(child->transform()), std::invalid_argument);

    ExpectNear(Quaternion::Euler(30, 45, 60).eulerAngles(), {30, 45, 60}, "Euler round trip");
}

TEST_F(ObjectModel, SiblingOrderAndPathLookup) {
    GameObject* root = GameObject::Create("Canvas");
    auto make = [&](const char* n, Transform* p) {
        GameObject* g = GameObject::Create(n);
        g->transform()->SetParent(p, false);
        return g;
    };
    GameObject* a = make("A", root->transform());
    GameObject* b = make("B", root->transform());
    GameObject* label = make("Label", b->transform());
    // The children go from A, B to B, A here; moving B to the clamped index below gives A, B
    // again.
    a->transform()->SetAsLastSibling();
    EXPECT_EQ(root->transform()->GetChild(0), b->transform());
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
    b->transform()->SetSiblingIndex(5);
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 1) << "an index past the end clamps to last";

    EXPECT_EQ(root->transform()->Find("B/Label"), label->transform());
    EXPECT_EQ(root->transform()->Find("B/Nope"), nullptr);
    // GameObject::Find takes a path that starts with the root's own name, or a bare name at any
    // depth. Transform::Find above is relative to the transform it is called on.
    EXPECT_EQ(GameObject::Find("Canvas/B/Label"), label);
    EXPECT_EQ(GameObject::Find("Label"), label);
    // Only B is switched off; Label drops out of the search because its parent is inactive.
    b->SetActive(false);
    EXPECT_EQ(GameObject::Find("Label"), nullptr) << "Find sees active objects only";
    EXPECT_EQ(root->transform()->Find("B/Label"), label->transform()) << "Transform.Find sees inactive ones";
}

TEST_F(ObjectModel, TagIndexTracksTagsActivationAndDestruction) {
    std::vector<GameObject*> tagged;
    for (int i = 0; i < 5; ++i) {
        GameObject* g = GameObject::Create("w" + std::to_string(i));
        g->SetTag("weapons");
        tagged.push_back(g);
    }
    GameObject::Create("plain");
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("weapons").size(), 5u);
    tagged[0]->SetActive(false);
    Destroy(tagged[1]);
    tagged[2]->SetTag("Untagged");
    // No step has run since Destroy, yet the destroyed object is already left out. Only w3 and w4
    // remain.
    auto found = GameObject::FindGameObjectsWithTag("weapons");
    EXPECT_EQ(found.size(), 2u) << "inactive, destroyed and retagged objects are not found";
    rt.Step(0.01);
    // Reactivation puts w0 back in the results with its tag intact, next to w3 and w4.
    tagged[0]->SetActive(true);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("weapons").size(), 3u);
    EXPECT_NE(GameObject::FindWithTag("weapons"), nullptr);
    EXPECT_TRUE(GameObject::FindGameObjectsWithTag("Boss").empty());
    EXPECT_THROW(tagged[0]->SetTag("no such tag"), std::invalid_argument);
}

TEST_F(ObjectModel, ComponentLookupAndImmediateDestruction) {
    GameObject* root = GameObject::Create("root");
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform());
    auto* rec = child->AddComponent<enginetest::Recorder>();
    EXPECT_EQ(root->GetComponentInChildren<enginetest::Recorder>(), rec);
    // The search starts at the component's own object, so it finds the child's transform and not
    // the root's.
    EXPECT_EQ(rec->GetComponentInParent<Transform>(), child->transform());
    EXPECT_EQ(child->GetComponent("Recorder"), rec);
    EXPECT_EQ(FindObjectOfType<enginetest::Recorder>(), rec);
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<enginetest::Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<enginetest::Recorder>(true), rec);

    // The handle turns false when its object dies, whereas the raw `child` and `rec` pointers must
    // not be used after the next line.
    Ref<GameObject> ref = child;
    DestroyImmediate(root);
    EXPECT_FALSE(ref) << "the subtree goes with its root";
    EXPECT_EQ(rt.world().objects().size(), 0u);
}

TEST_F(ObjectModel, DestroyAfterDelayUsesGameTime) {
    GameObject* g = GameObject::Create("timed");
    Ref<GameObject> ref = g;
    Destroy(g, 0.5f);
    // Seven steps of 1/16 s make 0.4375 s, short of the delay; the eighth reaches exactly 0.5 s.
    // Sixteenths are exact in binary, so no rounding blurs the boundary.
    for (int i = 0; i < 7; ++i) rt.Step(1.0 / 16);
    EXPECT_TRUE(ref);
    rt.Step(1.0 / 16);
    EXPECT_FALSE(ref);
}
