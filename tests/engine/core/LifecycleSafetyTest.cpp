// Memory safety of the lifecycle: callbacks that destroy (at once or at frame end),
// create, activate, reparent, copy and load scenes while the world walks objects and
// components. Built to run under AddressSanitizer as well; the world's invariants are
// checked after every step.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>

#include "TestSupport.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace {

// Every callback of every Hook goes to one test-set action.
class Hook : public Behaviour {
    VESKO_TYPE(Hook, Behaviour)
public:
    // Shared by every Hook and AddedHook, so the lambda also receives the callbacks that it causes
    // itself. Most lambdas capture test locals by reference and must be taken out before those
    // locals go.
    static std::function<void(Hook*, const std::string&)> action;
    void Awake() override { Call("Awake"); }
    void OnEnable() override { Call("OnEnable"); }
    void Start() override { Call("Start"); }
    void Update() override { Call("Update"); }
    void OnDisable() override { Call("OnDisable"); }
    void OnDestroy() override { Call("OnDestroy"); }

private:
    void Call(const std::string& callback) {
        if (action) action(this, callback);
    }
};
std::function<void(Hook*, const std::string&)> Hook::action;
VESKO_REGISTER(Hook);

// A second kind, so that "a component being added" has its own callbacks.
class AddedHook : public Hook {
    VESKO_TYPE(AddedHook, Hook)
};
VESKO_REGISTER(AddedHook);

// The world's structure agrees with itself: every registered object is alive, reachable
// from exactly one root of a loaded scene, with consistent parent and child links, tag
// lookups and active flags.
void ExpectConsistent(World& world) {
    std::set<const GameObject*> registered(world.objects().begin(), world.objects().end());
    ASSERT_EQ(registered.size(), world.objects().size()) << "an object is registered twice";
    std::set<const GameObject*> reached;
    std::function<void(Transform*, SceneData*)> walk = [&](Transform* t, SceneData* scene) {
        GameObject* go = t->gameObject();
        ASSERT_TRUE(World::Alive(go));
        ASSERT_EQ(go->transform(), t);
        ASSERT_EQ(go->scene(), scene) << go->name;
        ASSERT_TRUE(registered.count(go)) << go->name << " is in a scene but not registered";
        ASSERT_TRUE(reached.insert(go).second) << go->name << " is reached twice";
        // A root counts as having an active parent. An object with its own flag set under an
        // inactive parent must read inactive.
        bool parentActive = !t->parent() || t->parent()->gameObject()->activeInHierarchy();
        EXPECT_EQ(go->activeInHierarchy(), go->activeSelf() && parentActive) << go->name;
        for (auto& c : go->components()) {
            ASSERT_TRUE(World::Alive(c.get()));
            ASSERT_EQ(c->gameObject(), go);
        }
        for (Transform* child : t->children()) {
            ASSERT_TRUE(World::Alive(child));
            ASSERT_EQ(child->parent(), t);
            walk(child, scene);
        }
    };
    for (auto& scene : world.scenes())
        for (Transform* root : scene->roots) {
            ASSERT_TRUE(World::Alive(root));
            ASSERT_EQ(root->parent(), nullptr);
            walk(root, scene.get());
        }
    // The walk has checked that each reached object is registered, so equal sizes mean equal sets.
    EXPECT_EQ(reached.size(), registered.size()) << "registered objects outside every scene";
    for (GameObject* go : world.objects())
        if (go->activeInHierarchy() && !go->destroyRequested() && !go->CompareTag("Untagged")) {
            auto tagged = GameObject::FindGameObjectsWithTag(go->tag());
            EXPECT_NE(std::find(tagged.begin(), tagged.end(), go), tagged.end()) << go->name;
        }
}

// Writes one file per scene, Scenes/Main.json for the key Main, and lists the names in
// ProjectSettings.json in key order. The returned directory serves as resourcesDir.
std::filesystem::path ScenesOf(const std::string& prefix, const std::map<std::string, std::string>& scenes) {
    auto res = vesko::test::TempDir(prefix);
    nlohmann::json list = nlohmann::json::array();
    for (auto& [name, text] : scenes) {
        list.push_back(name);
        vesko::test::WriteFile(res / "Scenes" / (name + ".json"), text);
    }
    vesko::test::WriteFile(res / "ProjectSettings.json", nlohmann::json{{"scenes", list}}.dump());
    return res;
}

// --- targeted cases ---

