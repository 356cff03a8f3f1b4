// The SDK's advert requests: their gates and counters, the rewarded video's loading panel
// and answers, the ad-free switch from the first moment of start-up, and the development
// platform's simulated host.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/alert/Alert.h"
#include "framework/alert/AlertLoading.h"
#include "framework/alert/AlertManager.h"
#include "framework/alert/AlertOK.h"
#include "hosts/desktop/DesktopHost.h"
#include "hosts/desktop/HostAdvertDisplay.h"
#include "sdk/SDKConfig.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKEditor.h"
#include "sdk/VKEditorConfig.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"
#include "sdk/VKiOS.h"
#include "sdk/android/JavaBridge.h"

using namespace VeskoSDK;
using engine::PlayerPrefs;
using sdktest::Process;
using sdktest::TempDir;

namespace {

using Chain = VKSDKManager::ChainState;

// Start-up on an online configuration that opens every kind of advert.
DataStruct::LoginData OpenConfig() {
    DataStruct::LoginData data;
    data.gameConfig = DataStruct::GameConfig{};
    data.gameConfig->isprotocol = 1;
    // Setting ad_offer and ad_icon both to 0 closes the online gates of the banner and the
    // interstitials. Setting otherspot to 0 closes the extra gate of ShowInsterByOther.
    data.gameConfig->ad_offer = 1;
    data.gameConfig->ad_icon = 1;
    data.gameConfig->otherspot = 1;
    return data;
}

// Walks the start-up chain by hand, without a frame. Init leaves it at OnlineData, SetLoginData
// supplies the configuration a server would have given, and InitPrivacy carries it on to Ended. A
// failed ASSERT here leaves only this helper, so the calling test still runs on.
void StartWith(const DataStruct::LoginData& data) {
    VKEditorConfig::IsEnterGameNoData() = false;
    VK::Init();
    ASSERT_EQ(VKSDKManager::Instance().GetChainState(), Chain::OnlineData);
    VK::SDK()->SetLoginData(data);
    VKSDKManager::Instance().InitPrivacy();
    ASSERT_EQ(VKSDKManager::Instance().GetChainState(), Chain::Ended);
}

// The panel pointer may be null, which counts as not showing. Asking for activeInHierarchy means a
// panel under a hidden parent does not count either.
bool LoadingShows() {
    VeskoFramework::AlertLoading* panel = VeskoFramework::AlertManager::Instance().loadingPanel();
    return panel && panel->gameObject()->activeInHierarchy();
}

// An alert that was closed can still be found while its destruction is pending. Skipping those
// matters to tests that open several alerts in turn, which would otherwise click the previous one
// again. Returns null when no alert is open.
VeskoFramework::AlertOK* OpenAlert() {
    for (VeskoFramework::AlertOK* alert : engine::FindObjectsOfType<VeskoFramework::AlertOK>())
        if (!alert->gameObject()->destroyRequested()) return alert;
    return nullptr;
}

// Steps simulated time in sixtieths of a second without waiting for real time: 0.2 s is 12 frames
// and 4 s is 240. The cast drops any fraction of a frame.
void Frames(Process& p, double seconds) {
    for (long i = 0; i < static_cast<long>(seconds * 60); ++i) p.rt->Step(1.0 / 60);
}

}  // namespace

