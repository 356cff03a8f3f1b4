// Instantiate: copies of templates and live objects, with references remapped into the
// copy and the copy's lifecycle.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/ActionEvent.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneSerializer.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace instantiatetest {

// A record nested in a component. Its reference must be remapped like a direct field, so copying
// has to descend into records.
struct Loot {
    VESKO_RECORD(Loot)
    static void Reflect(engine::TypeBuilder<Loot>& t) {
        t.Field("amount", &Loot::amount).Field("holder", &Loot::holder);
    }
    int amount = 0;
    engine::Ref<engine::GameObject> holder;
};

// Holds references of every shape: to its own subtree, to outside objects, in records,
// in lists and in persistent calls.
class InstHolder : public engine::Behaviour {
    VESKO_TYPE(InstHolder, engine::Behaviour)
public:
    // These names are the keys of the "fields" object in the template's JSON. Copying follows the
    // same list: a member missing here keeps its default in the copy.
    static void Reflect(engine::TypeBuilder<InstHolder>& t) {
        t.Field("speed", &InstHolder::speed)
            .Field("child", &InstHolder::child)
            .Field("peer", &InstHolder::peer)
            .Field("outside", &InstHolder::outside)
            .Field("self", &InstHolder::self)
            .Field("loot", &InstHolder::loot)
            .Field("chain", &InstHolder::chain)
            .Field("onHit", &InstHolder::onHit)
            .Method("Hit", &InstHolder::Hit);
    }
    float speed = 1;
    engine::Ref<engine::GameObject> child;
    engine::Ref<InstHolder> peer;
    engine::Ref<engine::GameObject> outside;
    engine::Ref<engine::GameObject> self;
    Loot loot;
    std::vector<engine::Ref<engine::Transform>> chain;
    engine::ActionEvent<> onHit;

    int hits = 0;
    // What child pointed to when Awake ran. It proves that references are already remapped by
    // then, and the suffix would betray one that still led into the template.
    std::string childSeenInAwake;
    int notCopied = 0;  // not a field: a copy starts from the default
    void Hit() { ++hits; }
    void Awake() override {
        childSeenInAwake = child ? child->name + (child->isTemplate() ? " (template)" : "") : "null";
    }
};
VESKO_REGISTER(InstHolder);

class InstantiateTest : public ::testing::Test {
protected:
    // The member rt_ is built before the constructor body runs, so the type is registered while a
    // runtime exists.
    InstantiateTest() : rt_(enginetest::QuietOptions()) { vesko::test::RegisterTypes<InstHolder>(); }

    // Root { InstHolder } / Kid { InstHolder } / Hidden (inactive)
    engine::GameObject* MakeTemplate() {
        // The ids are names within this text that references use. What a reference resolves to
        // depends on the field's type: "kid" gives the GameObject for child, its InstHolder for
        // peer and its Transform in chain. The kid's component starts disabled and Hidden
        // inactive, so the copy can be checked for both flags.
        return engine::SceneSerializer::BuildTemplate(nlohmann::ordered_json::parse(R"({"objects":[
            {"name":"Root","id":"root","tag":"Player","layer":9,"transform":{"localPosition":[1,2,3]},
             "components":[{"type":"InstHolder","id":"holder","fields":{
                "speed":4,"child":{"ref":"kid"},"peer":{"ref":"kid"},"self":{"ref":"root"},
                "loot":{"amount":3,"holder":{"ref":"kid"}},"chain":[{"ref":"kid"},{"ref":"hidden"}],
                "onHit":[{"target":"kid","type":"InstHolder","method":"Hit"}]}}],
             "children":[
               {"name":"Kid","id":"kid","components":[{"type":"InstHolder","enabled":false}]},
               {"name":"Hidden","id":"hidden","active":false}]}]})"),
                                                      "inline.prefab.json");
    }

    engine::Runtime rt_;
};

