// Lifecycle order of components: creation, activation, frames, destruction, pause and quit.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;
using enginetest::Recorder;
using Journal = std::vector<std::string>;

namespace {

// The Recorders write through a static pointer to this fixture's journal. GoogleTest builds a new
// fixture for each test, so each starts empty. A Runtime in a test body is destroyed before
// TearDown, so the callbacks of its end still find the journal.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { Recorder::journal = &journal; }
    void TearDown() override { Recorder::journal = nullptr; }
    Journal journal;
};

// Adds a recorder to another object from its own Update, once.
class Spawner : public Behaviour {
    VESKO_TYPE(Spawner, Behaviour)
public:
    void Update() override {
        if (done) return;
        done = true;
        // AddComponent runs Awake and OnEnable before it returns, which the end mark below shows:
        // both entries must come before it.
        GameObject::Create("spawned")->AddComponent<Recorder>();
        Recorder::journal->push_back("spawner.Update.end");
    }
    bool done = false;
};
VESKO_REGISTER(Spawner);

// Destroys a target during Update, then notes that the target is still there.
class Destroyer : public Behaviour {
    VESKO_TYPE(Destroyer, Behaviour)
public:
    Ref<GameObject> target;
    void Update() override {
        if (!target) return;
        Destroy(target.get());
        Recorder::journal->push_back(std::string("destroyer.after Destroy: target ") +
                                     (target ? "alive" : "gone"));
        target = nullptr;
    }
};
VESKO_REGISTER(Destroyer);

}  // namespace

