// Game objects and transforms: hierarchy and poses, lookup by name, path and tag.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Kinds for the lookups by type: a base and a kind derived from it.
class Part : public Behaviour {
    VESKO_TYPE(Part, Behaviour)
};
VESKO_REGISTER(Part);
class Wheel : public Part {
    VESKO_TYPE(Wheel, Part)
};
VESKO_REGISTER(Wheel);

// Compares each component on its own within 1e-4, so float rounding from rotations passes; `what`
// labels a failure with the step that caused it.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4) << what;
}

// Each test gets its own fixture and so its own runtime, which is why object counts and searches
// by name can assume an empty world at the start.
class ObjectModel : public ::testing::Test {
protected:
    // Members are built before the constructor body runs, so the runtime already exists when
    // Recorder is registered.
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

    child->transform()->SetParent(parent->transform(), true);
    ExpectNear(child->transform()->position(), {10, 0, 5}, "keeping the world pose");
    // The child sits 5 along world z from its parent. The parent's 90 degree turn about y maps
    // world +z to local -x, and its scale of 2 halves the distance: -5 / 2 = -2.5.
    ExpectNear(child->transform()->localPosition(), {-2.5f, 0, 0},
               "local position under a turned, scaled parent");
    // A world scale of 1 under a parent scaled by 2 means the child's local scale became 0.5.
    ExpectNear(child->transform()->lossyScale(), {1, 1, 1}, "world scale kept");

    // Only the parent's position changes; its turn and scale still put the child 5 along world z,
    // hence (0, 1, 5).
    parent->transform()->SetPosition({0, 1, 0});
    ExpectNear(child->transform()->position(), {0, 1, 5}, "moves with its parent");

    GameObject* other = GameObject::Create("other");
    // The new parent has an identity pose, so the local position kept from the old parent, -2.5 on
    // x, shows unchanged as the world position.
    child->transform()->SetParent(other->transform(), false);
    ExpectNear(child->transform()->position(), {-2.5f, 0, 0}, "dropping the world pose keeps local values");
    // `other` is already the child's parent, so this call would close a loop in the hierarchy and
    // must throw.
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
    // Children start in the order they were attached, A then B; this makes it B, A.
    a->transform()->SetAsLastSibling();
    EXPECT_EQ(root->transform()->GetChild(0), b->transform());
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
    // With two children the highest index is 1, so asking for 5 gives A, B again.
    b->transform()->SetSiblingIndex(5);
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 1) << "an index past the end clamps to last";

    // A path given to a transform starts below it and leaves out its own name, while
    // GameObject::Find takes the path from the root object's name.
    EXPECT_EQ(root->transform()->Find("B/Label"), label->transform());
    EXPECT_EQ(root->transform()->Find("B/Nope"), nullptr);
    EXPECT_EQ(GameObject::Find("Canvas/B/Label"), label);
    EXPECT_EQ(GameObject::Find("Label"), label);
    // Label itself stays switched on; it drops out of GameObject::Find because its parent is
    // inactive.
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
    // Searched before any Step, so the destroyed object must already be missing: of w0 to w4 only
    // w3 and w4 remain.
    auto found = GameObject::FindGameObjectsWithTag("weapons");
    EXPECT_EQ(found.size(), 2u) << "inactive, destroyed and retagged objects are not found";
    rt.Step(0.01);
    // Reactivation alone brings w0 back under its old tag, giving w0, w3 and w4.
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
    // The upward search begins at the component's own object, so it returns the child's transform
    // and not the root's.
    EXPECT_EQ(rec->GetComponentInParent<Transform>(), child->transform());
    EXPECT_EQ(child->GetComponent("Recorder"), rec);
    EXPECT_EQ(FindObjectOfType<enginetest::Recorder>(), rec);
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<enginetest::Recorder>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<enginetest::Recorder>(true), rec);

    // The Ref turns false when its object is destroyed, so it can still be tested where the raw
    // pointer could not.
    Ref<GameObject> ref = child;
    DestroyImmediate(root);
    EXPECT_FALSE(ref) << "the subtree goes with its root";
    EXPECT_EQ(rt.world().objects().size(), 0u);
}

