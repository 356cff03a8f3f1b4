/*
 * Drives the framework's start-up on a real engine runtime and checks it through three kinds of
 * evidence: captured log lines, object lookups by name and journals of callbacks. The fixture
 * builds the runtime and then attaches a log capture to it; adding a GameLoader component starts
 * the framework, after which the GI accessors reach its managers. A scene load takes effect in a
 * later Step, so the tests step the runtime before they look at the active scene. FrameworkConfig
 * values have to be set before the start-up or the first access that reads them.
 */
#include "TestRuntime.h"
// The framework's start-up: its log lines and singletons, the objects that survive scene
// loads, the frame relay of FrameworkEvent and the scene wrapper.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/bootstrap/FrameworkEvent.h"
#include "framework/bootstrap/GI.h"
#include "framework/bootstrap/GameLoader.h"
#include "framework/bootstrap/SceneManager.h"
#include "framework/routines/CoroutineManager.h"
#include "framework/routines/GCoroutineMono.h"

using namespace VeskoFramework;
using Lines = std::vector<std::string>;

namespace {

// A runtime whose resources hold two empty scenes, "One" and "Two".
class Bootstrap : public ::testing::Test {
protected:
    // The capture is built on the runtime's log, so the runtime comes first. Both are ready before
    // a test body adds a GameLoader, so the whole start sequence is caught.
    Bootstrap() {
        engine::RuntimeOptions o = vesko::test::QuietOptions();
        o.resourcesDir = vesko::test::SceneResources("bootstrap-res", {"One", "Two"});
        rt = std::make_unique<engine::Runtime>(o);
        capture = std::make_unique<engine::LogCapture>(rt->log());
    }
    // Reverse order of construction: the capture goes while the log it was built on still exists.
    ~Bootstrap() override {
        capture.reset();
        rt.reset();
    }

    // Keeps the order of the log. Searching backwards from position 0 can match at index 0 alone,
    // so this is a prefix test, and a line with "VKFM." further in is left out.
    Lines FrameworkLines() const {
        Lines out;
        for (auto& m : capture->Messages())
            if (m.rfind("VKFM.", 0) == 0) out.push_back(m);
        return out;
    }
    // The start-up is complete when this returns: the tests read isInit and the start lines
    // without stepping a frame.
    GameLoader* CreateLoader() {
        return engine::GameObject::Create("GameLoader")->AddComponent<GameLoader>();
    }

    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::LogCapture> capture;
};

// Compared as a whole list, so order and count matter: a manager added to or moved within the
// start-up must be changed here too. The camera manager is absent because it joins only when
// UseFMCamera is set.
const Lines kStartLines = {
    "VKFM.VKFramework Init Start Version: 1.0.7",
    "VKFM.CoroutineManager init",
    "VKFM.TimerManager.init",
    "VKFM.HttpManager init",
    "VKFM.DialogManager init",
    "VKFM.AlertManager init",
    "VKFM.GantObjectPoolManager init",
    "VKFM.SpriteManager init",
    "VKFM.AssetsManager init",
    "VKFM.VKFramework Init Completed",
};

}  // namespace

TEST_F(Bootstrap, GameLoaderStartsTheFrameworkOnceAndItsObjectsSurviveSceneLoads) {
    engine::SceneManager::LoadScene("One");
    rt->Step(1.0 / 60);
    GameLoader* loader = CreateLoader();
    EXPECT_TRUE(loader->isInit());
    EXPECT_EQ(FrameworkLines(), kStartLines);
    ASSERT_NE(engine::GameObject::Find("GCoroutineMono"), nullptr);
    ASSERT_NE(engine::GameObject::Find("AudioManager"), nullptr);
    EXPECT_EQ(GI::GCoroutine().GetRunObject()->gameObject(), engine::GameObject::Find("GCoroutineMono"));

    // Later uses of the facade, and a second start-up object, do not start it again.
    GI::Timer();
    GI::SceneManager();
    CreateLoader();
    EXPECT_EQ(FrameworkLines(), kStartLines);
    // Find gives a single object even if two share the name, so the transforms are counted
    // instead; each comparison adds 0 or 1.
    int audioManagers = 0;
    for (engine::Transform* t : engine::FindObjectsOfType<engine::Transform>(true))
        audioManagers += t->gameObject()->name == "AudioManager";
    EXPECT_EQ(audioManagers, 1) << "a second loader makes no second AudioManager";

    engine::SceneManager::LoadScene("Two");
    rt->Step(1.0 / 60);
    EXPECT_EQ(engine::GameObject::Find("inOne"), nullptr);
    for (const char* name : {"GameLoader", "GCoroutineMono", "AudioManager"})
        EXPECT_NE(engine::GameObject::Find(name), nullptr) << name << " must survive a scene load";
}