TEST(AdvertService, EveryRefusedGateLogsAndCallsNothingBack) {
    // The three gates sit in different places: MasterOff in the SDKConfig switches, OnlineOff in
    // the login data, and AdFree in the manager once RemoveAD has been called.
    enum Gate { MasterOff, OnlineOff, AdFree };
    struct Case {
        const char* entry;
        Gate gate;
        const char* line;  // null: refused without a line
        bool answersFalse;
    };
    const std::vector<Case> cases = {
        {"ShowBanner", MasterOff, "ShowBanner fail, SDKConfig.EnableBanner = false", false},
        {"ShowBanner", OnlineOff, "ShowBanner fail, IsOpenBanner = false", false},
        {"ShowBanner", AdFree, "ShowBanner fail, _removedAd = True", false},
        {"ShowInters", MasterOff, "ShowInters fail, SDKConfig.EnableInterAd = false", false},
        {"ShowInters", OnlineOff, "ShowInters fail, IsOpneInters = false", false},
        {"ShowInters", AdFree, "ShowInters fail, _removedAd = True", false},
        {"ShowIntersByPause", MasterOff, "ShowIntersByPause fail, SDKConfig.EnableInterAd = false", false},
        {"ShowIntersByPause", OnlineOff, "ShowIntersByPause fail, IsOpneInters = false", false},
        {"ShowIntersByPause", AdFree, nullptr, false},
        {"ShowIntersByFinish", MasterOff, "ShowIntersByFinish fail, SDKConfig.EnableInterAd = false", false},
        {"ShowIntersByFinish", OnlineOff, "ShowIntersByFinish fail, IsOpneInters = false", false},
        {"ShowIntersByFinish", AdFree, "ShowIntersByFinish fail, _removedAd = True", false},
        {"ShowInsterByOther", MasterOff, "ShowInsterByOther fail, SDKConfig.EnableInterAd = false", false},
        {"ShowInsterByOther", OnlineOff, "ShowInsterByOther fail, IsOpneInters = false", false},
        {"ShowInsterByOther", AdFree, "ShowInsterByOther fail, _removedAd = True", false},
    };
    // Each of the fifteen rows gets a Process of its own, because the log counts and the stored
    // counters below are compared with absolute numbers.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " gate " + std::to_string(c.gate));
        Process p(TempDir("sdk-ad-gates"));
        DataStruct::LoginData data = OpenConfig();
        // The online gate has to be closed before StartWith, which hands the data to the platform.
        // The other two gates are closed after start-up.
        if (c.gate == OnlineOff) data.gameConfig->ad_offer = data.gameConfig->ad_icon = 0;
        StartWith(data);
        // Both switches go off together, so the same line serves the banner row and the
        // interstitial rows.
        if (c.gate == MasterOff) SDKConfig::EnableBanner() = SDKConfig::EnableInterAd() = false;
        if (c.gate == AdFree) VKSDKManager::Instance().RemoveAD();
        VKSDKManager& m = VKSDKManager::Instance();
        std::vector<bool> answers;
        // Only a call to this lambda adds an entry, so an empty vector at the end proves that the
        // refusal stayed silent, not even answering false.
        auto done = [&](bool ok) { answers.push_back(ok); };
        const std::string entry = c.entry;
        if (entry == "ShowBanner") m.ShowBanner({});
        if (entry == "ShowInters") m.ShowInters(done, "s");
        if (entry == "ShowIntersByPause") m.ShowIntersByPause(1, done, "s");
        if (entry == "ShowIntersByFinish") m.ShowIntersByFinish(1, done, "s");
        if (entry == "ShowInsterByOther") m.ShowInsterByOther(1, done, "s");
        if (c.line) {
            EXPECT_EQ(p.Lines(std::string("VKSDK.") + c.line).size(), 1u);
        }
        EXPECT_TRUE(p.Lines("VKSDK." + entry + ".scene").empty()) << "the platform was not asked";
        // The shorter text also matches the refusal line, so a refused banner yields exactly one
        // match. A second would be the platform's own line. This stands in for the scene check
        // above, since ShowBanner passes no scene.
        EXPECT_TRUE(p.Lines("VKSDK.ShowBanner").size() == (c.line && entry == "ShowBanner" ? 1u : 0u));
        EXPECT_TRUE(answers.empty());
        EXPECT_FALSE(m.IsShowBanner());
        // The counters live in PlayerPrefs and record requests that passed the gates, so a refusal
        // must leave both at zero.
        EXPECT_EQ(
            PlayerPrefs::GetInt("vk_show_banner_times", 0) + PlayerPrefs::GetInt("vk_show_inters_times", 0),
            0);
    }
}