TEST_F(InstantiateTest, CopyPointsIntoItselfAndKeepsOutsideReferences) {
    engine::GameObject* tmpl = MakeTemplate();
    auto* outside = engine::GameObject::Create("Outside");
    auto* th = tmpl->GetComponent<InstHolder>();
    // Set directly on the template, because the target is not part of its tree. On copying, this
    // reference must stay as it is while those into the tree change.
    th->outside = outside;
    th->notCopied = 9;

    engine::GameObject* copy = engine::Instantiate(tmpl);
    ASSERT_NE(copy, nullptr);
    // Only the root gets the suffix; the children keep their names, which is why Find works with
    // "Kid" below.
    EXPECT_EQ(copy->name, "Root (Clone)");
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->layer(), 9);
    EXPECT_EQ(copy->transform()->localPosition(), engine::Vector3(1, 2, 3));
    // The expected targets are looked up through the copy's own hierarchy, independently of the
    // references under test.
    engine::GameObject* kid = copy->transform()->Find("Kid")->gameObject();
    engine::GameObject* hidden = copy->transform()->Find("Hidden")->gameObject();
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_TRUE(kid->activeInHierarchy());

    auto* h = copy->GetComponent<InstHolder>();
    EXPECT_FLOAT_EQ(h->speed, 4);
    EXPECT_EQ(h->notCopied, 0);
    EXPECT_EQ(h->child.get(), kid);
    // peer must lead to the component on the copied kid, not merely to some InstHolder.
    EXPECT_EQ(h->peer.get(), kid->GetComponent<InstHolder>());
    EXPECT_FALSE(h->peer->enabled());
    EXPECT_EQ(h->self.get(), copy);
    EXPECT_EQ(h->outside.get(), outside);
    EXPECT_EQ(h->loot.amount, 3);
    EXPECT_EQ(h->loot.holder.get(), kid);
    ASSERT_EQ(h->chain.size(), 2u);
    EXPECT_EQ(h->chain[0].get(), kid->transform());
    EXPECT_EQ(h->chain[1].get(), hidden->transform());
    // Exactly "Kid": a null or a reference into the template would have left a different text.
    EXPECT_EQ(h->childSeenInAwake, "Kid");

    h->onHit.Invoke();
    // The persistent call's target was remapped too. It is reached although the kid's component is
    // disabled.
    EXPECT_EQ(kid->GetComponent<InstHolder>()->hits, 1);
    EXPECT_EQ(th->peer->hits, 0);  // the template's kid was not called

    // The template is untouched and a second copy is its own.
    EXPECT_EQ(th->child.get(), tmpl->transform()->Find("Kid")->gameObject());
    engine::GameObject* second = engine::Instantiate(tmpl);
    // Each copy has a mapping of its own; one kept from the first copy would make both share a
    // kid.
    EXPECT_NE(second->GetComponent<InstHolder>()->child.get(), kid);
}

