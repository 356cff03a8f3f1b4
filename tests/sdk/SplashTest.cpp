// The splash scene: it starts the SDK, fills its bar in 31 single-precision steps, holds
// it full for half a second of real time and then lets the next scene in.

#include <gtest/gtest.h>

#include <string>

#include "SdkTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "sdk/Splash.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"

using namespace VeskoSDK;
using sdktest::Process;
using sdktest::TempDir;

namespace {
// One frame at 60 frames per second, so the frame counts below convert to time: 30 frames are half
// a second.
constexpr double kFrame = 1.0 / 60;
}

TEST(SplashScene, BarFillsIn31StepsThenTheGameSceneFollowsAfterHalfASecond) {
    Process p(TempDir("splash"));
    // The request alone changes nothing that the test relies on; the scene is looked up after the
    // step that follows.
    p.rt->scenes().Request(0, engine::LoadSceneMode::Single, false);
    p.rt->Step(kFrame);
    ASSERT_EQ(engine::SceneManager::GetActiveScene().name, "Splash");
    Splash* splash = engine::FindObjectOfType<Splash>();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->loadingImage);
    ASSERT_TRUE(splash->loadingText);
    ASSERT_TRUE(splash->messageText);
    EXPECT_TRUE(p.log->Contains("VKSDK.VKSDKManager.Init version")) << "the splash starts the SDK";
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(splash->messageText->text, "") << "no online configuration, no publication number";
    EXPECT_FLOAT_EQ(splash->loadingImage->fillAmount(), 0.03f) << "the first step runs in the first frame";

    // Frame 1 has already made one step, so frames 2 to 30 bring the total to thirty. On paper 30
    // x 0.03 is exactly 0.9; rounding in float leaves the sum just under it, and that is why a
    // 31st step is needed.
    for (int frame = 2; frame <= 30; ++frame) p.rt->Step(kFrame);
    const float after30 = splash->loadingImage->fillAmount();
    EXPECT_LT(after30, 0.9f) << "thirty single-precision steps of 0.03 stay below 0.9";
    EXPECT_GT(after30, 0.89f);
    EXPECT_FALSE(splash->LoadingAccomplish);

    p.rt->Step(kFrame);  // frame 31
    EXPECT_EQ(splash->loadingImage->fillAmount(), 1.f);
    EXPECT_TRUE(splash->LoadingAccomplish);

    int frame = 31;
    // The count goes on from 31, so `frame` is the number of frames since the scene was requested.
    // The limit of 120 ends the loop if the scene never changes, and the name check below then
    // fails.
    while (engine::SceneManager::GetActiveScene().name == "Splash" && frame < 120) {
        p.rt->Step(kFrame);
        ++frame;
    }
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Game");
    // Half a second is 30 frames, so frame 61 is the earliest change allowed; the upper bound of
    // 63 leaves two frames for the load itself.
    EXPECT_GE(frame, 31 + 30) << "the full bar stays for half a second";
    EXPECT_LE(frame, 31 + 32);
    // The splash scene was replaced by a Single load, so these objects are found only if they
    // outlive the scene in which the SDK was started.
    for (const char* name : {"VeskoSDK", "GameLoader", "GCoroutineMono"})
        EXPECT_NE(engine::GameObject::Find(name), nullptr) << name;
    EXPECT_EQ(engine::FindObjectOfType<Splash>(), nullptr);
}

TEST(SplashScene, ShowsThePublicationNumberAndLoadsWithoutABar) {
    auto res = TempDir("splash-res");
    // The order of the list matters: Start has index 0, Next follows it, and Other shows that the
    // splash goes to its neighbour and not simply to the last scene.
    sdktest::Write(res / "ProjectSettings.json", R"({"scenes":["Start","Next","Other"]})");
    // The splash gets its message text through the id "msg" but no loading image, which is the
    // case under test. The text starts as "old" so that a replaced value can be told from an
    // untouched one.
    sdktest::Write(res / "Scenes/Start.json", R"({"objects":[
        {"name":"splash","components":[{"type":"Splash","fields":{"messageText":{"ref":"msg"}}}],
         "children":[{"name":"msg","id":"msg","rect":true,"components":[{"type":"Text","fields":{"text":"old"}}]}]}]})");
    sdktest::Write(res / "Scenes/Next.json", R"({"objects":[]})");
    sdktest::Write(res / "Scenes/Other.json", R"({"objects":[]})");
    Process p(TempDir("splash-isbn"), Process::DefaultNow(), res);
    // The SDK is started by hand and given its login data before the scene loads, because the
    // splash is expected to show the number in its first frame.
    VK::Init();
    DataStruct::LoginData data;
    data.gameConfig = DataStruct::GameConfig{};
    data.gameConfig->isbn = "ISBN 978-7-89989-000-0";
    VK::SDK()->SetLoginData(data);

    engine::SceneManager::LoadScene("Start");
    p.rt->Step(kFrame);
    Splash* splash = engine::FindObjectOfType<Splash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->messageText->text, "ISBN 978-7-89989-000-0");
    EXPECT_TRUE(p.log->Contains("Splash.loadingImage is not set"));

    // Without a bar the same steps and wait run, and the next scene follows.
    for (int i = 0; i < 30; ++i) p.rt->Step(kFrame);
    // One step ran in the frame that loaded the scene and thirty since, which makes the 31 that
    // fill the bar.
    EXPECT_TRUE(splash->LoadingAccomplish);
    // 35 frames cover the 30 of the half-second hold with a little to spare.
    for (int i = 0; i < 35 && engine::SceneManager::GetActiveScene().name == "Start"; ++i) p.rt->Step(kFrame);
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name, "Next");
}

TEST(SplashScene, ALoadAskedForOnceTheBarIsFullIsLetInAndHoldsBackNoLaterLoad) {
    auto res = TempDir("splash-again-res");
    sdktest::Write(res / "ProjectSettings.json", R"({"scenes":["Start","Next","Other"]})");
    sdktest::Write(res / "Scenes/Start.json",
                   R"({"objects":[{"name":"splash","components":[{"type":"Splash"}]}]})");
    sdktest::Write(res / "Scenes/Next.json", R"({"objects":[]})");
    sdktest::Write(res / "Scenes/Other.json", R"({"objects":[]})");
    Process p(TempDir("splash-again"), Process::DefaultNow(), res);
    engine::SceneManager::LoadScene("Start");
    p.rt->Step(kFrame);
    Splash* splash = engine::FindObjectOfType<Splash>();
    ASSERT_NE(splash, nullptr);
    // Together with the load frame these make 31 steps, so the bar is full but its half-second
    // hold has not run out.
    for (int i = 0; i < 30; ++i) p.rt->Step(kFrame);
    ASSERT_TRUE(splash->LoadingAccomplish);

    // A scene control asks for another scene while the bar is full: that routine does not
    // wait for the bar, but its load must still come in after the first one.
    splash->LoadScene(2);
    // Steps until the wanted scene is active or 60 frames have passed, and returns the name of the
    // scene that is active then, so a failed check prints where the game really ended up.
    auto run = [&](const std::string& until) {
        for (int i = 0; i < 60 && engine::SceneManager::GetActiveScene().name != until; ++i)
            p.rt->Step(kFrame);
        return engine::SceneManager::GetActiveScene().name;
    };
    // Both loads must come in, in this order: first the splash's own, then index 2, which is
    // Other.
    EXPECT_EQ(run("Next"), "Next");
    EXPECT_EQ(run("Other"), "Other");
    engine::SceneManager::LoadScene("Start");
    EXPECT_EQ(run("Start"), "Start") << "a later load is not held back";
}