// This gate behaves differently from those in the table above: it calls the game back with false,
// so a caller waiting for an answer can go on.
TEST(AdvertService, ClosedOtherInterstitialsAnswerFalseWhileTheOthersWork) {
    Process p(TempDir("sdk-ad-other"));
    DataStruct::LoginData data = OpenConfig();
    data.gameConfig->otherspot = 0;
    StartWith(data);
    VKSDKManager& m = VKSDKManager::Instance();
    std::vector<bool> answers;
    m.ShowInsterByOther(
        2, [&](bool ok) { answers.push_back(ok); }, "other");
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(p.Lines("VKSDK.ShowInsterByOther fail, IsOpneOtherInters = false").size(), 1u);
    // Closed and ad-free together: the "other" gate answers first.
    m.RemoveAD();
    // The ad-free refusal calls nothing back, so a second false in the list can only come from the
    // otherspot gate being checked before it.
    m.ShowInsterByOther(
        2, [&](bool ok) { answers.push_back(ok); }, "other");
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

// The counters differ by operation: both banner requests count, even though a banner already shows
// at the second one, while of the four interstitial entries one alone adds to
// vk_show_inters_times.
TEST(AdvertService, PassedRequestsReachThePlatformAndCountWhatTheyShould) {
    Process p(TempDir("sdk-ad-pass"));
    StartWith(OpenConfig());
    VKSDKManager& m = VKSDKManager::Instance();
    m.ShowBanner({});
    m.ShowBanner({});
    EXPECT_TRUE(m.IsShowBanner());
    // A null callback is accepted here. The scene is appended directly to the platform's log line,
    // so "a" is found as "VKSDK.ShowInters.scenea", and each entry gets its own letter to tell the
    // lines apart.
    m.ShowInters(nullptr, "a");
    m.ShowIntersByPause(1, nullptr, "b");
    m.ShowIntersByFinish(1, nullptr, "c");
    m.ShowInsterByOther(1, nullptr, "d");
    for (const char* line : {"VKSDK.ShowInters.scenea", "VKSDK.ShowIntersByPause.sceneb",
                             "VKSDK.ShowIntersByFinish.scenec", "VKSDK.ShowInsterByOther.scened"})
        EXPECT_EQ(p.Lines(line).size(), 1u) << line;
    EXPECT_EQ(PlayerPrefs::GetInt("vk_show_banner_times", 0), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("vk_show_inters_times", 0), 1) << "only ShowInters counts";
    m.HideBanner();
    EXPECT_FALSE(m.IsShowBanner());
    EXPECT_EQ(p.Lines("VKSDK.HideBanner").size(), 1u);

    // Removing adverts hides the banner that shows.
    m.ShowBanner({});
    // RemoveAD does three things checked below: it clears the showing state, asks the platform for
    // a second hide, and stores vk_removedad as 1 so that later runs know.
    m.RemoveAD();
    EXPECT_FALSE(m.IsShowBanner());
    EXPECT_EQ(p.Lines("VKSDK.HideBanner").size(), 2u);
    EXPECT_EQ(PlayerPrefs::GetInt("vk_removedad", 0), 1);

    // Without a configuration the online gates are open; the master switch still closes
    // both banner operations.
    VK::SDK()->SetLoginData(DataStruct::LoginData{});
    EXPECT_TRUE(VK::SDK()->IsOpenBanner() && VK::SDK()->IsOpneInters() && VK::SDK()->IsOpneOtherInters());
    SDKConfig::EnableBanner() = false;
    // The count stays at the two hides made earlier, which shows that the closed switch stops the
    // request before the platform is reached.
    m.HideBanner();
    EXPECT_EQ(p.Lines("VKSDK.HideBanner").size(), 2u);
}

// A reward is free when IsFreeReward is set, or when adverts were removed and
// CanFreeGetRewardRemoveAd is set. Removal alone is not enough: the third row still goes to the
// platform for a video.
TEST(AdvertService, FreeRewardsPayAtOnceWithoutAnAdvert) {
    struct Case {
        const char* name;
        bool freeReward, removed, freeWhenRemoved;
        bool free;
    };
    for (const Case& c :
         std::vector<Case>{{"IsFreeReward", true, false, false, true},
                           {"ad-free and free when removed", false, true, true, true},
                           {"ad-free only: the video still plays", false, true, false, false}}) {
        SCOPED_TRACE(c.name);
        Process p(TempDir("sdk-ad-free"));
        StartWith(OpenConfig());
        SDKConfig::IsFreeReward() = c.freeReward;
        SDKConfig::CanFreeGetRewardRemoveAd() = c.freeWhenRemoved;
        if (c.removed) VKSDKManager::Instance().RemoveAD();
        std::vector<bool> closes;
        // RewardClose is raised with true for a free reward too, so listeners to the event hear of
        // it although no video was played.
        SDKEvent::RewardClose().Add([&](bool ok) { closes.push_back(ok); });
        int paid = 0;
        VKSDKManager::Instance().ShowReward([&] { ++paid; }, nullptr);
        EXPECT_EQ(paid, c.free ? 1 : 0);
        EXPECT_EQ(closes, c.free ? std::vector<bool>{true} : std::vector<bool>{});
        // vk_show_reward_times counts videos asked for, not rewards paid, so the free rows leave
        // it at 0.
        EXPECT_EQ(PlayerPrefs::GetInt("vk_show_reward_times", 0), c.free ? 0 : 1);
        EXPECT_EQ(LoadingShows(), !c.free);
        // RewardAdSuc holds the game's success callback while a video is pending. It is still
        // empty on the free path, which pays without going through the platform.
        EXPECT_EQ(static_cast<bool>(VK::SDK()->RewardAdSuc), !c.free) << "the platform was asked";
    }
}

// The host's screen, played by the test: each video ends when the test says so.
class HeldDisplay : public hosts::HostAdvertDisplay {
public:
    // Stores the answer instead of giving it, so videos[0] belongs to the first request and
    // videos[1] to the second. A stored function can be called more than once, which the repeated
    // report below relies on.
    void ShowRewarded(std::function<void(bool)> done) override { videos.push_back(std::move(done)); }
    // Interstitials end at once, since this display is only meant to hold back rewarded videos.
    // The callback may be empty and is checked first.
    void ShowInterstitial(bool, std::function<void()> done) override {
        if (done) done();
    }
    void ShowBanner() override {}
    void HideBanner() override {}
    std::vector<std::function<void(bool)>> videos;
};

TEST(AdvertService, RewardedVideoHidesTheLoadingPanelBeforeTheGameHearsAndAnswersOnce) {
    Process p(TempDir("sdk-ad-reward"));
    auto host = std::make_shared<hosts::DesktopHost>(hosts::DesktopHost::Settings{});
    auto display = std::make_shared<HeldDisplay>();
    host->SetAdvertDisplay(display);
    // The host with the held display must be in place before StartWith, so that start-up and the
    // requests after it talk to this one.
    JavaBridge::Use(host);
    StartWith(OpenConfig());
    VKSDKManager& m = VKSDKManager::Instance();
    int paid = 0, failed = 0;
    // Starts as true so that the later check fails unless the paid callback really ran and found
    // the panel gone.
    bool panelAtPay = true;
    std::vector<bool> closes;
    SDKEvent::RewardClose().Add([&](bool ok) { closes.push_back(ok); });
    m.ShowReward(
        "coins",
        [&] {
            ++paid;
            // The order can only be seen from inside the callback. By the time ShowReward's caller
            // looks again, the panel would be hidden whichever came first.
            panelAtPay = LoadingShows();
        },
        [&] { ++failed; });
    EXPECT_TRUE(LoadingShows());
    EXPECT_EQ(PlayerPrefs::GetInt("vk_show_reward_times", 0), 1);
    ASSERT_EQ(display->videos.size(), 1u);
    // A host that reports the same video twice (watched, then closed) pays once.
    display->videos[0](true);
    // The contradicting second report must neither pay again nor count as a failure, hence paid
    // stays at 1 and failed at 0 after the frames that follow.
    display->videos[0](false);
    Frames(p, 0.2);
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(panelAtPay);
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(LoadingShows());
    // Only the first event is pinned down. The test leaves open whether the repeated report raises
    // another RewardClose.
    ASSERT_FALSE(closes.empty());
    EXPECT_TRUE(closes.front());

    // Closed early: the toast, then the game's failure callback.
    m.ShowReward([&] { ++paid; }, [&] { ++failed; });
    // The display keeps the answered first video in its list, so the new request is the second
    // entry.
    ASSERT_EQ(display->videos.size(), 2u);
    display->videos[1](false);
    Frames(p, 0.2);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(LoadingShows());
    bool toast = false;
    // Any active Alert counts as the toast. Its text is not compared.
    for (VeskoFramework::Alert* alert : engine::FindObjectsOfType<VeskoFramework::Alert>())
        toast = toast || alert->gameObject()->activeInHierarchy();
    EXPECT_TRUE(toast) << "视频播放失败 shows";

    // No answer: the panel goes after its 7 s and nobody is called.
    m.ShowReward([&] { ++paid; }, [&] { ++failed; });
    // 6.9 s is 414 frames, just short of the 7 s limit, and the 12 frames after it reach 7.1 s.
    // The two checks thus hold the limit between those times.
    Frames(p, 6.9);
    EXPECT_TRUE(LoadingShows());
    Frames(p, 0.2);
    EXPECT_FALSE(LoadingShows());
    // Both totals are carried over from the two videos before, so unchanged values mean that the
    // timeout called neither callback.
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(failed, 1);
}

TEST(AdvertService, APlayerWhoPaidToRemoveAdvertsSeesNoneFromTheFirstFrame) {
    const auto dir = TempDir("sdk-ad-paid");
    {
        // The first run only has to store the ad-free switch. Its block closes before the second
        // Process opens the same folder, so the second run learns of the purchase from the stored
        // value alone.
        Process p(dir);
        VK::Init();
        VKSDKManager::Instance().RemoveAD();
    }
    // The splash asks for its banner straight after Init, long before the chain ends; and a
    // chain that stops (no online data here) never ends at all.
    Process p(dir);
    VKEditorConfig::IsEnterGameNoData() = false;
    VK::Init();
    // No frame has been stepped yet. The request is refused only if the stored switch is already
    // known when Init returns, rather than at a later step of the chain.
    VKSDKManager::Instance().ShowBanner({});
    // Waits until the chain has reported that online data failed. The interstitial below is then
    // asked for in a run whose chain has stopped short of Ended.
    ASSERT_TRUE(p.StepUntil([&] { return !p.Lines("VKSDK.InitOnlineData.fail").empty(); }));
    EXPECT_NE(VKSDKManager::Instance().GetChainState(), Chain::Ended);
    VKSDKManager::Instance().ShowInters(nullptr, "");
    EXPECT_EQ(p.Lines("VKSDK.ShowBanner fail, _removedAd = True").size(), 1u);
    EXPECT_EQ(p.Lines("VKSDK.ShowInters fail, _removedAd = True").size(), 1u);
    EXPECT_TRUE(p.Lines("VKSDK.ShowBanner").size() == 1u) << "only the refusal";
}

// The start-up interstitial is requested by the SDK itself, not by a game call, so it needs its
// own proof that both switches are heeded, including a removal made after the chain has ended.
TEST(AdvertService, TheStartUpInterstitialHeedsTheAdFreeSwitchAndTheMasterSwitch) {
    DataStruct::LoginData data = OpenConfig();
    data.gameConfig->gameStartSpot = DataStruct::GameStartSpot{};
    data.gameConfig->gameStartSpot->newOpen = 1;
    data.gameConfig->gameStartSpot->newTime = 2;
    for (const char* off : {"removed before start-up", "removed while it waits", "master switch off"}) {
        SCOPED_TRACE(off);
        const auto dir = TempDir("sdk-ad-auto");
        const std::string which = off;
        if (which == "removed before start-up") {
            // Plays the part of an earlier run that left the ad-free value behind. It ends with
            // this block, before the Process under test opens the folder.
            Process first(dir);
            PlayerPrefs::SetInt("vk_removedad", 1);
        }
        Process p(dir);
        // Unlike the gate table above, the switch goes off before start-up here, so it is already
        // off when the automatic request is prepared.
        if (which == "master switch off") SDKConfig::EnableInterAd() = false;
        StartWith(data);
        if (which == "removed while it waits") VKSDKManager::Instance().RemoveAD();
        Frames(p, 4);
        EXPECT_TRUE(p.Lines("VKSDK.ShowInters.scene").empty());
        // Without this line the test would also pass if the automatic request had never been
        // tried. The failure line shows that it came due within the 4 s and was turned down.
        EXPECT_FALSE(p.Lines("VKSDK.ShowAutoInters fail").empty());
    }
}

TEST(AdvertService, TheDevelopmentPlatformsAdvertsAreConfirmationAlerts) {
    Process p(TempDir("sdk-ad-editor"));
    // Set before StartWith, because Init chooses the platform. The cast below confirms that the
    // choice was VKEditor.
    SDKConfig::AddEditorComponent() = true;
    StartWith(OpenConfig());
    auto* editor = dynamic_cast<VKEditor*>(VK::SDK());
    ASSERT_NE(editor, nullptr);
    std::vector<bool> closes;
    int intersCloses = 0;
    SDKEvent::RewardClose().Add([&](bool ok) { closes.push_back(ok); });
    SDKEvent::IntersClose().Add([&] { ++intersCloses; });
    VKSDKManager& m = VKSDKManager::Instance();

    int paid = 0, failed = 0;
    m.ShowReward([&] { ++paid; }, [&] { ++failed; });
    VeskoFramework::AlertOK* alert = OpenAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->messageText->text, "show reward ad");
    // The reward alert offers two answers, confirmed through OnOkBtn1Click and refused through
    // OnCancelBtnClick. The interstitial alerts further down are confirmed through OnOkBtnClick
    // instead.
    alert->OnOkBtn1Click();
    // One second of frames lets the answer arrive and the closed alert go before the next request
    // opens another.
    Frames(p, 1);
    EXPECT_EQ(paid, 1);
    EXPECT_FALSE(LoadingShows());
    m.ShowReward([&] { ++paid; }, [&] { ++failed; });
    ASSERT_NE(alert = OpenAlert(), nullptr);
    alert->OnCancelBtnClick();
    Frames(p, 1);
    EXPECT_EQ(failed, 1);
    // Both outcomes raise RewardClose, with the flag telling them apart: true for the confirmed
    // alert, false for the cancelled one.
    EXPECT_EQ(closes, (std::vector<bool>{true, false}));

    struct Inters {
        // Wraps entries with different parameters in one shape: ShowInters takes no level, while
        // the pause and finish entries are given level 1.
        std::function<void(std::function<void(bool)>)> show;
        const char* text;
    };
    for (const Inters& c : std::vector<Inters>{
             {[&](auto done) { m.ShowInters(done, ""); }, "show inters ad"},
             {[&](auto done) { m.ShowIntersByPause(1, done, ""); }, "Show Inters By Pause"},
             {[&](auto done) { m.ShowIntersByFinish(1, done, ""); }, "Show Inters By Finish"}}) {
        SCOPED_TRACE(c.text);
        std::vector<bool> answers;
        c.show([&](bool ok) { answers.push_back(ok); });
        ASSERT_NE(alert = OpenAlert(), nullptr);
        EXPECT_EQ(alert->messageText->text, c.text);
        alert->OnOkBtnClick();
        Frames(p, 1);
        EXPECT_EQ(answers, std::vector<bool>{true});
    }
    // The counter lives outside the loop, so it sums the three interstitials: each raised
    // IntersClose once besides answering its own callback.
    EXPECT_EQ(intersCloses, 3);

    // The placeholder banner: one object on the alert canvas, at the configured height.
    m.ShowBanner({});
    // Hiding and showing again before looking makes sure the banner survives a full cycle.
    m.HideBanner();
    m.ShowBanner({});
    engine::GameObject* banner = editor->bannerObject();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(banner->transform()->parent(),
              VeskoFramework::AlertManager::Instance().AlertCanvas()->gameObject()->transform());
    EXPECT_FLOAT_EQ(static_cast<engine::RectTransform*>(banner->transform())->sizeDelta().y, 300);
    m.HideBanner();
    // Hiding deactivates the object and does not destroy it, so the pointer taken above can still
    // be used here.
    EXPECT_FALSE(banner->activeSelf());
}

