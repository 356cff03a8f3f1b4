// The Android platform against the Java stand-ins of the host, in one JVM started for this
// whole executable (a process can start only one), and the same host calls answered by
// the in-process desktop host.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "TestRuntime.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/graphics/Texture2D.h"
#include "framework/alert/AlertLoading.h"
#include "framework/alert/AlertManager.h"
#include "game/sound/VibrationManager.h"
#include "hosts/desktop/DesktopHost.h"
#include "sdk/AndroidConfig.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"
#include "sdk/android/AndroidUtil.h"
#include "sdk/android/JavaBridge.h"
#include "sdk/android/jni/JniBridge.h"

using namespace VeskoSDK;
using Lines = std::vector<std::string>;

// Under AddressSanitizer: the JVM takes SIGSEGV for its own null checks and guard pages, and
// keeps what it allocated until the process ends.
extern "C" const char* __asan_default_options() {
    // The sanitizer's runtime calls this function as it starts. The first two options leave
    // SIGSEGV to the JVM's own handler, and the last turns off the leak report at exit.
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=0";
}

namespace {

// The static local starts the JVM at the first call and returns the same bridge afterwards. The
// Java side therefore outlives each Session and keeps its settings, which is why Session resets
// them.
std::shared_ptr<JavaBridge> Jvm() {
    static std::shared_ptr<JavaBridge> bridge =
        JniBridge::Start(VESKO_BINARY_DIR "/bin/vesko-android-host.jar");
    return bridge;
}

// A runtime on the Android platform, reaching `bridge`, whose host answers as chosen.
struct Session {
    explicit Session(std::shared_ptr<JavaBridge> host)
        : dir(vesko::test::TempDir("jni-host")),
          rt(vesko::test::QuietOptions(dir)),
          log(rt.log()),
          bridge(std::move(host)) {
        JavaBridge::Use(bridge);
        // Clears the choices a previous test may have left in the shared JVM. A setting added for
        // a new test belongs in this list too, or it leaks into the tests that follow.
        for (const char* key :
             {"reward", "throw", "header", "loginData", "login", "storagePermission", "server"})
            Set(key, "");
        Set("dataDir", dir.string());
        // The delay gives tests a stretch in which the video is still pending and the loading
        // panel can be seen.
        Set("rewardDelayMs", "150");
        // Taking the record empties it, so calls made for an earlier Session do not show up in
        // this one.
        Record();
        AndroidConfig::AlbumDirectory = (dir / "DCIM" / "Camera").string();
    }
    // The third argument is the JNI signature: two strings in, nothing returned. It must match the
    // Java method exactly for the lookup to succeed.
    void Set(const std::string& key, const std::string& value) {
        bridge->CallStatic(JavaHost::HostSettings, "set", "(Ljava/lang/String;Ljava/lang/String;)V",
                           {key, value});
    }
    // What the host was asked since the last look.
    Lines Record() {
        const JavaValue text =
            bridge->CallStatic(JavaHost::HostSettings, "takeRecord", "()Ljava/lang/String;", {});
        Lines lines;
        std::istringstream in(std::get<std::string>(text));
        // One line per host call, in call order. An empty text gives an empty list, so a host that
        // was not asked compares as empty.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Frames until `done` holds, for at most a few seconds of real time (the host answers
    // from its own thread).
    bool StepUntil(const std::function<bool()>& done, double seconds = 5) {
        // The limit is in real time while each step advances the game by a sixtieth of a second.
        // With a sleep of only 2 ms per step, game time can run well ahead of the clock.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            rt.Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The SDK started on Android without online data (the host has no login to give).
    void StartSdk() {
        // The host is told to give no login data, and the chain must still reach Ended. A timeout
        // fails the test but leaves only this helper, not the caller.
        Set("loginData", "empty");
        VK::Init();
        ASSERT_TRUE(StepUntil(
            [] { return VKSDKManager::Instance().GetChainState() == VKSDKManager::ChainState::Ended; }));
    }
    bool LoadingShown() {
        VeskoFramework::AlertLoading* panel = VeskoFramework::AlertManager::Instance().loadingPanel();
        return panel && panel->gameObject()->activeInHierarchy();
    }

    // The order of these members matters: the runtime is built on the folder and the log capture
    // on the runtime. Destruction runs the other way, so the capture goes before the runtime it
    // listens to.
    std::filesystem::path dir;
    engine::Runtime rt;
    engine::LogCapture log;
    std::shared_ptr<JavaBridge> bridge;
};

// Makes a new host at each call, unlike Jvm, so its state is not shared between tests.
std::shared_ptr<JavaBridge> Desktop() {
    return std::make_shared<hosts::DesktopHost>(hosts::DesktopHost::Settings{});
}

}  // namespace

TEST(JniHost, RewardedVideoThroughTheJavaHostEndsInTheGamesCallback) {
    struct Case {
        const char* name;
        const char* reward;  // the host's choice
        const char* throwing;
        bool paid;
        const char* message;  // the receiver's message; null: none comes
    } cases[] = {
        {"watched to the end", "", "", true, R"({"code":2200,"flag":1})"},
        {"closed early", "closed", "", false, R"({"code":2200,"flag":0})"},
        {"the host throws", "", "callPay", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(Jvm());
        s.StartSdk();
        // Set after start-up, so the chosen outcome or failure concerns the video alone.
        s.Set("reward", c.reward);
        s.Set("throw", c.throwing);
        int paid = 0, failed = 0;
        std::vector<bool> closes;
        SDKEvent::RewardClose().Add([&](bool rewarded) { closes.push_back(rewarded); });
        VKSDKManager::Instance().ShowReward([&] { ++paid; }, [&] { ++failed; });
        // With a message the host answers later, through the receiver. Without one the exception
        // comes back within ShowReward, so the failure has already been counted and no frame needs
        // to be stepped.
        if (c.message) {
            EXPECT_TRUE(s.LoadingShown()) << "the loading panel waits for the host";
            EXPECT_EQ(paid + failed, 0) << "the host answers later";
            // The code sent with the request, 2200, is the one that returns in the receiver's
            // message. The flag beside it, 1 or 0, decides between paying and failing.
            EXPECT_EQ(s.Record(), Lines{"callPay 2200"});
            ASSERT_TRUE(s.StepUntil([&] { return paid + failed > 0; }));
            EXPECT_TRUE(
                s.log.Contains(std::string("VKSDK.AndroidReceiver.ReceiverResult.json = ") + c.message));
            EXPECT_EQ(closes, std::vector<bool>{c.paid});
        } else {
            EXPECT_TRUE(
                s.log.Contains("VKSDK.AndroidUtil.ShowReward error: java.lang.IllegalStateException: host "
                               "failure in callPay"));
            EXPECT_TRUE(closes.empty()) << "no video closed";
        }
        EXPECT_EQ(paid, c.paid ? 1 : 0);
        EXPECT_EQ(failed, c.paid ? 0 : 1);
        EXPECT_EQ(VK::SDK()->IsRewardSuc, c.paid);
        EXPECT_FALSE(s.LoadingShown()) << "the wrapper hid the panel";
        // The condition is never met, so this simply runs for 0.3 s of real time. That is twice
        // the host's delay of 150 ms, enough for a second answer to show itself in the sum below.
        s.StepUntil([] { return false; }, 0.3);
        EXPECT_EQ(paid + failed, 1) << "one answer per video";
    }
}

// Each host answers the platform's calls alike: identity, banner, interstitials, the
// custom advert, vibration, the gallery, and its failures falling back.
TEST(JniHost, BothHostsAnswerThePlatformAlike) {
    // The same expectations run against both hosts, so the desktop host can stand in for the Java
    // one. Changing an answer in one host means changing it in the other.
    for (auto host : {Jvm(), Desktop()}) {
        SCOPED_TRACE(host->Kind());
        Session s(host);
        s.StartSdk();
        VKSDKBase* sdk = VK::SDK();
        AndroidUtil& util = AndroidUtil::Instance();
        EXPECT_EQ(sdk->GetPlatformString(), "vesko");
        const std::string uuid = sdk->GetUUID();
        EXPECT_EQ(uuid.size(), 32u);
        EXPECT_EQ(sdk->GetOpenId(), uuid);
        EXPECT_EQ(sdk->GetHttpHeader()["uuid"], uuid);
        // The host would now give an empty header, so the unchanged uuid must come from the value
        // kept at the first read.
        s.Set("header", "empty");
        EXPECT_EQ(util.GetUUID(), uuid) << "the header is read once";

        sdk->ShowBanner({});
        sdk->HideBanner();
        std::vector<bool> shown;
        sdk->ShowIntersByPause(
            3, [&](bool ok) { shown.push_back(ok); }, "pause");
        sdk->ShowIntersByFinish(
            3, [&](bool ok) { shown.push_back(ok); }, "end");
        sdk->ShowCustomAd(0, 0, 0, 0);
        sdk->HideCustomAd();
        sdk->VibrateShort();
        sdk->VibrateLong();
        engine::GameObject::Create("Vibration")->AddComponent<VibrationManager>()->AndroidVibrate(100);
        EXPECT_EQ(shown, (std::vector<bool>{true, true}));
        // Built by the same function the platform uses, with the same four zeros, so the record
        // can be compared without spelling out the text here.
        const std::string custom = util.GetCustomJson(0, 0, 0, 0);
        // The whole sequence is compared, so the order of the calls counts. Looking also empties
        // the record, and the gallery part starts with a clean one.
        EXPECT_EQ(s.Record(), (Lines{"callAndroid 2102", "callAndroid 2103", "showPauseAd true 300",
                                     "showResultAd true 300", "showSpotsAd " + custom, "closeSpotsAd",
                                     "Vibrate 50", "Vibrate 80", "vibrator.vibrate 100"}));

        // The gallery: refused without the storage permission, saved and scanned with it.
        int saved = 0;
        Lines failures;
        auto texture = std::make_shared<engine::Texture2D>(4, 4);
        s.Set("storagePermission", "denied");
        sdk->SaveImageToAlbum(
            texture, [&] { ++saved; }, [&](const std::string& m) { failures.push_back(m); });
        EXPECT_EQ(s.Record(), Lines{"requestPermissions android.permission.WRITE_EXTERNAL_STORAGE"});
        EXPECT_TRUE(s.log.Contains("VKSDK.SaveImages.fail not ExternalStorageWrite Permission"));
        s.Set("storagePermission", "");
        sdk->SaveImageToAlbum(
            texture, [&] { ++saved; }, [&](const std::string& m) { failures.push_back(m); });
        // One save and no failure after two attempts: the refused attempt called neither callback
        // and left only its log line and the permission request.
        EXPECT_EQ(saved, 1);
        EXPECT_TRUE(failures.empty());
        const Lines scans = s.Record();
        ASSERT_EQ(scans.size(), 1u);
        // The record holds the word "scanFile ", then the path, so cutting the prefix leaves the
        // picture's location. The size check above guards the access to the first entry.
        const std::filesystem::path picture = scans[0].substr(std::string("scanFile ").size());
        EXPECT_EQ(picture.parent_path(), AndroidConfig::AlbumDirectory());
        EXPECT_TRUE(std::filesystem::file_size(picture) > 0);

        // A host that throws: logged, and each operation's fallback.
        s.Set("throw", "getChannel,callAndroid,showResultAd,Vibrate,getValue2");
        EXPECT_EQ(sdk->GetPlatformString(), "");
        EXPECT_TRUE(
            s.log.Contains("VKFM.AndroidUtil.GetStringMethod error: java.lang.IllegalStateException: host "
                           "failure in getChannel"));
        EXPECT_EQ(sdk->GetOpenId(), "");
        sdk->ShowBanner({});
        sdk->VibrateShort();
        sdk->ShowIntersByFinish(
            1, [&](bool ok) { shown.push_back(ok); }, "end");
        // The two answers from before were true, so a false at the end must be the new one: a
        // failed host call still answers the game.
        EXPECT_EQ(shown.back(), false);
        EXPECT_TRUE(s.log.Contains("VKSDK.AndroidUtil.Vibrate error: java.lang.IllegalStateException"));
        // A call that throws leaves no record, so an empty list shows that none of the named
        // methods got through.
        EXPECT_TRUE(s.Record().empty());
    }
}

TEST(JniHost, HostLoginAndMissingLoginData) {
    for (auto host : {Jvm(), Desktop()}) {
        SCOPED_TRACE(host->Kind());
        Session s(host);
        s.StartSdk();
        EXPECT_TRUE(s.log.Contains("VKSDK.VKSDKManager.InitEnd")) << "the chain goes on without login data";
        Lines failures;
        // The failure arrives within the call, and the null success callback is not needed because
        // there is no login to deliver.
        VK::SDK()->GetOnLineData(nullptr, [&](const std::string& m) { failures.push_back(m); });
        EXPECT_EQ(failures, Lines{"AndroidUtil.GetLoginData == null"});

        // The asynchronous host login, refused: the receiver calls the failure once.
        s.Set("login", "fail");
        AndroidUtil::Instance().GetLoginData(
            [](const DataStruct::LoginData&) { ADD_FAILURE() << "no login"; },
            [&](const std::string& m) { failures.push_back(m); });
        // The list already holds the failure from above, so a size of 2 means that the receiver
        // has delivered its own.
        ASSERT_TRUE(s.StepUntil([&] { return failures.size() == 2; }));
        EXPECT_EQ(failures.back(), "AndroidReceiver.OnLoginFail");
        // The stored callback is cleared once it has been used, so a further report from the host
        // would find nothing to call.
        EXPECT_EQ(AndroidUtil::Instance().LoginFail, nullptr);
    }
}