TEST_F(InstantiateTest, CopyWakesUpInHierarchyOrderWithItsFieldsSet) {
    std::vector<std::string> journal;
    // The recorder writes through a static pointer to this local vector, so the pointer must be
    // reset before the test returns.
    enginetest::Recorder::journal = &journal;
    engine::World& world = rt_.world();
    engine::GameObject* a = world.CreateTemplateObject("A");
    engine::GameObject* b = world.CreateTemplateObject("B");
    engine::GameObject* c = world.CreateTemplateObject("C");
    b->transform()->SetParent(a->transform(), false);
    c->transform()->SetParent(b->transform(), false);
    // C is switched off by its own flag, so neither of the two activations below may wake it.
    c->SetActive(false);
    for (auto* go : {a, b, c}) go->AddComponent<enginetest::Recorder>();
    a->AddComponent<InstHolder>()->child = b;

    engine::GameObject* copy = engine::Instantiate(a);
    // Each object gets Awake and OnEnable before its child's turn comes. No entry for a plain "A"
    // also shows that adding components to template objects wakes nothing.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"A (Clone).Awake", "A (Clone).OnEnable", "B.Awake", "B.OnEnable"}));
    EXPECT_EQ(copy->GetComponent<InstHolder>()->childSeenInAwake, "B");
    journal.clear();
    // Start is held back until the first frame. Update entries are filtered out so that only the
    // order of Start is compared.
    rt_.Step(1.0 / 60);
    EXPECT_EQ(enginetest::Without(journal, "Update"),
              (std::vector<std::string>{"A (Clone).Start", "B.Start"}));

    // Under an inactive parent the copy waits to be activated.
    auto* inactive = engine::GameObject::Create("Inactive");
    inactive->SetActive(false);
    journal.clear();
    // The object's own active flag is on, but the parent's is not, so no lifecycle method may run
    // yet.
    engine::GameObject* late = engine::Instantiate(a, inactive->transform());
    EXPECT_TRUE(journal.empty());
    inactive->SetActive(true);
    // Activating the parent delivers the same sequence as a direct copy, with C still silent.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"A (Clone).Awake", "A (Clone).OnEnable", "B.Awake", "B.OnEnable"}));
    EXPECT_EQ(late->transform()->parent(), inactive->transform());
    enginetest::Recorder::journal = nullptr;
}

TEST_F(InstantiateTest, LiveObjectsCopyWithTheirPoseAndParent) {
    auto* parent = engine::GameObject::Create("Parent");
    // The offset and the scale of 2 make local and world positions differ: the child's local x of
    // 1 becomes 10 + 2 * 1 = 12 in the world.
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalScale({2, 2, 2});
    auto* original = engine::GameObject::Create("Original");
    original->transform()->SetParent(parent->transform(), false);
    original->transform()->SetLocalPosition({1, 0, 0});
    auto* holder = original->AddComponent<InstHolder>();
    holder->self = original;
    holder->speed = 7;

    // No parent: where the original is in the world.
    engine::GameObject* loose = engine::Instantiate(original);
    EXPECT_EQ(loose->transform()->parent(), nullptr);
    EXPECT_EQ(loose->transform()->position(), engine::Vector3(12, 0, 0));
    // References are remapped for live objects too: self leads to the copy, not to the original.
    EXPECT_EQ(loose->GetComponent<InstHolder>()->self.get(), loose);

    auto* other = engine::GameObject::Create("Other");
    other->transform()->SetLocalPosition({0, 5, 0});
    // With false the local pose is kept and read against the new parent: (0,5,0) + (1,0,0) =
    // (1,5,0), without the old parent's scale.
    engine::GameObject* local = engine::Instantiate(original, other->transform(), false);
    EXPECT_EQ(local->transform()->localPosition(), engine::Vector3(1, 0, 0));
    EXPECT_EQ(local->transform()->position(), engine::Vector3(1, 5, 0));
    // With true the world pose is kept. The new parent has no scale, so the copy itself must take
    // over the factor of 2 to look the same.
    engine::GameObject* kept = engine::Instantiate(original, other->transform(), true);
    EXPECT_EQ(kept->transform()->position(), engine::Vector3(12, 0, 0));
    EXPECT_EQ(kept->transform()->lossyScale(), engine::Vector3(2, 2, 2));

    // The component overload returns the copy's component.
    InstHolder* copied = engine::Instantiate(holder);
    // Passing a component copies the whole object it sits on, and the result is the matching
    // component there.
    EXPECT_NE(copied, holder);
    EXPECT_FLOAT_EQ(copied->speed, 7);
    EXPECT_EQ(copied->self.get(), copied->gameObject());

    // The cast gives the null a type and so selects the GameObject overload. A null original
    // throws and does not return null.
    EXPECT_THROW(engine::Instantiate(static_cast<engine::GameObject*>(nullptr)), std::invalid_argument);
}

}  // namespace instantiatetest
