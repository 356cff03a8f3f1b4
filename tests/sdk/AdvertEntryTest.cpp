// The advert entry points the game calls, with the development answer that stands in for
// the host until the advert service exists.

#include <gtest/gtest.h>

#include "SdkTestSupport.h"
#include "sdk/SDKConfig.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/VKSDKManager.h"

using namespace VeskoSDK;
using sdktest::Process;
using sdktest::TempDir;

TEST(AdvertEntry, RewardedVideoCountsAsWatchedOnceAfterTheDevelopmentDelay) {
    Process p(TempDir("sdk-reward"));
    VK::Init();
    int rewarded = 0, failed = 0;
    VKSDKManager::Instance().ShowReward([&] { ++rewarded; }, [&] { ++failed; });
    EXPECT_EQ(rewarded, 0) << "the answer comes in a later frame";
    // Steps frames until the reward arrives; the assertion below turns a missing answer into a
    // failure rather than an endless loop.
    const bool done = p.StepUntil([&] { return rewarded > 0; });
    ASSERT_TRUE(done);
    // One more second of frames, so that a second callback would show up in the counts.
    for (int i = 0; i < 60; ++i) p.rt->Step(1.0 / 60);
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(VK::SDK()->IsRewardSuc);
    EXPECT_FALSE(p.Lines("VKSDK.VKSDKManager.ShowReward: development answer").empty());
}

TEST(AdvertEntry, PauseInterstitialPassesItsGatesOrIsRefusedWithoutAnAnswer) {
    {
        Process p(TempDir("sdk-inters"));
        VK::Init();
        int shown = 0;
        VKSDKManager::Instance().ShowIntersByPause(
            0, [&](bool ok) { shown += ok ? 1 : 100; }, "");
        ASSERT_TRUE(p.StepUntil([&] { return shown > 0; }));
        EXPECT_EQ(shown, 1);
    }
    {
        Process p(TempDir("sdk-inters-off"));
        VK::Init();
        // Switched off after Init and before the request, so the gate itself has to refuse it.
        SDKConfig::EnableInterAd = false;
        int calls = 0;
        VKSDKManager::Instance().ShowIntersByPause(
            0, [&](bool) { ++calls; }, "");
        // A callback that never comes cannot be waited for, so 90 frames, or 1.5 s of game time,
        // are run instead.
        for (int i = 0; i < 90; ++i) p.rt->Step(1.0 / 60);
        EXPECT_EQ(calls, 0) << "a refused gate does not call back";
        EXPECT_FALSE(p.Lines("VKSDK.ShowIntersByPause fail, SDKConfig.EnableInterAd = false").empty());
    }
}