// P (inactive at first) holds A and B; R is another root. Every object has a Hook; the
// case's hook destroys its victim at once from one callback of A, in one situation.
enum class Situation { Activation, Deactivation, Destruction, AddComponent, SceneUnload };
enum class Victim { Self, OwnComponent, Sibling, Parent, OtherRoot, Child };

struct Case {
    Situation situation;
    const char* callback;
    Victim victim;
};

std::string Describe(const Case& c) {
    // The enumerators' values index these two lists, so both must keep the order in which
    // Situation and Victim are declared.
    static const char* situations[] = {"activation", "deactivation", "destruction", "AddComponent",
                                       "scene unload"};
    static const char* victims[] = {"itself",     "its own component", "a sibling",
                                    "its parent", "another root",      "its child"};
    return std::string(c.callback) + " during " + situations[static_cast<int>(c.situation)] + " destroys " +
           victims[static_cast<int>(c.victim)];
}

// P starts inactive, so loading leaves the Hooks below it unwoken and the activation cases still
// meet their Awake. A has two Hooks, so a callback of the first can take away what the walk would
// visit next, and C gives it a child to lose.
const char* kScene = R"({"objects":[
  {"name":"P","active":false,"components":[{"type":"Hook"}],"children":[
     {"name":"A","components":[{"type":"Hook"},{"type":"Hook"}],"children":[
        {"name":"C","components":[{"type":"Hook"}]}]},
     {"name":"B","components":[{"type":"Hook"}]}]},
  {"name":"R","components":[{"type":"Hook"}]}]})";

void RunCase(const Case& k) {
    SCOPED_TRACE(Describe(k));
    auto o = enginetest::QuietOptions();
    o.resourcesDir = ScenesOf("safety-case", {{"Main", kScene}, {"Next", R"({"objects":[{"name":"N"}]})"}});
    Runtime rt(o);
    SceneManager::LoadScene("Main");
    rt.Step(0.01);
    Ref<GameObject> p;
    for (Transform* r : rt.world().activeScene()->roots)
        if (r->name() == "P") p = r->gameObject();
    ASSERT_TRUE(p);
    // Awake and OnEnable of P's subtree run here, before the action exists. In the other
    // situations only the walk under test can then fire the case, so "Awake" during a deactivation
    // must find nothing.
    if (k.situation != Situation::Activation) p->SetActive(true);
    Ref<GameObject> a = p->transform()->GetChild(0)->gameObject();
    bool fired = false;
    Hook::action = [&](Hook* h, const std::string& callback) {
        if (fired || callback != k.callback) return;
        // The hook of the situation: A's (or the component being added, on A).
        bool added = dynamic_cast<AddedHook*>(h) != nullptr;
        // In the AddComponent situation only the AddedHook on A passes, otherwise only A's plain
        // Hooks: a plain Hook there gives true != false and returns.
        if (h->name() != "A" || (k.situation == Situation::AddComponent) != added) return;
        // Set before the destruction, which can call back into this action at once, for example
        // from A's second Hook. Otherwise the victim could be destroyed again from inside its own
        // destruction.
        fired = true;
        Transform* t = h->transform();
        switch (k.victim) {
            case Victim::Self:
                DestroyImmediate(h->gameObject());
                break;
            case Victim::OwnComponent:
                DestroyImmediate(h);
                break;
            case Victim::Sibling:
                DestroyImmediate(GameObject::Find("B"));
                break;
            case Victim::Parent:
                DestroyImmediate(t->parent() ? t->parent()->gameObject() : nullptr);
                break;
            case Victim::OtherRoot:
                DestroyImmediate(GameObject::Find("R"));
                break;
            case Victim::Child:
                DestroyImmediate(t->childCount() ? t->GetChild(0)->gameObject() : nullptr);
                break;
        }
        // Creating from the same callback is safe too; the object goes to the active scene,
        // never to one being unloaded.
        GameObject* made = GameObject::Create("made");
        made->AddComponent<Hook>();
        EXPECT_EQ(made->scene(), rt.world().activeScene());
        if (k.situation == Situation::SceneUnload) {
            EXPECT_EQ(made->scene()->name, "Next");
        }
    };
    std::string cb = k.callback;
    bool expectFired = false;
    // Each trigger reaches only certain callbacks, and expectFired records which. Of the 120 cases
    // 54 fire: two callbacks in four situations and one in Deactivation make nine, times six
    // victims. The other 66 check that the callback does not come.
    switch (k.situation) {
        case Situation::Activation:
            p->SetActive(true);
            expectFired = cb == "Awake" || cb == "OnEnable";
            break;
        case Situation::Deactivation:
            p->SetActive(false);
            expectFired = cb == "OnDisable";
            break;
        case Situation::Destruction:
            DestroyImmediate(p.get());
            expectFired = cb == "OnDisable" || cb == "OnDestroy";
            break;
        case Situation::AddComponent:
            a->AddComponent<AddedHook>();
            expectFired = cb == "Awake" || cb == "OnEnable";
            break;
        case Situation::SceneUnload:
            SceneManager::LoadScene("Next");
            rt.Step(0.01);
            EXPECT_EQ(GameObject::Find("P"), nullptr);
            expectFired = cb == "OnDisable" || cb == "OnDestroy";
            break;
    }
    EXPECT_EQ(fired, expectFired);
    ExpectConsistent(rt.world());
    // These steps run what was left for later, such as the Start and Update of the Hook on `made`,
    // over the changed world.
    rt.Step(0.01);
    rt.Step(0.01);
    ExpectConsistent(rt.world());
    // rt is destroyed after the locals declared below it, and its end calls OnDisable and
    // OnDestroy on the Hooks that remain. By then `fired`, which the lambda holds by reference, is
    // gone, so the action must be removed first.
    Hook::action = nullptr;
}

