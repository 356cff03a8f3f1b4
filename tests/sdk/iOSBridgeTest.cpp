// The iOS bridge without an iOS host, and its receiver's messages as a host would send them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "framework/ios/iOSReceiver.h"
#include "framework/ios/iOSUtil.h"
#include "sdk/SDKEvent.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"

using namespace VeskoSDK;
using sdktest::Process;
using sdktest::TempDir;
using VeskoFramework::iOSReceiver;
using VeskoFramework::iOSUtil;
using Lines = std::vector<std::string>;

// Each call must return at once and leave a log line even though no host is there to answer it.
TEST(iOSBridge, CallsWithoutAHostLogAndAnswerEmpty) {
    Process p(TempDir("ios-util"));
    iOSUtil& ios = iOSUtil::Instance();
    std::vector<bool> inters;
    int rewardFails = 0;
    // All three interstitial calls push into the same vector, so its single `false` shows that two
    // of them stayed silent.
    ios.ShowInters([&](bool ok) { inters.push_back(ok); }, "");
    ios.ShowIntersByPause(
        1, [&](bool ok) { inters.push_back(ok); }, "");
    ios.ShowIntersByFinish(
        1, [&](bool ok) { inters.push_back(ok); }, "");
    ios.ShowReward("", [&] { ++rewardFails; });
    EXPECT_EQ(inters, std::vector<bool>{false}) << "only the pause interstitial answers";
    EXPECT_EQ(rewardFails, 1);
    EXPECT_FALSE(ios.IsLoadReward());
    // The joined string is empty only if each of the three answers is.
    EXPECT_EQ(ios.GetOnLineData() + ios.GetUUID() + ios.GetHeader(), "");
    for (const char* line : {"VKFM.iOSUtil.ShowInters", "VKFM.iOSUtil.ShowReward", "VKFM.iOSUtil.GetUUID"})
        EXPECT_TRUE(p.log->Contains(line)) << line;

    Lines results;
    // Fails at once through the failure callback, yet both callbacks stay stored; the receiver's
    // messages below call them again.
    ios.SaveImageToAlbum(
        nullptr, [&] { results.push_back("saved"); }, [&](const std::string& m) { results.push_back(m); });
    EXPECT_EQ(results, Lines{"iOSUtil.SaveImageToAlbum.fail"});
    // SendMessage finds its target by object name, so the object has to be created under the very
    // name the messages use.
    engine::GameObject* obj = engine::GameObject::Create("iOSReceiverObj");
    obj->AddComponent<iOSReceiver>();
    engine::SendMessage("iOSReceiverObj", "SaveImageToAlbumResult", "1");
    engine::SendMessage("iOSReceiverObj", "SaveImageToAlbumResult", "0");
    // "1" calls the success callback; "0" calls the failure callback with the message itself as
    // its text.
    EXPECT_EQ(results, (Lines{"iOSUtil.SaveImageToAlbum.fail", "saved", "0"}))
        << "the stored callbacks still answer";
}

TEST(iOSBridge, ReceiverMessagesReachTheSdk) {
    Process p(TempDir("ios-receiver"));
    VK::Init();
    engine::GameObject::Create("iOSReceiverObj")->AddComponent<iOSReceiver>();
    VKSDKBase* sdk = VK::SDK();
    Lines events;
    SDKEvent::RewardClose().Add([&](bool r) { events.push_back(r ? "close true" : "close false"); });
    for (const char* message : {"1", "", "0"}) {
        // Set anew on every pass, so the expectations hold whether or not a delivered reward
        // clears the callbacks.
        sdk->RewardAdSuc = [&] { events.push_back("suc"); };
        sdk->RewardAdFail = [&] { events.push_back("fail"); };
        engine::SendMessage("iOSReceiverObj", "CallRewardComplete", message);
        // Only the exact text "1" counts as a reward; the empty message is a failure just like
        // "0".
        EXPECT_EQ(sdk->IsRewardSuc, std::string(message) == "1");
    }
    // In each pair the SDK's own callback runs before RewardClose is raised, so a listener to the
    // close comes second.
    EXPECT_EQ(events, (Lines{"suc", "close true", "fail", "close false", "fail", "close false"}));
    EXPECT_TRUE(p.log->Contains("VKFM.iOSReceiver.CallRewardComplete.message = 1"));

    Lines login;
    sdk->LoginSuc = [&] { login.push_back("suc"); };
    sdk->LoginFail = [&](const std::string& m) { login.push_back(m); };
    engine::SendMessage("iOSReceiverObj", "SDKInitComplete", "ready");
    // The init message leads on to the login, which needs the online data; that is empty here, so
    // LoginFail runs. The leading blank belongs to the expected text.
    EXPECT_EQ(login, Lines{" iOSUtil.Instance.GetOnLineData fail"}) << "no iOS host, no login";
}