TEST_F(Bootstrap, VersionIsReadWhenTheFrameworkStarts) {
    // Set before the loader exists, because the start line takes the version at that moment. The
    // change to 3.0.0 comes after the line was written and must not show.
    FrameworkConfig::Version() = "2.0.0";
    CreateLoader();
    FrameworkConfig::Version() = "3.0.0";
    GI::Timer();
    Lines lines = FrameworkLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "VKFM.VKFramework Init Start Version: 2.0.0");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "VKFM.VKFramework Init Start Version: 2.0.0"), 1);
}

TEST_F(Bootstrap, UICameraComesWithTheStartUpOnlyWhenTheCanvasesUseIt) {
    FrameworkConfig::UseFMCamera() = true;
    CreateLoader();
    Lines expected = kStartLines;
    // The camera line belongs directly after the HttpManager line, hence the + 1. That text must
    // match its entry in kStartLines exactly, or find returns the end and the insert position is
    // invalid.
    expected.insert(std::find(expected.begin(), expected.end(), "VKFM.HttpManager init") + 1,
                    "VKFM.CameraManager init");
    EXPECT_EQ(FrameworkLines(), expected);
    engine::GameObject* go = engine::GameObject::Find("FMCamera");
    ASSERT_NE(go, nullptr);
    engine::Camera* camera = GI::Camera();
    ASSERT_EQ(camera, go->GetComponent<engine::Camera>());
    EXPECT_TRUE(camera->orthographic);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5.4f);
    // 32 is 1 << 5, so the mask selects layer 5 alone.
    EXPECT_EQ(camera->cullingMask, 32);
    EXPECT_EQ(camera->depth, 10.f);
    EXPECT_EQ(camera->clearFlags, engine::CameraClearFlags::Depth);
    EXPECT_EQ(camera->farClipPlane, 300.f);
    EXPECT_EQ(go->transform()->position(), engine::Vector3(0, 1, -10));

    engine::SceneManager::LoadScene("One");
    rt->Step(1.0 / 60);
    // Comparing pointers shows that it is the same component, not an equal one made anew after the
    // load.
    EXPECT_EQ(GI::Camera(), camera) << "the camera survives scene loads and is made once";
}

TEST_F(Bootstrap, ReadingTheCameraCreatesItWhenTheStartUpDidNot) {
    CreateLoader();
    EXPECT_EQ(engine::GameObject::Find("FMCamera"), nullptr);
    EXPECT_EQ(FrameworkLines(), kStartLines);
    // Set after the start-up yet still in time, because without UseFMCamera the camera is made by
    // the first GI::Camera() call below.
    FrameworkConfig::ReferenceResolution() = {1080, 1920};
    engine::Camera* camera = GI::Camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(engine::GameObject::Find("FMCamera"), nullptr);
    // The size is the reference height divided by 200: 1920 / 200 = 9.6.
    EXPECT_FLOAT_EQ(camera->orthographicSize, 9.6f);
}

