// The direct advert controller on the advertising SDK's desktop simulation, with the unit
// identifiers of the game's settings asset.

#include <gtest/gtest.h>

#include <memory>

#include "TestRuntime.h"
#include "engine/ads/AdvertOverlay.h"
#include "engine/ads/AdvertOverlayView.h"
#include "engine/ads/MobileAds.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/ads/Adcontrol.h"

namespace {

// Drives the advert controller through a quiet runtime and judges it by its log lines, its ad
// handles and the shared advert overlay. Each test adds the controller to an object, then
// alternates calls with simulated frames, because load results are checked only after time has
// been stepped. The simulated load error and the overlay are reached through statics, not through
// the fixture.
class AdcontrolTest : public ::testing::Test {
protected:
    void Step(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so 0.1 s is 6 frames and 0.6 s is 36.
        for (long i = 0; i < static_cast<long>(seconds * 60 + 0.5); ++i) rt.Step(1.0 / 60);
    }
    int Count(const std::string& line) const {
        int n = 0;
        // The whole message must be equal; a line that merely contains the text is not counted.
        for (const std::string& m : log.Messages())
            if (m == line) ++n;
        return n;
    }
    engine::Runtime rt{vesko::test::QuietOptions()};
    // Declared after the runtime because it is built from the runtime's log, and so it is
    // destroyed first.
    engine::LogCapture log{rt.log()};
};

}  // namespace

TEST_F(AdcontrolTest, OneControllerServesTheUnitsOfTheSettingsAsset) {
    Adcontrol* first = engine::GameObject::Create("Ads")->AddComponent<Adcontrol>();
    engine::GameObject* secondObj = engine::GameObject::Create("Ads2");
    secondObj->AddComponent<Adcontrol>();
    Step(0.1);
    EXPECT_EQ(Adcontrol::instance(), first);
    EXPECT_EQ(engine::GameObject::Find("Ads2"), nullptr) << "a second controller destroys its own object";
    EXPECT_EQ(first->gameInfo.AdmobBanner, "vesko-desktop-banner");
    EXPECT_EQ(first->gameInfo.AdmobReward, "vesko-desktop-rewarded");

    first->LoadAd();
    first->LoadAd();
    // The second load reuses the existing view: one creation, two requests.
    EXPECT_EQ(Count("Creating banner view"), 1);
    EXPECT_EQ(Count("Loading banner ad."), 2);
    ASSERT_TRUE(first->bannerView);
    EXPECT_EQ(first->bannerView->loadCount(), 2);
    Step(0.6);
    EXPECT_TRUE(engine::AdvertOverlay::Instance().IsBannerShowing());
    first->DestroyAd();
    EXPECT_EQ(Count("Destroying banner ad."), 1);
    EXPECT_FALSE(engine::AdvertOverlay::Instance().IsBannerShowing());
}

TEST_F(AdcontrolTest, AnInterstitialShownBeforeItLoadedAsksForOneAndFailuresAreLogged) {
    Adcontrol* ads = engine::GameObject::Create("Ads")->AddComponent<Adcontrol>();
    Step(0.1);
    ads->ShowAd();
    EXPECT_EQ(Count("Interstitial ad is not ready yet."), 1);
    EXPECT_EQ(Count("Loading interstitial ad."), 1) << "and a load request";
    Step(0.6);
    ASSERT_TRUE(ads->_interstitialAd);
    ads->ShowAd();
    EXPECT_EQ(Count("Showing interstitial ad."), 1);
    ASSERT_TRUE(engine::AdvertOverlay::Instance().IsShowing());
    // The extra 0.1 s carries the overlay past the interstitial's duration before the test closes
    // it by hand.
    Step(engine::AdvertOverlay::IntersSeconds() + 0.1);
    engine::AdvertOverlay::Instance().current()->OnClose();
    EXPECT_EQ(Count("Interstitial Ad full screen content closed."), 1);

    // This stays set until overwritten. The checks before the reset are EXPECTs, which continue
    // after a failure, so the reset is still reached.
    engine::ads::MobileAds::SimulatedLoadError() = "No fill";
    ads->LoadRewardedAd();
    Step(0.6);
    EXPECT_EQ(Count("Rewarded ad failed to load an ad with error : No fill"), 1);
    EXPECT_FALSE(ads->rewardedAd);
    ads->ShowRewardedAd();
    EXPECT_EQ(Count("Rewarded ad is not ready yet."), 1);
    engine::ads::MobileAds::SimulatedLoadError() = "";
    ads->LoadRewardedAd();
    Step(0.6);
    ASSERT_TRUE(ads->rewardedAd);
    ads->ShowRewardedAd();
    EXPECT_EQ(Count("Showing rewarded ad."), 1);
    EXPECT_FALSE(engine::AdvertOverlay::Instance().IsShowing()) << "it reports readiness, and plays nothing";
}