TEST(LifecycleSafety, DestroyingAtOnceFromAnyCallbackDuringAnyWalkIsSafe) {
    vesko::test::RegisterTypes<Hook, AddedHook>();
    for (Situation s : {Situation::Activation, Situation::Deactivation, Situation::Destruction,
                        Situation::AddComponent, Situation::SceneUnload})
        for (const char* cb : {"Awake", "OnEnable", "OnDisable", "OnDestroy"})
            for (Victim v : {Victim::Self, Victim::OwnComponent, Victim::Sibling, Victim::Parent,
                             Victim::OtherRoot, Victim::Child})
                RunCase({s, cb, v});
    Hook::action = nullptr;
}

TEST(LifecycleSafety, AWalkStopsForWhatItsCallbacksDestroyed) {
    Runtime rt(enginetest::QuietOptions());
    GameObject* p = GameObject::Create("P");
    p->SetActive(false);
    for (const char* n : {"A", "B", "C"}) {
        GameObject* g = GameObject::Create(n);
        // Parented before the Hook is added, so that the Hook joins an inactive object. Added
        // first, it would wake at once and P's activation would have no Awake left to give.
        g->transform()->SetParent(p->transform());
        g->AddComponent<Hook>();
    }
    std::vector<std::string> seen;
    Hook::action = [&](Hook* h, const std::string& cb) {
        // Noted on entry, so A.Awake stands before the A.OnDestroy it causes. A gets no OnDisable
        // because it dies before its OnEnable.
        seen.push_back(h->name() + "." + cb);
        // A's Awake destroys B (not yet woken) and A's own object.
        if (h->name() == "A" && cb == "Awake") {
            DestroyImmediate(GameObject::Find("P/B"));
            DestroyImmediate(h->gameObject());
            // Still readable here, as destroyed: the walk that called us keeps its memory.
            EXPECT_FALSE(World::Alive(h));
            EXPECT_EQ(h->name(), "A");
        }
    };
    p->SetActive(true);
    Hook::action = nullptr;
    // B was never awake, so it gets no OnDestroy; A's walk stops at its destruction.
    EXPECT_EQ(seen, (std::vector<std::string>{"A.Awake", "A.OnDestroy", "C.Awake", "C.OnEnable"}));
    EXPECT_EQ(p->transform()->childCount(), 1);
    ExpectConsistent(rt.world());
}

TEST(LifecycleSafety, ACallbackThatDestroysItsObjectThenThrowsIsLogged) {
    Runtime rt(enginetest::QuietOptions());
    GameObject* g = GameObject::Create("thrower");
    Hook::action = [](Hook* h, const std::string& cb) {
        if (cb != "Awake") return;
        DestroyImmediate(h->gameObject());
        throw std::runtime_error("after destroying itself");
    };
    // AddComponent runs Awake before it returns, and nothing here would catch what Awake throws,
    // so the call itself must absorb it. g points to a destroyed object after this line.
    EXPECT_EQ(g->AddComponent<Hook>(), nullptr) << "the component was destroyed by its own Awake";
    Hook::action = nullptr;
    EXPECT_TRUE(rt.world().objects().empty());
}