TEST_F(ObjectModel, DestroyAfterDelayUsesGameTime) {
    GameObject* g = GameObject::Create("timed");
    Ref<GameObject> ref = g;
    Destroy(g, 0.5f);
    // Seven steps reach 0.4375 s, short of the 0.5 s delay, and the eighth reaches it. Sixteenths
    // are exact in binary, so no rounding shifts the step on which the object goes.
    for (int i = 0; i < 7; ++i) rt.Step(1.0 / 16);
    EXPECT_TRUE(ref);
    rt.Step(1.0 / 16);
    EXPECT_FALSE(ref);
}

// The searches by component type answer as a walk over every object would: derived
// kinds count, the world's order of objects is kept (also after a removal moved the
// last object into the hole), inactive objects and disabled components only when asked,
// objects still being built from data not at all, destroyed ones never.
TEST_F(ObjectModel, SearchesByComponentTypeFollowTheWorldsOrder) {
    // Enough plain objects that the world answers from its lists by type.
    for (int i = 0; i < 40; ++i) GameObject::Create("filler");
    GameObject* a = GameObject::Create("a");
    Wheel* wheelA = a->AddComponent<Wheel>();
    GameObject* b = GameObject::Create("b");
    Part* partB = b->AddComponent<Part>();
    GameObject* c = GameObject::Create("c");
    EXPECT_EQ(FindObjectOfType<Part>(), wheelA);
    EXPECT_EQ(FindObjectOfType<Wheel>(), wheelA);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(FindObjectsOfType<Part>(), (std::vector<Part*>{wheelA, partB}));

    // Every filler stands before `a`, so whichever one is found, `c` moves ahead of `a` and `b`.
    DestroyImmediate(GameObject::Find("filler"));  // the last object, c, takes its place
    Part* partC = c->AddComponent<Part>();
    GameObject* d = GameObject::Create("d");
    Part* partD = d->AddComponent<Part>();
    Wheel* wheelD = d->AddComponent<Wheel>();
    // Results follow the objects' places, not the age of the components: partC is newer than
    // wheelA yet comes first. Within `d`, the order is that of adding.
    EXPECT_EQ(FindObjectsOfType<Part>(), (std::vector<Part*>{partC, wheelA, partB, partD, wheelD}));
    EXPECT_EQ(FindObjectsOfType<Wheel>(), (std::vector<Wheel*>{wheelA, wheelD}));
    EXPECT_EQ(d->GetComponent<Wheel>(), wheelD);
    EXPECT_EQ(b->GetComponent<Wheel>(), nullptr);
    EXPECT_EQ(d->GetComponents<Part>(), (std::vector<Part*>{partD, wheelD}));

    // One is hidden by its disabled component, the other by its inactive object, which leaves
    // partB as the first default match.
    partC->SetEnabled(false);
    a->SetActive(false);
    EXPECT_EQ(FindObjectOfType<Part>(), partB);
    EXPECT_EQ(FindObjectOfType<Part>(true), partC);
    EXPECT_EQ(FindObjectsOfType<Wheel>(true), (std::vector<Wheel*>{wheelA, wheelD}));

    // The last argument leaves the object not yet awake, so even a search that includes inactive
    // objects skips it until Awaken.
    GameObject* built = rt.world().CreateObject("built", nullptr, false);
    Wheel* wheelBuilt = built->AddComponent<Wheel>();
    EXPECT_EQ(FindObjectsOfType<Wheel>(true), (std::vector<Wheel*>{wheelA, wheelD})) << "not yet awake";
    rt.world().Awaken(built);
    EXPECT_EQ(FindObjectsOfType<Wheel>(true), (std::vector<Wheel*>{wheelA, wheelD, wheelBuilt}));

    DestroyImmediate(wheelD);
    // Removing `b` moves the last object, `built`, into its place ahead of `d`, so wheelBuilt now
    // precedes partD.
    DestroyImmediate(b);
    EXPECT_EQ(FindObjectsOfType<Part>(true), (std::vector<Part*>{partC, wheelA, wheelBuilt, partD}));
    // wheelA still sits on an inactive object and wheelD is destroyed, so the default search
    // reaches wheelBuilt.
    EXPECT_EQ(FindObjectOfType<Wheel>(), wheelBuilt);
}