TEST(AdvertService, TheDevelopmentPlatformSimulatesSocialData) {
    Process p(TempDir("sdk-ad-social"));
    SDKConfig::AddEditorComponent() = true;
    StartWith(OpenConfig());
    VKSDKBase* sdk = VK::SDK();
    std::vector<DataStruct::InviteDataList> invites;
    // The answer comes within the call: no frame is stepped before the list is checked. The same
    // holds for the user data, the share and the invitation below.
    sdk->QueryInviteData([&](const std::vector<DataStruct::InviteDataList>& list) { invites = list; });
    ASSERT_EQ(invites.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        // Entries are numbered from 0, so the one at index 3 has id 3 and the name "test3".
        EXPECT_EQ(invites[static_cast<size_t>(i)].id, i);
        EXPECT_EQ(invites[static_cast<size_t>(i)].nickName, "test" + std::to_string(i));
        EXPECT_EQ(invites[static_cast<size_t>(i)].avatar, VKEditorConfig::AvatarUrl());
    }
    DataStruct::UserInfo user;
    sdk->GetUserInfo([&](const DataStruct::UserInfo& u) { user = u; }, nullptr);
    EXPECT_EQ(user.nickName, "Test NickName");
    EXPECT_EQ(user.avatarUrl, VKEditorConfig::AvatarUrl());
    std::vector<bool> answers;
    sdk->Share("home", [&](bool ok) { answers.push_back(ok); });
    sdk->Invite([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_EQ(sdk->GetOpenId(), VKEditorConfig::OpenId());
    sdk->VibrateShort();
    sdk->VibrateLong();
    EXPECT_EQ(p.Lines("VKSDK.VKEditor.Vibrate").size(), 2u);
    // Privacy is asked for while the configuration wants it and vk_isPrivacy is not yet stored as
    // 1. Storing the acceptance turns the answer to false although the configured flag stays on.
    VKEditorConfig::IsPrivacy() = true;
    EXPECT_TRUE(sdk->IsPrivacy());
    PlayerPrefs::SetInt("vk_isPrivacy", 1);
    EXPECT_FALSE(sdk->IsPrivacy()) << "accepted once";
}

TEST(AdvertService, TheIOSPlatformHasNoAdvertsAndSaysSoAtOnce) {
    Process p(TempDir("sdk-ad-ios"));
    engine::GameObject* obj = engine::GameObject::Create("iOSPlatform");
    auto* ios = obj->AddComponent<VKiOS>();
    // The component is made directly and not through VK::Init, so its own Init has to be called by
    // hand. That call also creates the receiver object looked up next.
    ios->Init();
    EXPECT_NE(engine::GameObject::Find("iOSReceiverObj"), nullptr);
    EXPECT_EQ(ios->GetRuntimePlatform(), 8);
    EXPECT_EQ(ios->GetPlatformString(), "appstore");
    EXPECT_EQ(ios->GetPlatform(), "3");
    EXPECT_FALSE(ios->IsLoadReward());
    int paid = 0, failed = 0;
    // The failure callback runs inside the call, with no frame in between, so a game is not left
    // waiting for a video that cannot come.
    ios->ShowReward(
        "", [&] { ++paid; }, [&] { ++failed; });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(paid, 0);
    std::vector<bool> answers;
    ios->ShowIntersByFinish(
        1, [&](bool ok) { answers.push_back(ok); }, "");
    ios->ShowIntersByPause(
        1, [&](bool ok) { answers.push_back(ok); }, "");
    EXPECT_EQ(answers, std::vector<bool>{false}) << "only the finish interstitial answers, not shown";
}

TEST(AdvertService, PacingRefusalsSayWhichRuleHeldTheInterstitialBack) {
    Process p(TempDir("sdk-ad-pacing"));
    StartWith(OpenConfig());
    VKSDKBase* sdk = VK::SDK();
    // Loads a pacing rule and restarts the counts. In rates, the first entry governs pauses and
    // the second finishes. Both take effect from level 3, which is why the row with level 2 is
    // refused every time.
    auto pacing = [&](int interval, int pauseRate, int finishRate) {
        DataStruct::LoginData data = OpenConfig();
        data.gameConfig->ad_interval = DataStruct::SpotOnlineData{};
        data.gameConfig->ad_interval->interval = interval;
        data.gameConfig->ad_interval->rates = std::vector<DataStruct::SpotOnlineDetail>(2);
        (*data.gameConfig->ad_interval->rates)[0].rate = pauseRate;
        (*data.gameConfig->ad_interval->rates)[0].index = 3;
        (*data.gameConfig->ad_interval->rates)[1].rate = finishRate;
        (*data.gameConfig->ad_interval->rates)[1].index = 3;
        sdk->SetLoginData(data);
        // Starting from -1 lets the first check of each row pass. With a pause rate of 3 the
        // answers then run true, false, false, true.
        sdk->_pauseSpotCount = sdk->_finishSpotCount = -1;
    };
    struct Case {
        const char* name;
        int interval, pauseRate, finishRate;
        const char* type;
        int level;
        std::vector<bool> answers;
        // Null means that the row's log is not checked, not that nothing is logged.
        const char* refusal;
    };
    // In most rows the interval is 0 and the per-type count decides. Level -1 escapes the level
    // threshold, so rate 2 gives true, false, true. With an interval of 20 time decides: the
    // second check follows at once and is refused, though "other" has no rate of its own.
    const std::vector<Case> cases = {
        {"pause every 3rd",
         0,
         3,
         1,
         "pause",
         5,
         {true, false, false, true},
         "VKSDK.插屏限制：没到暂停间隔次数3"},
        {"finish every 2nd", 0, 1, 2, "finish", 5, {true, false, true}, "VKSDK.插屏限制：没到结束间隔次数2"},
        {"rate -1: every one", 0, -1, 1, "pause", 5, {true, true, true}, nullptr},
        {"rate 0: only the first",
         0,
         0,
         1,
         "pause",
         5,
         {true, false, false},
         "VKSDK.插屏限制：没到暂停间隔次数0"},
        {"level -1: the count alone", 0, 2, 1, "pause", -1, {true, false, true}, nullptr},
        {"below the first level", 0, 1, 1, "finish", 2, {false, false}, nullptr},
        {"time mode ignores the type",
         20,
         1,
         1,
         "other",
         5,
         {true, false},
         "VKSDK.插屏限制：没到最小间隔时间20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pacing(c.interval, c.pauseRate, c.finishRate);
        sdk->_lastSpotTime = 0;
        // All rows share one Process and its log keeps growing, so the lines already there are
        // subtracted to count those of this row.
        const size_t before = c.refusal ? p.Lines(c.refusal).size() : 0;
        std::vector<bool> answers;
        for (size_t i = 0; i < c.answers.size(); ++i)
            answers.push_back(sdk->CheckCanShowSpot(c.type, c.level));
        EXPECT_EQ(answers, c.answers);
        if (c.refusal) {
            const size_t refused = static_cast<size_t>(std::count(answers.begin(), answers.end(), false));
            // Every false must have logged its reason once: the "pause every 3rd" row has two
            // refusals and so expects two new lines.
            EXPECT_EQ(p.Lines(c.refusal).size() - before, refused);
        }
        // The level passed in is remembered whether the check allowed the advert or not, -1
        // included.
        EXPECT_EQ(sdk->_curLevel, c.level);
    }
}
