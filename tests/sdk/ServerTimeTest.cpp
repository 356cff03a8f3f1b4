// The SDK's server clock against a loopback time service: the server's time advanced in
// whole seconds of running time, the fall-back to the device clock, the 300-second
// refresh, and the switch that turns it off. Also the settings classes' two forms.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "LocalHttpServer.h"
#include "SdkTestSupport.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/utility/UtilityDateTime.h"
#include "sdk/SDKConfig.h"
#include "sdk/VKEditorConfig.h"
#include "sdk/VKSDKManager.h"
#include "sdk/services/servertime/ServerTime.h"

using namespace VeskoSDK;
using sdktest::Process;
using sdktest::TempDir;

namespace {

// A loopback time service whose reply can be changed while it runs. Requests are handled off the
// test's thread, so the mutex guards the reply text and the two values the tests read directly are
// atomic.
struct TimeServer {
    TimeServer() {
        server.http().Get("/tool/time", [this](const httplib::Request& req, httplib::Response& res) {
            ++requests;
            // Holds the finding for the latest request only; an earlier one is overwritten.
            sawHeaders = req.has_header("uuid") || req.has_header("umid");
            std::lock_guard lock(mutex);
            res.set_content(answer, "application/json");
        });
        server.Start();
    }
    void Answer(std::string text) {
        std::lock_guard lock(mutex);
        answer = std::move(text);
    }
    vesko::test::LocalHttpServer server;
    std::mutex mutex;
    std::string answer = R"({"code":200,"msg":"ok","data":0})";
    std::atomic<int> requests{0};
    std::atomic<bool> sawHeaders{false};
};

// Frames of `dt` totalling `seconds` of running time.
void RunFor(Process& p, double seconds, double dt = 1.0 / 60) {
    // Adding a half rounds to the nearest frame count, since a quotient such as 2.7 / (1/60) may
    // land just under 162 and would lose a frame when truncated.
    const long frames = static_cast<long>(seconds / dt + 0.5);
    for (long i = 0; i < frames; ++i) p.rt->Step(dt);
}

}  // namespace

TEST(ServerTimeClock, FollowsTheServerInWholeSecondsOfRunningTime) {
    TimeServer server;
    Process p(TempDir("sdk-time"));
    // Must come after the Process, whose constructor points BaseUrl at a closed port, and before
    // the clock starts and sends its first request.
    VeskoFramework::FrameworkConfig::BaseUrl = server.server.BaseUrl();
    VKSDKManager::Instance().InitGameLoder();  // starts the clock
    EXPECT_TRUE(p.log->Contains("VKSDK.ServerTime.Init"));
    // The device clock stands still in these tests, so exact equality holds however many frames
    // have run.
    const engine::DateTime device = engine::DateTime::Now();
    EXPECT_EQ(VKSDKManager::Instance().Now(), device) << "before the answer: the device's time";
    ASSERT_TRUE(p.StepUntil([&] { return p.log->Contains("VKFM.DataAnalytics.RequestTime.suc:"); }));
    const engine::DateTime epoch = VeskoFramework::Utility::DateTime::TimeStampToTime(0);
    EXPECT_TRUE(
        p.log->Contains(R"(VKFM.DataAnalytics.RequestTime.suc:{"code":200,"msg":"ok","data":0} Now:)" +
                        epoch.ToString("yyyy-MM-dd HH:mm:ss")));
    EXPECT_FALSE(server.sawHeaders) << "the time service gets no identity headers";
    EXPECT_EQ(VKSDKManager::Instance().Now(), epoch);
    RunFor(p, 2.7);
    // 162 frames make 2.7 s; the fraction is dropped from the result but still counts towards the
    // next second.
    EXPECT_EQ(VKSDKManager::Instance().Now(), epoch.AddSeconds(2)) << "2.7 s later: two whole seconds";

    // A stopped time scale does not stop the clock: it counts running time.
    engine::Time::timeScale() = 0;
    // Brings the running time to about 3.7 s, so the clock shows 3 only if the 0.7 s left over
    // earlier was kept and the zero time scale was ignored.
    RunFor(p, 1.0);
    EXPECT_EQ(VKSDKManager::Instance().Now(), epoch.AddSeconds(3));
    engine::Time::timeScale() = 1;

    SDKConfig::UseServerTime = false;
    EXPECT_EQ(VKSDKManager::Instance().Now(), engine::DateTime::Now()) << "switched off: the device clock";
}