TEST_F(Lifecycle, ComponentAddedMidFrameStartsNextFrameBeforeUpdate) {
    Runtime rt(enginetest::QuietOptions());
    GameObject::Create("spawner")->AddComponent<Spawner>();
    rt.Step(0.01);  // spawner's first Update adds the recorder
    EXPECT_EQ(journal, (Journal{"spawned.Awake", "spawned.OnEnable", "spawner.Update.end"}));
    journal.clear();
    rt.Step(0.01);
    // With a fixed step of 0.02 s, two 0.01 s frames can bring a FixedUpdate, which this test does
    // not look at.
    EXPECT_EQ(enginetest::Without(journal, "FixedUpdate"),
              (Journal{"spawned.Start", "spawned.Update", "spawned.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectWakesOnFirstActivationOnly) {
    Runtime rt(enginetest::QuietOptions());
    GameObject* parent = GameObject::Create("parent");
    // Switched off before the child joins it and before the Recorder is added, because a Recorder
    // added to an active object wakes at once.
    parent->SetActive(false);
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<Recorder>();
    rt.Step(0.01);
    EXPECT_TRUE(journal.empty()) << "an object inactive in the hierarchy gets no callbacks";
    EXPECT_TRUE(child->activeSelf());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    // SetActive calls back before it returns, so the journal is checked without a step. It is not
    // cleared afterwards, so the next check covers the whole life so far.
    EXPECT_EQ(journal, (Journal{"child.Awake", "child.OnEnable"}));
    parent->SetActive(false);
    parent->SetActive(true);
    rt.Step(0.01);
    EXPECT_EQ(enginetest::Without(journal, "FixedUpdate"),
              (Journal{"child.Awake", "child.OnEnable", "child.OnDisable", "child.OnEnable", "child.Start",
                       "child.Update", "child.LateUpdate"}))
        << "Awake and Start run once; OnEnable/OnDisable follow each activation";
}

TEST_F(Lifecycle, DisabledBehaviourGetsNoUpdateAndStartsWhenEnabled) {
    Runtime rt(enginetest::QuietOptions());
    auto* r = GameObject::Create("r")->AddComponent<Recorder>();
    // The Recorder has already woken inside AddComponent, so this adds an OnDisable. No frame has
    // run yet, so its Start is still due and waits until it is enabled again.
    r->SetEnabled(false);
    rt.Step(0.01);
    EXPECT_EQ(journal, (Journal{"r.Awake", "r.OnEnable", "r.OnDisable"}));
    EXPECT_EQ(r->updates, 0);
    journal.clear();
    r->SetEnabled(true);
    rt.Step(0.01);
    EXPECT_EQ(enginetest::Without(journal, "FixedUpdate"),
              (Journal{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(Lifecycle, DestroyTakesEffectAtFrameEndAndRefsReadNullAfter) {
    Runtime rt(enginetest::QuietOptions());
    GameObject* victim = GameObject::Create("victim");
    victim->AddComponent<Recorder>();
    GameObject* child = GameObject::Create("victimChild");
    child->transform()->SetParent(victim->transform());
    child->AddComponent<Recorder>();
    Ref<Recorder> childRef = child->GetComponent<Recorder>();
    auto* d = GameObject::Create("destroyer")->AddComponent<Destroyer>();
    rt.Step(0.01);  // starts
    d->target = victim;
    journal.clear();
    // Destroyer runs its Update after the victim's in this frame (creation order).
    rt.Step(0.01);
    Journal frame = enginetest::Without(journal, "FixedUpdate");
    // Destroy only requests the removal, so LateUpdate still comes. At the frame's end the subtree
    // goes in two passes, parent before child: OnDisable for both, then OnDestroy for both.
    Journal expected{
        "victim.Update",         "victimChild.Update",     "destroyer.after Destroy: target alive",
        "victim.LateUpdate",     "victimChild.LateUpdate", "victim.OnDisable",
        "victimChild.OnDisable", "victim.OnDestroy",       "victimChild.OnDestroy"};
    EXPECT_EQ(frame, expected);
    EXPECT_FALSE(childRef) << "a weak handle reads null once its object is destroyed";
    EXPECT_EQ(GameObject::Find("victimChild"), nullptr);
    journal.clear();
    rt.Step(0.01);
    EXPECT_TRUE(journal.empty());
}

TEST_F(Lifecycle, ExceptionEndsOnlyThatCallback) {
    Runtime rt(enginetest::QuietOptions());
    LogCapture log(rt.log());
    auto* bad = GameObject::Create("bad")->AddComponent<Recorder>();
    bad->throwInUpdate = true;
    // Created after bad, so its Update comes after the one that throws in the same frame.
    auto* good = GameObject::Create("good")->AddComponent<Recorder>();
    rt.Step(0.01);
    rt.Step(0.01);
    EXPECT_EQ(good->updates, 2);
    EXPECT_EQ(bad->updates, 2) << "a throwing Update is still called next frame";
    auto entries = log.Entries();
    int exceptions = 0;
    for (auto& e : entries)
        if (e.level == LogLevel::Exception && e.message.find("boom in Update") != std::string::npos &&
            e.message.find("Recorder.Update") != std::string::npos)
            ++exceptions;
    EXPECT_EQ(exceptions, 2);
}

TEST_F(Lifecycle, FixedStepsFollowFrameTimeWithCap) {
    // expectedSteps is the number of whole 0.02 s steps in the scaled time of all frames. Two
    // frames of 0.05 s give 0.1 s and 5 steps, as does one frame at scale 2. The 1 s frame is cut
    // to 0.333 s, which holds 16 steps and a rest. Scale 0 gives none.
    struct Case {
        double dt;
        float timeScale;
        int frames;
        int expectedSteps;
    };
    // 0.05 s frames: 2, 3, 2, 3 ... steps of 0.02 s; a 1 s hitch counts as maximumDeltaTime (1/3 s).
    for (Case c : {Case{0.05, 1, 2, 5}, Case{0.02, 1, 10, 10}, Case{1.0, 1, 1, 16}, Case{0.05, 0, 4, 0},
                   Case{0.05, 2, 1, 5}}) {
        // Drops the quit and destroy entries that the last case's runtime wrote when it ended at
        // the close of the loop body.
        journal.clear();
        Runtime rt(enginetest::QuietOptions());
        Time::timeScale() = c.timeScale;
        GameObject::Create("f")->AddComponent<Recorder>();
        for (int i = 0; i < c.frames; ++i) rt.Step(c.dt);
        int steps = 0;
        for (auto& j : journal) steps += j == "f.FixedUpdate";
        EXPECT_EQ(steps, c.expectedSteps)
            << "dt " << c.dt << " scale " << c.timeScale << " frames " << c.frames;
    }
}

TEST_F(Lifecycle, TimeAdvancesScaledAndUnscaled) {
    Runtime rt(enginetest::QuietOptions());
    rt.Step(0.1);
    Time::timeScale() = 0.5f;
    rt.Step(0.1);
    // Scaled time is 0.1 + 0.1 * 0.5 = 0.15, since the new scale applies only to the second frame.
    // The delta times are those of the last frame alone.
    EXPECT_FLOAT_EQ(Time::time(), 0.15f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_EQ(Time::frameCount(), 2);
}

TEST_F(Lifecycle, PauseAndQuitReachEveryLiveBehaviour) {
    {
        Runtime rt(enginetest::QuietOptions());
        GameObject::Create("a")->AddComponent<Recorder>();
        GameObject* off = GameObject::Create("off");
        off->SetActive(false);
        // Added to an inactive object, so it never wakes and gets none of the pause, quit or
        // destroy callbacks.
        off->AddComponent<Recorder>();
        rt.Step(0.01);
        journal.clear();
        rt.SetPaused(true);
        rt.SetPaused(true);  // no repeat
        rt.SetPaused(false);
        EXPECT_EQ(journal, (Journal{"a.Pause(true)", "a.Pause(false)"}));
        journal.clear();
    }
    // Ending the runtime is the process ending: quit callbacks first, then every object goes.
    EXPECT_EQ(journal, (Journal{"a.Quit", "a.OnDisable", "a.OnDestroy"}));
}

namespace {
// Destroys objects again from its own OnDestroy: itself, and the object's parent.
class Rewrecker : public Behaviour {
    VESKO_TYPE(Rewrecker, Behaviour)
public:
    void OnDestroy() override {
        // This object is already being destroyed, so the request must not start a second round:
        // the entry below is expected once. The transform and name must stay readable after it.
        DestroyImmediate(gameObject());
        if (Transform* p = transform()->parent()) DestroyImmediate(p->gameObject());
        Recorder::journal->push_back(name() + ".OnDestroy done");
    }
};
VESKO_REGISTER(Rewrecker);
}  // namespace

TEST_F(Lifecycle, DestroyingAgainFromDestroyCallbacksIsSafe) {
    Runtime rt(enginetest::QuietOptions());
    GameObject* parent = GameObject::Create("parent");
    parent->AddComponent<Recorder>();
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<Rewrecker>();
    GameObject* grandchild = GameObject::Create("grandchild");
    grandchild->transform()->SetParent(child->transform());
    grandchild->AddComponent<Recorder>();
    rt.Step(0.01);
    journal.clear();
    DestroyImmediate(child);
    // The outer destruction disables child and grandchild first; a Rewrecker logs no OnDisable, so
    // only the grandchild's shows. Then child's OnDestroy destroys the parent, whose two callbacks
    // run nested inside it, before "done" is logged. The grandchild lies under the parent too, but
    // it is already being destroyed and gets no second OnDisable. Its OnDestroy comes last, when
    // the outer walk goes on.
    EXPECT_EQ(journal, (Journal{"grandchild.OnDisable", "parent.OnDisable", "parent.OnDestroy",
                                "child.OnDestroy done", "grandchild.OnDestroy"}));
    // All three objects are gone although only child was named, so the raw pointers above must not
    // be used any more. The step that follows runs a frame over the empty world.
    EXPECT_TRUE(rt.world().objects().empty());
    rt.Step(0.01);
}