TEST(LifecycleSafety, NothingJoinsAnObjectBeingDestroyed) {
    Runtime rt(enginetest::QuietOptions());
    GameObject* doomed = GameObject::Create("doomed");
    doomed->AddComponent<Hook>();
    GameObject* other = GameObject::Create("other");
    Ref<GameObject> orphan;
    Hook::action = [&](Hook* h, const std::string& cb) {
        if (cb != "OnDestroy" || h->name() != "doomed") return;
        GameObject* child = GameObject::Create("would-be child");
        child->transform()->SetParent(h->transform());
        // Set only after the SetParent call, so the ASSERT on orphan also shows that the refusal
        // did not throw. Left as a root, the child outlives doomed.
        orphan = child;
        h->transform()->SetParent(other->transform());
        EXPECT_NE(h->gameObject()->AddComponent<Hook>(), nullptr);
    };
    DestroyImmediate(doomed);
    Hook::action = nullptr;
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->transform()->parent(), nullptr) << "parenting under a dying object is refused";
    EXPECT_EQ(other->transform()->childCount(), 0) << "a dying object cannot be moved away";
    ExpectConsistent(rt.world());
}

// --- the randomised test ---

// Does random things to the world from every callback, within a budget of operations
// and of nesting, so that every walk meets every kind of interference.
class Chaos {
public:
    explicit Chaos(unsigned seed) : rng_(seed) {}

    int opsLeft = 0;
    int performed = 0;          // operations done
    int fromCallbacks = 0;      // of which from inside a callback
    int immediateDestroys = 0;  // DestroyImmediate calls among them

    // One can set off callbacks that come back here, so this recurses. The depth test lets at most
    // four calls nest, and the budget bounds their total, since each operation could otherwise
    // lead to more operations without end.
    void Act(Hook* from) {
        if (depth_ >= 4 || opsLeft <= 0) return;
        ++depth_;
        int n = Pick(3);  // zero to two operations per callback
        for (int i = 0; i < n && opsLeft > 0; ++i) {
            ++fromCallbacks;
            One(from);
        }
        --depth_;
    }

    // Spends one unit of the budget on one random operation, which may find nothing to do. `from`
    // is the Hook whose callback is running, or null when the frame loop calls. The Batch must
    // open before anything is picked, since callbacks may destroy the picked object while its
    // pointer is still in use.
    void One(Hook* from) {
        --opsLeft;
        ++performed;
        World& world = Runtime::Current().world();
        // What is picked here stays readable while this operation's callbacks run.
        World::Batch batch(world);
        auto& objects = world.objects();
        // Pick needs at least one entry to choose from, hence the test for an empty world; the
        // cases below must allow for a null `any`.
        GameObject* any = objects.empty() ? nullptr : objects[Pick(static_cast<int>(objects.size()))];
        switch (Pick(14)) {
            case 0:
            case 1: {
                // Keeps the population bounded, but not strictly: at exactly 150 objects one more
                // is still made, and the scene loads below do not look at the limit.
                if (objects.size() > 150) break;
                GameObject* g = GameObject::Create("made");
                if (Pick(2)) g->AddComponent<Hook>();
                // Left uncaught, the exception would skip --depth_ in Act, or end the test when
                // the frame loop made the call.
                try {
                    // The Hook's Awake may have put `any` under `g` meanwhile: a refused cycle.
                    if (any && Pick(2)) g->transform()->SetParent(any->transform(), Pick(2));
                } catch (const std::invalid_argument&) {
                }
                break;
            }
            case 2:
                // Zero delay means the end of this frame; 0.02 s spans two of the test's 0.01 s
                // steps, so other operations can meet an object already due to go.
                if (any) Destroy(any, Pick(2) ? 0.f : 0.02f);
                break;
            case 3:
                if (any) DestroyImmediate(any);
                immediateDestroys += any != nullptr;
                break;
            case 4:
                if (from) DestroyImmediate(Pick(2) ? static_cast<Object*>(from) : from->gameObject());
                immediateDestroys += from != nullptr;
                break;
            case 5:
                // Component 0 is never picked: with three components, 1 + Pick(2) gives index 1 or
                // 2. A lone component would mean Pick(0), which has no valid result.
                if (any && any->components().size() > 1)
                    DestroyImmediate(
                        any->components()[1 + Pick(static_cast<int>(any->components().size()) - 1)].get());
                break;
            case 6:
                if (any) any->SetActive(!any->activeSelf());
                break;
            case 7: {
                if (!any) break;
                GameObject* to = objects[Pick(static_cast<int>(objects.size()))];
                try {
                    // `to` can be `any` itself or one of its descendants, which SetParent refuses
                    // with the exception caught below. One draw in three passes a null parent
                    // instead.
                    any->transform()->SetParent(Pick(3) == 0 ? nullptr : to->transform(), Pick(2));
                } catch (const std::invalid_argument&) {
                    // a cycle: refused
                }
                break;
            }
            case 8:
                if (any && objects.size() < 150) {
                    try {
                        Instantiate(any, Pick(2) ? any->transform()->parent() : nullptr);
                    } catch (const std::invalid_argument&) {
                    }
                }
                break;
            case 9:
                if (any && Pick(2))
                    any->AddComponent<Hook>();
                else if (any)
                    any->AddComponent<AddedHook>();
                break;
            case 10:
                if (any) {
                    for (auto& c : any->components())
                        if (auto* h = dynamic_cast<Hook*>(c.get())) {
                            h->SetEnabled(!h->enabled());
                            // SetEnabled runs callbacks that can add or destroy components of this
                            // very object, so the loop must not touch the list again.
                            break;
                        }
                }
                break;
            case 11:
                if (any && Pick(4) == 0) DontDestroyOnLoad(any);
                break;
            case 12:
                // Loads come up in 1 of 56 operations (1/14 times 1/4), and the asynchronous calls
                // below in 1 of 84.
                if (Pick(4) == 0)
                    SceneManager::LoadScene(Pick(2) ? "One" : "Two",
                                            Pick(2) ? LoadSceneMode::Single : LoadSceneMode::Additive);
                break;
            case 13:
                if (Pick(6) == 0) {
                    if (Pick(2))
                        SceneManager::UnloadSceneAsync(Pick(2) ? "One" : "Two");
                    else
                        SceneManager::LoadSceneAsync("Two", LoadSceneMode::Additive);
                }
                break;
        }
    }

