// What user code throws where the engine calls it — any value, not only a standard
// exception — is logged and the frame goes on.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "engine/core/ActionEvent.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "engine/core/RuntimeInitialize.h"
#include "engine/core/SceneManager.h"

using namespace engine;

namespace {

// ThrowingStartUp is registered for the whole test program, so it must stay harmless except while
// the one test that wants the throw has this set.
bool g_throwAtStartUp = false;
void ThrowingStartUp() {
    // An int does not derive from std::exception, so only a catch-all handler can stop it. The
    // other throws in these tests use plain numbers for the same reason.
    if (g_throwAtStartUp) throw 7;
}
VESKO_RUNTIME_INITIALIZE(RuntimeInitializeLoadType::BeforeSceneLoad, &ThrowingStartUp);

class Receiver : public Behaviour {
    VESKO_TYPE(Receiver, Behaviour)
public:
    // SendMessage and the persistent call find the method by this text, so it must match the
    // "Explode" used in the cases below.
    static void Reflect(TypeBuilder<Receiver>& t) { t.Method("Explode", &Receiver::Explode); }
    void Explode() { throw 42; }
};
VESKO_REGISTER(Receiver);

struct Site {
    const char* name;
    // Sets up user code that throws a non-standard value on the next frame.
    std::function<void(Runtime&)> arm;
    // Text that must appear in the log. It names the place of the call, which tells the cases
    // apart although they all end in "unknown exception".
    const char* logged;
};

}  // namespace

TEST(Guard, ANonStandardThrowFromUserCodeIsLoggedAndTheFrameGoesOn) {
    vesko::test::RegisterTypes<Receiver>();
    const Site sites[] = {
        {"frame phase hook", [](Runtime& rt) { rt.AddPhaseHook(FramePhase::FrameBegin, [] { throw 1; }); },
         "Exception in frame phase: unknown exception"},
        {"sceneLoaded handler",
         [](Runtime&) {
             // The handler has to be in place before the load is requested, or it could miss the
             // event.
             SceneManager::AddSceneLoaded([](Scene, LoadSceneMode) { throw 2; });
             SceneManager::LoadScene("One");
         },
         "Exception in sceneLoaded handler: unknown exception"},
        {"scene load completion callback",
         [](Runtime&) {
             auto op = SceneManager::LoadSceneAsync("One");
             // The callback is attached after the call has returned, so this case relies on the
             // load not completing inside LoadSceneAsync.
             op->completed = [](AsyncOperation&) { throw 3; };
         },
         "Exception in the completion callback of an operation: unknown exception"},
        {"routine wait condition",
         [](Runtime&) {
             // False when the wait begins, so the scheduler is the one that asks again.
             GameObject::Create("host")->AddComponent<Receiver>()->StartCoroutine([]() -> Routine {
                 // The counter lives in the condition's own closure: the first question answers
                 // false and suspends the routine, the second one throws.
                 co_await WaitUntil([asked = 0]() mutable -> bool {
                     if (asked++ > 0) throw 4;
                     return false;
                 });
             }());
         },
         "Exception in routine wait: unknown exception"},
        {"routine step",
         [](Runtime&) {
             GameObject::Create("host")->AddComponent<Receiver>()->StartCoroutine([]() -> Routine {
                 // Waiting one frame first moves the throw into a later step run by the scheduler,
                 // away from the code that starts the routine.
                 co_await NextFrame();
                 throw 5;
             }());
         },
         "Exception in routine: unknown exception"},
        {"SendMessage receiver",
         [](Runtime& rt) {
             GameObject::Create("target")->AddComponent<Receiver>();
             rt.AddPhaseHook(FramePhase::FrameBegin, [] {
                 // The target is looked up by name on each frame, so the same receiver throws on
                 // all three.
                 if (GameObject* go = GameObject::Find("target")) go->SendMessage("Explode");
             });
         },
         "Exception in Receiver.Explode on 'target': unknown exception"},
        {"event listener and persistent call",
         [](Runtime& rt) {
             // Shared ownership keeps the event alive after arm returns, because the hook's lambda
             // holds a copy of the pointer.
             auto event = std::make_shared<ActionEvent<>>();
             event->AddListener([] { throw 6; });
             // Both the listener and this call throw, but the expected log text covers only the
             // listener.
             event->AddPersistentCall(GameObject::Create("target")->AddComponent<Receiver>(), "Receiver",
                                      "Explode");
             rt.AddPhaseHook(FramePhase::FrameBegin, [event] { event->Invoke(); });
         },
         "Exception in event listener: unknown exception"},
    };
    for (const Site& site : sites) {
        SCOPED_TRACE(site.name);
        // Each case gets a runtime of its own, so hooks, objects and log lines from one cannot
        // satisfy another.
        RuntimeOptions o = enginetest::QuietOptions();
        o.resourcesDir = vesko::test::SceneResources("guard-res", {"One"});
        Runtime rt(o);
        // Capturing starts before arm, so that anything logged during the set-up is seen too.
        LogCapture log(rt.log());
        int after = 0;
        site.arm(rt);
        // The count rises only if a frame gets as far as its last phase after the throw.
        rt.AddPhaseHook(FramePhase::FrameEnd, [&after] { ++after; });
        // Three frames give the load and the routines time to reach their throw, and make the
        // hooks throw repeatedly.
        EXPECT_NO_THROW(for (int i = 0; i < 3; ++i) rt.Step(1.0 / 60));
        EXPECT_EQ(after, 3) << "every frame ran to its end";
        EXPECT_TRUE(log.Contains(site.logged)) << ::testing::PrintToString(log.Messages());
    }
}

TEST(Guard, AStartUpFunctionThatThrowsAnyValueDoesNotStopTheRuntime) {
    g_throwAtStartUp = true;
    std::unique_ptr<Runtime> rt;
    // Start-up functions run inside the constructor, so the flag needs to be set only around this
    // line.
    EXPECT_NO_THROW(rt = std::make_unique<Runtime>(enginetest::QuietOptions()));
    // Cleared before the assertion, which leaves the test when it fails and would otherwise keep
    // the flag set for later tests.
    g_throwAtStartUp = false;
    ASSERT_TRUE(rt);
    EXPECT_NO_THROW(rt->Step(1.0 / 60));
}
