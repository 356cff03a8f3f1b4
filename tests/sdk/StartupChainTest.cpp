// The SDK start-up: launch records, the platform object, the start-up chain with its
// stages on and off, the end of start-up with its counters, the automatic interstitial
// and the build parameters.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/graphics/Texture2D.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/bootstrap/GameLoader.h"
#include "framework/dialog/DialogManager.h"
#include "framework/utility/UtilityDebug.h"
#include "sdk/AndroidConfig.h"
#include "sdk/SDKConfig.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKAndroid.h"
#include "sdk/VKEditor.h"
#include "sdk/VKEditorConfig.h"
#include "sdk/VKFileBase.h"
#include "sdk/VKSDKManager.h"
#include "sdk/compliance/PrivacyPanel.h"

using namespace VeskoSDK;
using engine::PlayerPrefs;
using sdktest::Process;
using sdktest::TempDir;
using Lines = std::vector<std::string>;
using Chain = VKSDKManager::ChainState;

namespace {

// Launch times are stored as local time in the default format, so expected values take the same
// route and hold in whatever time zone the test runs.
std::string LocalText(const engine::DateTime& utc) {
    return utc.ToLocalTime().ToString();
}

// Compares whole lines, not prefixes, so a trailing space in an expected line counts.
int Count(const Lines& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// A missing line gives lines.size(), which would still pass as "later than" a line that is
// present. Check with Count that both lines exist before comparing positions.
size_t IndexOf(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
}

// Starts the SDK and runs frames until the start-up chain has ended (the login answer,
// here a refused connection, arrives in a later frame).
bool StartUp(Process& p) {
    // Returns false if the chain has not ended within StepUntil's default of five seconds of real
    // time.
    VK::Init();
    return p.StepUntil([] { return VKSDKManager::Instance().GetChainState() == Chain::Ended; });
}

// Runs start-up up to the online data, which the platform refuses to go without, then
// hands the chain the configuration as a login answer would and lets it go on.
void StartWithLoginData(const DataStruct::LoginData& data) {
    VKEditorConfig::IsEnterGameNoData() = false;
    // Android lets the base rules of the privacy and real-name stages decide.
    AndroidConfig::IsPrivacy() = true;
    AndroidConfig::IsRealName() = true;
    VK::Init();
    // The chain must be parked here, waiting for an answer, or the calls below would not be what
    // moves it on. A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(VKSDKManager::Instance().GetChainState(), Chain::OnlineData);
    // The data goes in before the chain resumes, because the privacy and real-name stages take
    // their decisions from this configuration.
    VK::SDK()->SetLoginData(data);
    VKSDKManager::Instance().InitPrivacy();
}

}  // namespace

// Three processes share one data folder, so what PlayerPrefs stored in one is what the next finds.
// The starts at 0 minutes, 30 minutes and one day give login counts 1, 2, 3 and day counts 1, 1,
// 2.
TEST(StartUp, LaunchesCountLoginsAndDaysAndKeepTheDeviceIdentity) {
    const auto dir = TempDir("sdk-launches");
    const engine::DateTime first = Process::DefaultNow();
    std::string uuid;
    {
        Process p(dir, first);
        int completes = 0;
        SDKEvent::InitComplete().Add([&] { ++completes; });
        ASSERT_TRUE(StartUp(p));
        Lines sdk = p.Lines("VKSDK.");
        EXPECT_EQ(Count(sdk, "VKSDK.VKSDKManager.Init version = 1.0.9 GameName:"), 1);
        // The logged number is the count of earlier starts: 0 here, although vk_login_times reads
        // 1 once start-up has ended.
        EXPECT_EQ(Count(sdk, "VKSDK.VKSDKManager.InitEnd.times 0"), 1);
        // The two counts above have shown that both lines exist, so their positions can be
        // compared.
        EXPECT_LT(IndexOf(sdk, "VKSDK.VKSDKManager.Init version = 1.0.9 GameName:"),
                  IndexOf(sdk, "VKSDK.VKSDKManager.InitEnd.times 0"));
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(VKSDKManager::Instance().GetChainState(), Chain::Ended);

        VKSDKBase* platform = VK::SDK();
        ASSERT_NE(platform, nullptr);
        EXPECT_NE(dynamic_cast<VKAndroid*>(platform), nullptr);
        EXPECT_EQ(platform->gameObject()->name, "VeskoSDK");
        EXPECT_NE(engine::GameObject::Find("GameLoader"), nullptr);
        EXPECT_TRUE(VKSDKManager::Instance().IsNewUserUUID());
        uuid = PlayerPrefs::GetString("vesko_sdk_openid_uuid");
        EXPECT_EQ(uuid, platform->_uuid);
        // The identifier is 32 characters from digits and both letter cases, so it is wider than a
        // hexadecimal UUID without dashes.
        ASSERT_EQ(uuid.size(), 32u);
        EXPECT_EQ(uuid.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
                  std::string::npos);

        EXPECT_EQ(PlayerPrefs::GetString("FirstLaunchGameTime"), LocalText(first));
        EXPECT_EQ(PlayerPrefs::GetString("LastLaunchGameTime"), LocalText(first));
        EXPECT_EQ(PlayerPrefs::GetInt("vk_login_times"), 1);
        EXPECT_EQ(PlayerPrefs::GetInt("vk_login_days"), 1);
        EXPECT_EQ(PlayerPrefs::GetString("vk_cur_login_date"), first.ToLocalTime().ToString("yyyy-MM-dd"));

        // Init again in the same process: only the launch time moves.
        p.now = first.AddMinutes(10);
        // The InitComplete listener is still attached, so `completes` staying at 1 shows that the
        // second Init does not run the chain to its end again.
        VK::Init();
        EXPECT_EQ(PlayerPrefs::GetString("LastLaunchGameTime"), LocalText(p.now));
        EXPECT_EQ(PlayerPrefs::GetString("FirstLaunchGameTime"), LocalText(first));
        EXPECT_EQ(VKSDKManager::Instance().LaunchGameTime, p.now.ToLocalTime());
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(PlayerPrefs::GetInt("vk_login_times"), 1);
    }
    const engine::DateTime second = first.AddMinutes(30);
    {
        Process p(dir, second);
        ASSERT_TRUE(StartUp(p));
        EXPECT_EQ(Count(p.Lines("VKSDK."), "VKSDK.VKSDKManager.InitEnd.times 1"), 1);
        EXPECT_EQ(PlayerPrefs::GetInt("vk_login_times"), 2);
        EXPECT_EQ(PlayerPrefs::GetInt("vk_login_days"), 1) << "the same day counts once";
        EXPECT_EQ(PlayerPrefs::GetString("FirstLaunchGameTime"), LocalText(first));
        EXPECT_EQ(PlayerPrefs::GetString("LastLaunchGameTime"), LocalText(second));
        EXPECT_EQ(VK::SDK()->_uuid, uuid);
        EXPECT_FALSE(VKSDKManager::Instance().IsNewUserUUID());
        // Measured from the stored first launch at 09:00 UTC to the present 09:30. The repeated
        // Init at 09:10 moved only the last launch time, otherwise this would be 20 minutes.
        EXPECT_EQ(VKSDKManager::Instance().GetTimeFromFirstLaunchToNow(), engine::TimeSpan::FromMinutes(30));
    }
    {
        Process p(dir, first.AddDays(1));
        ASSERT_TRUE(StartUp(p));
        EXPECT_EQ(PlayerPrefs::GetInt("vk_login_times"), 3);
        EXPECT_EQ(PlayerPrefs::GetInt("vk_login_days"), 2);
    }
}

TEST(StartUp, EditorSwitchChoosesThePlatform) {
    for (bool editor : {false, true}) {
        Process p(TempDir("sdk-platform"));
        // Set before Init, which creates the platform component according to this switch.
        SDKConfig::AddEditorComponent() = editor;
        VK::Init();
        engine::GameObject* obj = engine::GameObject::Find("VeskoSDK");
        ASSERT_NE(obj, nullptr);
        // The lookup goes by the common base class, so a size of 1 rules out that both platforms
        // were added side by side.
        EXPECT_EQ(obj->GetComponents<VKSDKBase>().size(), 1u) << "one platform component";
        EXPECT_EQ(dynamic_cast<VKEditor*>(VK::SDK()) != nullptr, editor);
        EXPECT_EQ(dynamic_cast<VKAndroid*>(VK::SDK()) != nullptr, !editor);
    }
}

TEST(StartUp, OnlineDataStageRunsOrPassesAndStopsTheChainOnlyWhenTheGameCannotGoOnWithoutIt) {
    // The first two fields are settings and the last two the expected outcome. Only the last row
    // stalls: the data is needed, the server refuses the connection and the game may not enter
    // without it.
    struct Case {
        bool needOnlineData;
        bool enterWithoutData;
        bool asked;  // the platform was asked for the data
        bool ended;
    } cases[] = {
        {false, false, false, true},
        {true, true, true, true},
        {true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "NeedOnlineData " << c.needOnlineData << ", IsEnterGameNoData "
                                        << c.enterWithoutData);
        Process p(TempDir("sdk-online"));
        VKEditorConfig::NeedOnlineData = c.needOnlineData;
        VKEditorConfig::IsEnterGameNoData = c.enterWithoutData;
        // The base's login request, which the development platform makes.
        SDKConfig::AddEditorComponent() = true;
        int completes = 0;
        Lines failures;
        SDKEvent::InitComplete().Add([&] { ++completes; });
        SDKEvent::GetOnlineDataFail().Add([&](const std::string& m) { failures.push_back(m); });
        VK::Init();
        // When the data is not needed the chain does not wait for an answer, so the state right
        // after Init is checked only for the other rows.
        if (c.asked) {
            EXPECT_EQ(VKSDKManager::Instance().GetChainState(), Chain::OnlineData)
                << "the login answer comes in a later frame";
            EXPECT_EQ(completes, 0);
        }
        // Either outcome ends the wait. The result is not checked here, since the counts below
        // fail if neither event came.
        p.StepUntil([&] { return completes > 0 || !failures.empty(); });

        Lines sdk = p.Lines("VKSDK.");
        EXPECT_EQ(Count(sdk, "VKSDK.SDK.GetOnLineDataComplete"), c.asked ? 1 : 0);
        // The request is spelled out with its whole query, so a changed parameter or path shows up
        // here as a count of 0.
        EXPECT_EQ(
            p.log->Count("VKFM.HttpManager.Get.done = " + sdktest::ClosedBaseUrl() +
                         "mini/login/login?dataVersion=0&gameVersion=1&newArchiveVersion=1 result: loop = 0"),
            c.asked ? 1 : 0);
        EXPECT_EQ(completes, c.ended ? 1 : 0);
        // The login counter is written at the end of start-up, so a start that stalls at the
        // online data leaves no key at all and does not count as a login.
        EXPECT_EQ(PlayerPrefs::HasKey("vk_login_times"), c.ended);
        EXPECT_EQ(VKSDKManager::Instance().GetChainState(), c.ended ? Chain::Ended : Chain::OnlineData);
        if (c.ended) {
            EXPECT_TRUE(failures.empty());
        } else {
            EXPECT_EQ(failures, Lines{""}) << "no answer: the failure text is empty";
            // The line ends with a space because the failure text that would follow it is empty.
            EXPECT_EQ(Count(sdk, "VKSDK.InitOnlineData.fail "), 1);
        }
    }
}

TEST(StartUp, PrivacyAndRealNameStagesFollowTheOnlineConfiguration) {
    const std::string privacyLS = "SDKPrefabs/Privacy/PrivacyLSPanel";
    const std::string privacyP = "SDKPrefabs/Privacy/PrivacyPPanel";
    const std::string realLS = "SDKPrefabs/RealName/RealNameLSPanel";
    const std::string realP = "SDKPrefabs/RealName/RealNamePPanel";
    struct Case {
        const char* name;
        // The two switches run in opposite senses: isprotocol 0 asks for the privacy consent and 1
        // skips it, while isVerified true asks for the real name.
        int isprotocol;
        bool isVerified;
        bool acceptedBefore;  // vk_isPrivacy stored as 1
        bool verifiedBefore;  // vk_isVerified stored as 1
        bool portrait;
        std::string customPrivacy;
        // The dialogs expected, as resource paths in the order in which they appear.
        Lines dialogs;
    } cases[] = {
        {"privacy asked for", 0, false, false, false, false, "", {privacyLS}},
        {"real name asked for", 1, true, false, false, false, "", {realLS}},
        {"both, portrait", 0, true, false, false, true, "", {privacyP, realP}},
        {"both already done", 0, true, true, true, false, "", {}},
        {"own privacy dialog", 0, false, false, false, false, privacyP, {privacyP}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Process p(TempDir("sdk-stages"));
        // Earlier answers are stored before the chain starts, because a stage whose answer is
        // already on record must pass without a dialog.
        if (c.acceptedBefore) PlayerPrefs::SetInt("vk_isPrivacy", 1);
        if (c.verifiedBefore) PlayerPrefs::SetInt("vk_isVerified", 1);
        // A reference resolution taller than it is wide selects the panels with P in their name;
        // the other rows keep the default and get the LS ones.
        if (c.portrait) VeskoFramework::FrameworkConfig::ReferenceResolution() = {1080, 1920};
        // The last row names the portrait panel in a run that is not portrait, so its appearance
        // can come only from this setting.
        SDKConfig::PrivacyPanel() = c.customPrivacy;
        DataStruct::LoginData data;
        data.gameConfig = DataStruct::GameConfig{};
        data.gameConfig->isprotocol = c.isprotocol;
        data.gameConfig->isVerified = c.isVerified;
        StartWithLoginData(data);

        // Each stage waits for its dialog: the consent is accepted, the real-name form closed.
        Lines dialogs;
        auto& manager = VeskoFramework::DialogManager::Instance();
        // One turn handles one dialog. When both answers are already stored the chain has ended
        // inside StartWithLoginData, the body never runs and the list stays empty.
        while (VKSDKManager::Instance().GetChainState() != Chain::Ended) {
            ASSERT_TRUE(p.StepUntil([&] { return manager.HasDialog(); })) << "a stage waits without a dialog";
            // Binds to a copy of the map entry, so the path and the dialog pointer stay usable
            // after closing has removed the entry from the manager.
            const auto [path, shown] = *manager.Dialogs.begin();
            dialogs.push_back(path);
            if (auto* consent = dynamic_cast<PrivacyPanel*>(shown.get()))
                consent->OnOKBtnClick();
            else
                shown->Close(false);
            // Waits until this very dialog is gone; without that the next turn could pick it up
            // again and record it twice. `path` is captured by copy under its own name because
            // C++17 lambdas cannot capture a structured binding directly.
            ASSERT_TRUE(p.StepUntil([&, path = path] { return !manager.HasDialog(path); }));
        }
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(PlayerPrefs::GetInt("vk_login_times"), 1);

        // A completion that arrives twice does not end start-up twice.
        VKSDKManager::Instance().InitEnd();
        VKSDKManager::Instance().InitRealName();
        EXPECT_EQ(PlayerPrefs::GetInt("vk_login_times"), 1);
    }
}

// The two delays differ, 5 s for a new user and 2 s for a returning one, so the moment of the
// request tells which setting was applied.
TEST(StartUp, AutomaticInterstitialFollowsItsDelayForNewAndReturningUsers) {
    const auto dir = TempDir("sdk-auto-inters");
    DataStruct::LoginData data;
    data.gameConfig = DataStruct::GameConfig{};
    // 1 skips the privacy consent, so no dialog holds the chain and it ends inside
    // StartWithLoginData. The delays are then counted from the first frame the test steps.
    data.gameConfig->isprotocol = 1;
    data.gameConfig->gameStartSpot = DataStruct::GameStartSpot{};
    data.gameConfig->gameStartSpot->newOpen = 1;
    data.gameConfig->gameStartSpot->newTime = 5;
    data.gameConfig->gameStartSpot->oldOpen = 1;
    data.gameConfig->gameStartSpot->oldTime = 2;
    // Runs the given time in frames and returns the total of requests logged since the process
    // began, not those of this interval. 4.9 s are 294 frames and a further 0.2 s are 12, so the
    // second call looks at 5.1 s.
    auto requestsAfter = [](Process& p, double seconds) {
        const long frames = static_cast<long>(seconds * 60);
        for (long i = 0; i < frames; ++i) p.rt->Step(1.0 / 60);
        return static_cast<int>(p.Lines("VKSDK.ShowInters.scene").size());
    };
    {
        Process p(dir);
        StartWithLoginData(data);
        ASSERT_TRUE(VKSDKManager::Instance().IsNewUserUUID());
        EXPECT_EQ(requestsAfter(p, 4.9), 0);
        EXPECT_EQ(requestsAfter(p, 0.2), 1) << "one request about 5 s after the end of start-up";
        // The total is still 1 after ten more seconds, so the request is made once and not
        // repeated at an interval.
        EXPECT_EQ(requestsAfter(p, 10), 1);
        EXPECT_FALSE(VK::SDK()->InterstitialCallback);
    }
    {
        // The same folder again: the device identifier is found there, which makes this user a
        // returning one.
        Process p(dir);
        StartWithLoginData(data);
        ASSERT_FALSE(VKSDKManager::Instance().IsNewUserUUID());
        // 114 frames bring the time to 1.9 s and the next 12 to 2.1 s, on either side of the 2 s
        // delay.
        EXPECT_EQ(requestsAfter(p, 1.9), 0);
        EXPECT_EQ(requestsAfter(p, 0.2), 1) << "a returning user gets the old-user delay";
    }
    for (auto closed : {"new user, switched off", "no start-up spot"}) {
        SCOPED_TRACE(closed);
        Process p(TempDir("sdk-no-inters"));
        // Works on a copy, so that switching the spot off for one pass does not carry over to the
        // next.
        DataStruct::LoginData off = data;
        if (std::string(closed) == "no start-up spot")
            off.gameConfig->gameStartSpot.reset();
        else
            off.gameConfig->gameStartSpot->newOpen = 0;
        StartWithLoginData(off);
        EXPECT_EQ(VKSDKManager::Instance().GetChainState(), Chain::Ended);
        // Ten seconds are longer than both delays, so a request under either setting would have
        // shown up.
        EXPECT_EQ(requestsAfter(p, 10), 0);
    }
}

TEST(StartUp, BuildParametersDecideTheLogSwitch) {
    // In the first three rows configIsLog is the opposite of what the file should give, so the
    // result shows that the file wins. In the rows without a usable file the result equals
    // configIsLog.
    struct Case {
        const char* name;
        const char* resource;  // null: no BuildParameter resource
        bool configIsLog;
        bool logOn;
        bool abroad;
        bool unreadable;
    } cases[] = {
        {"logging on", R"({"isLog":1,"abroad":1,"versionName":"1.0.9"})", false, true, true, false},
        {"logging off", R"({"isLog":0})", true, false, false, false},
        {"any value but 1 is off", R"({"isLog":2})", true, false, false, false},
        {"missing: the setting applies", nullptr, false, false, false, false},
        {"missing: the default is on", nullptr, true, true, false, false},
        {"unreadable counts as missing", "{not json", true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A resource folder of its own keeps the packaged build parameters out of reach; the rows
        // with a null resource leave it empty.
        auto res = TempDir("sdk-buildparam-res");
        if (c.resource) sdktest::Write(res / "BuildParameter.json", c.resource);
        Process p(TempDir("sdk-buildparam"), Process::DefaultNow(), res);
        SDKConfig::IsLog() = c.configIsLog;
        VKSDKManager& mgr = VKSDKManager::Instance();
        // Asked before Init, so the build parameters must be readable without a started SDK. This
        // first question is also what reports a damaged file.
        EXPECT_EQ(mgr.IsAbroad(), c.abroad);
        EXPECT_EQ(p.log->Contains("VKSDKManager.GetBuildParameter.fail"), c.unreadable);
        mgr.Init();
        ASSERT_TRUE(p.StepUntil([] { return VKSDKManager::Instance().GetChainState() == Chain::Ended; }));
        EXPECT_EQ(p.rt->log().logEnabled, c.logOn);
        // With logging off even the line that ends start-up is missing, which is why the login
        // counter below serves as proof that start-up ran.
        EXPECT_EQ(p.log->Contains("VKSDK.VKSDKManager.InitEnd.times 0"), c.logOn);
        EXPECT_EQ(PlayerPrefs::GetInt("vk_login_times"), 1) << "start-up runs either way";
        // Asked again to show that the result of the first read is kept: another attempt at the
        // damaged file would add a second failure line.
        mgr.IsLog();
        mgr.IsAbroad();
        EXPECT_EQ(p.log->Count("VKSDK.VKSDKManager.GetBuildParameter.fail"), c.unreadable ? 1 : 0)
            << "a damaged file is reported once, on the SDK channel";
    }
    // The packaged parameters switch logging on.
    Process shipped(TempDir("sdk-buildparam"));
    // The setting says off, so the true result below can come only from the packaged file.
    SDKConfig::IsLog() = false;
    ASSERT_NE(VKSDKManager::Instance().GetBuildParameter(), nullptr);
    EXPECT_TRUE(VKSDKManager::Instance().IsLog());
}

TEST(StartUp, SdkLinesKeepToTheSdkChannelAndAThrowingListenerEndsOnlyItsEvent) {
    Process p(TempDir("sdk-channel"));
    // Throws an int, which is not a std::exception, so the event has to catch every type and has
    // no message text to log.
    SDKEvent::InitComplete().Add([] { throw 9; });
    EXPECT_NO_THROW(VK::Init());
    // The login answer (a refused connection here) arrives in a later frame.
    EXPECT_TRUE(p.StepUntil([] { return VKSDKManager::Instance().GetChainState() == Chain::Ended; }));
    EXPECT_EQ(PlayerPrefs::GetInt("vk_login_times"), 1) << "the end of start-up still runs";
    EXPECT_TRUE(p.log->Contains("VKSDK.SDKEvent.InitComplete listener failed: unknown exception"));

    // An unreadable date forces the failure path, whose log line makes the effect of the SDK log
    // switch visible.
    PlayerPrefs::SetString("FirstLaunchGameTime", "not a date");
    VeskoFramework::Utility::Debug::IsLogSDK() = false;
    VKSDKManager::Instance().GetTimeFromFirstLaunchToNow();
    EXPECT_FALSE(p.log->Contains("GetTimeFromFirstLaunchToNow.fail")) << "the SDK switch is off";
    // The same call now logs its failure, which shows that the earlier silence came from the
    // switch.
    VeskoFramework::Utility::Debug::IsLogSDK() = true;
    VKSDKManager::Instance().GetTimeFromFirstLaunchToNow();
    EXPECT_TRUE(p.log->Contains("VKSDK.VKSDKManager.GetTimeFromFirstLaunchToNow.fail unreadable"));
}

TEST(StartUp, LevelReportAdFreeSwitchAndFiles) {
    const auto dir = TempDir("sdk-level");
    {
        Process p(dir);
        VKSDKManager& mgr = VKSDKManager::Instance();
        // The manager is questioned before any start-up, so these values are its defaults: a new
        // user, no time elapsed, level 1 and no mode.
        EXPECT_TRUE(mgr.IsNewUserUUID()) << "no platform yet";
        EXPECT_EQ(mgr.GetTimeFromFirstLaunchToNow(), engine::TimeSpan::Zero);
        EXPECT_EQ(mgr.GetCurLevel(), 1);
        EXPECT_EQ(mgr.GetLevelModel(), "");
        // With the prefix on, the ad-free key vk_removedad becomes G1vk_removedad, while the level
        // keeps its plain key vk_cur_level.
        SDKConfig::ArchivesAddPrefix() = true;
        SDKConfig::GameName() = "G1";
        mgr.SetLevel(7, "hard");
        EXPECT_EQ(PlayerPrefs::GetInt("vk_cur_level"), 7) << "level reports are never prefixed";
        EXPECT_EQ(mgr.GetLevelModel(), "hard");

        ASSERT_TRUE(StartUp(p));
        std::vector<std::string> failures;
        // A null texture must go to the failure callback at once and not reach the platform, so no
        // SaveImageToAlbum line may appear.
        mgr.SaveImageToAlbum(
            nullptr, [] { FAIL() << "no success for a null texture"; },
            [&](const std::string& m) { failures.push_back(m); });
        EXPECT_EQ(failures, std::vector<std::string>{"texture is null"});
        EXPECT_FALSE(p.log->Contains("VKSDK.SDK.SaveImageToAlbum"));
        // Both callbacks are left empty, so saving has to cope without anyone to report to.
        mgr.SaveImageToAlbum(std::make_shared<engine::Texture2D>(2, 2), nullptr, nullptr);
        // is_empty throws if the folder does not exist, so this check also needs the album folder
        // to be there by now.
        EXPECT_FALSE(std::filesystem::is_empty(AndroidConfig::AlbumDirectory()))
            << "a texture goes to the platform's album";

        EXPECT_FALSE(mgr.IsRemoveAd());
        mgr.RemoveAD();
        EXPECT_TRUE(mgr.IsRemoveAd());
        EXPECT_EQ(PlayerPrefs::GetInt("G1vk_removedad"), 1);

        VKFileBase* files = VK::File();
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(VK::File(), files) << "obtained once and kept";
        const std::string file = files->GetRootDirectory() + "/notes/a.txt";
        files->CreateDirectory(files->GetRootDirectory() + "/notes");
        files->Save(file, std::string("你好"));
        EXPECT_TRUE(files->ExistsFile(file));
        EXPECT_EQ(files->Read(file), "你好");
        // The folder still holds a.txt, so the deletion has to take the contents along.
        files->DeleteDirectory(files->GetRootDirectory() + "/notes");
        EXPECT_FALSE(files->ExistsFile(file));
        // Reading a missing file throws; callers do not get an empty string that looks like an
        // empty file.
        EXPECT_THROW(files->Read(file), std::runtime_error);
    }
    {
        Process p(dir);
        // Prefix and game name must be set before start-up, because the ad-free switch is read at
        // its end under G1vk_removedad.
        SDKConfig::ArchivesAddPrefix() = true;
        SDKConfig::GameName() = "G1";
        ASSERT_TRUE(StartUp(p));
        EXPECT_TRUE(VKSDKManager::Instance().IsRemoveAd())
            << "the stored switch is loaded at the end of start-up";
        // Level 7 was stored by the first process and is found under its unprefixed key.
        EXPECT_EQ(VKSDKManager::Instance().GetCurLevel(), 7);
    }
}