TEST_F(Bootstrap, FrameworkEventsRelayInSubscriptionOrderAndAThrowEndsOnlyThatInvocation) {
    CreateLoader();
    Lines journal;
    // Makes the first subscriber fail in the first frame only, so the second frame can show that
    // it is still subscribed after its throw.
    bool throwOnce = true;
    FrameworkEvent::MonoUpdate().Add([&] {
        journal.push_back("update.a");
        if (throwOnce) {
            throwOnce = false;
            throw std::runtime_error("subscriber a failed");
        }
    });
    // Add returns the id that Remove takes. The removal happens before any frame runs, so this
    // entry must be missing from the journal throughout.
    int removed = FrameworkEvent::MonoUpdate().Add([&] { journal.push_back("update.removed"); });
    FrameworkEvent::MonoUpdate().Add([&] { journal.push_back("update.b"); });
    EXPECT_TRUE(FrameworkEvent::MonoUpdate().Remove(removed));
    FrameworkEvent::MonoLateUpdate().Add([&] { journal.push_back("late"); });
    FrameworkEvent::MonoFixedUpdate().Add([&] { journal.push_back("fixed"); });
    FrameworkEvent::MonoApplicationPause().Add(
        [&](bool p) { journal.push_back(p ? "pause(true)" : "pause(false)"); });
    FrameworkEvent::MonoApplicationQuit().Add([&] { journal.push_back("quit"); });

    // A frame of 0.02 s is one physics step at the default fixed step.
    rt->Step(0.02);
    // The late relay still runs in the frame of the throw: the exception ends the update relay and
    // goes to the log, not out of Step.
    EXPECT_EQ(journal, (Lines{"fixed", "update.a", "late"})) << "the throw skips b in that frame";
    EXPECT_TRUE(capture->Contains("subscriber a failed"));

    journal.clear();
    rt->Step(0.02);
    EXPECT_EQ(journal, (Lines{"fixed", "update.a", "update.b", "late"}));

    journal.clear();
    // Pause and quit are relayed by these calls themselves, with no Step between. Shutdown is
    // called here while journal, which the subscribers hold by reference, is still alive.
    rt->SetPaused(true);
    rt->SetPaused(false);
    rt->Shutdown();
    EXPECT_EQ(journal, (Lines{"pause(true)", "pause(false)", "quit"}));
}

TEST_F(Bootstrap, SceneWrapperLoadsByNameAndNamesTheActiveScene) {
    // The unqualified name is the framework's wrapper; the engine's own class is written
    // engine::SceneManager in these tests.
    SceneManager& scenes = GI::SceneManager();
    scenes.LoadScene("One");
    rt->Step(1.0 / 60);
    EXPECT_EQ(scenes.GetCurSceneName(), "One");

    auto op = scenes.LoadSceneAsync("Two");
    ASSERT_NE(op, nullptr);
    // Must be cleared before the first Step, or the load could activate the scene in the frames
    // that follow. While it is held back, progress stops at 0.9.
    op->allowSceneActivation = false;
    for (int i = 0; i < 3; ++i) rt->Step(1.0 / 60);
    EXPECT_EQ(scenes.GetCurSceneName(), "One") << "held-back activation keeps the scene";
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    op->allowSceneActivation = true;
    rt->Step(1.0 / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(scenes.GetCurSceneName(), "Two");

    // A scene outside the build list is an error in the log, never a throw.
    EXPECT_NO_THROW(scenes.LoadScene("Nowhere"));
    EXPECT_TRUE(capture->Contains("VKFM.SceneManager.LoadScene.fail Scene 'Nowhere' couldn't be loaded"));
    std::shared_ptr<engine::SceneLoadOperation> none;
    EXPECT_NO_THROW(none = scenes.LoadSceneAsync("Nowhere", engine::LoadSceneMode::Additive));
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(capture->Contains("VKFM.SceneManager.LoadSceneAsync.fail Scene 'Nowhere'"));
    // A frame after the two refused loads shows that neither left anything pending that would
    // replace the active scene.
    rt->Step(1.0 / 60);
    EXPECT_EQ(scenes.GetCurSceneName(), "Two");
    scenes.LoadScene("One");
    rt->Step(1.0 / 60);
    EXPECT_EQ(scenes.GetCurSceneName(), "One") << "later loads go on";
}