// Walks one clock through three answers in turn: a refusal, a valid time and unreadable text. Each
// new reply is put in place before the 300 s refresh that fetches it.
TEST(ServerTimeClock, FallsBackToTheDeviceAndReturnsToTheServerAtTheNextRequest) {
    TimeServer server;
    server.Answer(R"({"code":500,"msg":"down"})");
    Process p(TempDir("sdk-time-fallback"));
    VeskoFramework::FrameworkConfig::BaseUrl = server.server.BaseUrl();
    VKSDKManager::Instance().InitGameLoder();
    ServerTime& clock = ServerTime::Instance();
    // The frame whose routines take the answer leaves the elapsed part at zero.
    ASSERT_TRUE(p.StepUntil([&] { return p.log->Contains("tool/time result:{\"code\":500"); }));
    // A step of 0.25 is exact in binary, so 40 frames add up to exactly 10 s and the whole-second
    // comparison below cannot slip by one.
    RunFor(p, 10, 0.25);
    const engine::DateTime device = engine::DateTime::Now();  // the test's device clock stands still
    EXPECT_EQ(clock.Now(), device.AddSeconds(10)) << "a refusal: the device clock from then on";

    // The value is one day after the epoch in milliseconds, far before the 2024 device time, so a
    // clock reading earlier than the device shows that this answer was taken.
    server.Answer(R"({"code":200,"data":86400000})");
    // Subtracting what the clock has already counted stops the run at 299 s; from 10 s that is 289
    // s, or 1156 frames. The request count must still be 1 here.
    RunFor(p, 299 - clock._getTimeTime, 0.25);
    EXPECT_EQ(server.requests, 1) << "the next request comes 300 s after the last";
    // Two more seconds cross the 300 s mark and send the request; its answer arrives in a later
    // frame, hence the wait.
    RunFor(p, 2, 0.25);
    ASSERT_TRUE(p.StepUntil([&] { return clock.Now() < device; }));
    EXPECT_EQ(server.requests, 2);
    // Compares dates only, because the frames stepped while waiting may already have moved the
    // seconds on.
    EXPECT_EQ(clock.Now().Date(), VeskoFramework::Utility::DateTime::TimeStampToTime(86400000).Date());

    server.Answer("not json");
    RunFor(p, 301);
    ASSERT_TRUE(p.StepUntil([&] { return p.log->Contains("VKSDK.RequestTime.error "); }));
    // Not an exact comparison: the clock is the still device time plus the seconds run since, and
    // how many those are depends on when the answer came.
    EXPECT_GE(clock.Now(), device) << "an unreadable answer: the device clock again";
}

// The inner block lets the first runtime end before the second one starts, so the later checks
// show that changed settings do not carry over.
TEST(Settings, OneDeclarationTwoFormsAndEveryRuntimeStartsFromTheDefault) {
    {
        Process p(TempDir("sdk-settings"));
        EXPECT_FALSE(SDKConfig::AddEditorComponent);
        SDKConfig::AddEditorComponent = true;
        EXPECT_TRUE(SDKConfig::AddEditorComponent());
        // The call form yields something assignable, and the plain form on the next line sees the
        // value written through it.
        SDKConfig::AddEditorComponent() = false;
        EXPECT_FALSE(SDKConfig::AddEditorComponent);
        SDKConfig::ArchivesMaxTime = 60;
        SDKConfig::GameName = "G";
        VeskoFramework::FrameworkConfig::ReferenceResolution = {1080, 1920};
        // 1080 wide by 1920 high is upright, so the answer follows from the resolution rather than
        // from a setting of its own.
        EXPECT_FALSE(VeskoFramework::FrameworkConfig::IsLandscape());
        EXPECT_EQ(SDKConfig::ArchivesMaxTime * 2, 120);
        EXPECT_EQ(SDKConfig::GameName(), "G");
        // Has to precede the first use of BannerStyle, which takes its width from the screen at
        // that moment.
        engine::Screen::SetResolution(720, 1280);
        EXPECT_EQ(VKEditorConfig::BannerStyle->width, 720.f) << "the screen width at first use";
        // Built on DataUrl, which the Process constructor set to the closed address plus cdn/.
        EXPECT_EQ(VKEditorConfig::AvatarUrl(), sdktest::ClosedBaseUrl() + "cdn/vesko/avatar/test_avatar.png");
    }
    Process p(TempDir("sdk-settings"));
    EXPECT_EQ(SDKConfig::ArchivesMaxTime(), 300);
    EXPECT_EQ(SDKConfig::GameName(), "");
    EXPECT_EQ(SDKConfig::Version(), "1.0.9");
    EXPECT_TRUE(VeskoFramework::FrameworkConfig::IsLandscape());
    EXPECT_EQ(VeskoFramework::FrameworkConfig::HttpTimeout(), 5);
    // Asks for the default explicitly, since the constructor has already replaced the current
    // value.
    EXPECT_EQ(VeskoFramework::FrameworkConfig::BaseUrl.Default(), "http://127.0.0.1:8600/");
    EXPECT_EQ(VKEditorConfig::BannerStyle->height, 300.f);
}