    // Returns 0 to n - 1, each equally likely. n must be at least 1, as the distribution is
    // undefined for an empty range.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

private:
    std::mt19937 rng_;
    int depth_ = 0;
};

// Serves as both One and Two, so an additive load can bring in duplicate names. The Player and
// Finish tags give the tag check in ExpectConsistent something to find, and a2 starts inactive.
const char* kChaosScene = R"({"objects":[
  {"name":"a","tag":"Player","components":[{"type":"Hook"},{"type":"AddedHook"}],"children":[
     {"name":"a1","components":[{"type":"Hook"}],"children":[{"name":"a11","components":[{"type":"Hook"}]}]},
     {"name":"a2","active":false,"components":[{"type":"Hook"}]}]},
  {"name":"b","components":[{"type":"Hook"}]},
  {"name":"c","tag":"Finish","components":[{"type":"AddedHook"}],"children":[{"name":"c1","components":[{"type":"Hook"}]}]}]})";

TEST(LifecycleSafety, RandomisedLifecycleKeepsTheWorldSound) {
    vesko::test::RegisterTypes<Hook, AddedHook>();
    auto o = enginetest::QuietOptions();
    o.resourcesDir = ScenesOf("safety-chaos", {{"One", kChaosScene}, {"Two", kChaosScene}});
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Chaos chaos(seed);
        {
            // The inner block ends the runtime while chaos and the action still exist. Both are
            // used by the callbacks of that end, so chaos is declared outside and the action is
            // cleared after it.
            Runtime rt(o);
            Hook::action = [&](Hook* h, const std::string&) { chaos.Act(h); };
            SceneManager::LoadScene("One");
            for (int frame = 0; frame < 300; ++frame) {
                chaos.opsLeft = 40;
                // From outside any callback as well.
                chaos.One(nullptr);
                rt.Step(0.01);
                ExpectConsistent(rt.world());
                if (HasFatalFailure()) break;
            }
            chaos.opsLeft = 40;  // the runtime's end destroys everything, with callbacks
        }
        Hook::action = nullptr;
        if (HasFatalFailure()) return;
        // The run did what it is for: many operations, most from inside callbacks.
        EXPECT_GT(chaos.performed, 1500);
        // The loop makes one operation per frame, 300 in all, and the rest come from Act. With
        // 1501 performed, 1201 are from callbacks.
        EXPECT_GT(chaos.fromCallbacks, chaos.performed / 2);
        EXPECT_GT(chaos.immediateDestroys, 100);
    }
}

}  // namespace
