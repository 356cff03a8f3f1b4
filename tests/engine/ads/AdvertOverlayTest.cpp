// The desktop's advert overlays and the advertising SDK's simulation: a full-screen advert
// holds the game (time, sound, pointer) until its close control ends it, and pays only for
// a video watched to the end.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestRuntime.h"
#include "engine/ads/AdvertOverlay.h"
#include "engine/ads/AdvertOverlayView.h"
#include "engine/ads/MobileAds.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

namespace {

// Puts a full-screen game button under the adverts and counts its clicks, so a test can tell
// whether a touch got through to the game. Time moves only when a test steps the runtime, in
// frames of a sixtieth of a second, so countdowns and load delays pass without real waiting.
class AdvertOverlayTest : public ::testing::Test {
protected:
    AdvertOverlayTest() {
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        // A full-screen button of the game under the adverts.
        GameObject* canvas = GameObject::Create("GameCanvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        GameObject* button = GameObject::Create("GameButton");
        auto* rect = button->AddComponent<RectTransform>();
        button->transform()->SetParent(canvas->transform(), false);
        // Anchors at opposite corners with a zero size delta stretch the button over its whole
        // parent, so a tap anywhere on the canvas would hit it.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({0, 0});
        button->AddComponent<Image>()->raycastTarget = true;
        button->AddComponent<Button>()->onClick.AddListener([this] { ++gameClicks; });
        Step(0.1);
    }
    void Step(double seconds) {
        // Adding 0.5 rounds to the nearest frame; a plain cast would lose one whenever the product
        // falls just under a whole number. Step(0.1) runs 6 frames.
        for (long i = 0; i < static_cast<long>(seconds * 60 + 0.5); ++i) rt.Step(1.0 / 60);
    }
    // Feeds one event and runs one frame, so a press and its release land in separate frames and a
    // test can look at the state between them.
    void Pointer(InputEvent::Type type, Vector2 at) {
        InputEvent e;
        e.type = type;
        e.position = at;
        rt.input().Feed(e);
        rt.Step(1.0 / 60);
    }
    void Tap(Vector2 at) {
        Pointer(InputEvent::Type::PointerDown, at);
        Pointer(InputEvent::Type::PointerUp, at);
    }
    static Vector2 Centre(GameObject* obj) {
        Vector3 c[4];
        static_cast<RectTransform*>(obj->transform())->GetWorldCorners(c);
        // Corners 0 and 2 are diagonal opposites, so their average is the middle.
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    // Members are initialised before the constructor's body, so the runtime exists when the first
    // object is created.
    Runtime rt{vesko::test::QuietOptions()};
    int gameClicks = 0;
};

}  // namespace

TEST_F(AdvertOverlayTest, ARewardedVideoHoldsTheGameAndPaysOnlyWhenWatchedToTheEnd) {
    AdvertOverlay& overlay = AdvertOverlay::Instance();
    // A value other than the default 1 tells restoring the game's scale apart from merely
    // resetting it.
    Time::timeScale() = 0.5f;
    for (bool watch : {false, true}) {
        SCOPED_TRACE(watch ? "watched" : "closed early");
        std::vector<bool> answers;
        ASSERT_TRUE(overlay.ShowRewarded([&](bool watched) { answers.push_back(watched); }));
        // The refused callback would push an answer too, so the later check for exactly one answer
        // also proves that it never ran.
        EXPECT_FALSE(overlay.ShowRewarded([&](bool) { answers.push_back(true); })) << "one at a time";
        AdvertOverlayView* view = overlay.current();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Time::timeScale(), 0);
        EXPECT_TRUE(AudioListener::pause());
        EXPECT_TRUE(view->closeShown()) << "a video can always be closed";

        // Touches on the game's part of the screen reach neither its controls nor its reads.
        Pointer(InputEvent::Type::PointerDown, {540, 300});
        // Read between press and release, the only moment when an unblocked button would show as
        // held.
        EXPECT_FALSE(Input::GetMouseButton(0));
        Pointer(InputEvent::Type::PointerUp, {540, 300});
        EXPECT_EQ(gameClicks, 0);

        // The time scale is 0 here, so the video can finish only if its progress does not depend
        // on scaled time.
        Step(watch ? AdvertOverlay::RewardSeconds() + 0.1 : 2);
        EXPECT_EQ(view->finished(), watch);
        EXPECT_TRUE(answers.empty()) << "nothing is told before the close control";
        Tap(Centre(view->closeButton.get()));
        // Compares the whole list: one answer, false on the first pass and true on the second.
        EXPECT_EQ(answers, std::vector<bool>{watch});
        EXPECT_EQ(overlay.current(), nullptr);
        EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f) << "the game's own time scale comes back";
        EXPECT_FALSE(AudioListener::pause());
        Step(0.1);
    }
    // The same point as the blocked touches. The count stayed 0 through both passes, so 1 comes
    // from this tap alone.
    Tap({540, 300});
    EXPECT_EQ(gameClicks, 1) << "the game answers again";
}

TEST_F(AdvertOverlayTest, AnInterstitialClosesOnlyOnceItsCountdownIsOver) {
    AdvertOverlay& overlay = AdvertOverlay::Instance();
    int closed = 0;
    ASSERT_TRUE(overlay.ShowInterstitial([&](bool) { ++closed; }));
    AdvertOverlayView* view = overlay.current();
    EXPECT_FALSE(view->closeShown());
    // Calls the handler directly, past the hidden control, to show that the view itself refuses an
    // early close.
    view->OnClose();
    EXPECT_EQ(closed, 0);
    Step(AdvertOverlay::IntersSeconds() + 0.1);
    ASSERT_TRUE(view->closeShown());
    Tap(Centre(view->closeButton.get()));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(overlay.IsShowing());

    overlay.ShowBanner();
    // Shown twice but hidden once below: banners do not stack, and a single hide is enough.
    overlay.ShowBanner();
    EXPECT_TRUE(overlay.IsBannerShowing());
    EXPECT_EQ(Time::timeScale(), 1) << "a banner holds nothing";
    overlay.HideBanner();
    EXPECT_FALSE(overlay.IsBannerShowing());
}

TEST_F(AdvertOverlayTest, SimulatedLoadsAnswerLaterAndFailuresSayWhy) {
    ads::MobileAds::LoadDelaySeconds() = 0.5f;
    std::shared_ptr<ads::RewardedAd> loaded;
    std::optional<std::string> error;
    ads::RewardedAd::Load("unit-r", {}, [&](std::shared_ptr<ads::RewardedAd> ad, const ads::AdError* e) {
        loaded = ad;
        if (e) error = e->message;
    });
    // 24 frames come to 0.4 s, short of the 0.5 s delay; the next 12 carry it to 0.6 s.
    Step(0.4);
    EXPECT_FALSE(loaded);
    Step(0.2);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(error);
    EXPECT_NE(loaded->GetResponseInfo().ToString().find("unit-r"), std::string::npos);

    std::vector<std::string> events;
    loaded->OnAdPaid = [&](const ads::AdValue&) { events.push_back("paid"); };
    loaded->OnAdFullScreenContentClosed = [&] { events.push_back("closed"); };
    loaded->Show([&](const ads::Reward&) { events.push_back("reward"); });
    EXPECT_FALSE(loaded->CanShowAd()) << "a video shows once";
    Step(AdvertOverlay::RewardSeconds() + 0.1);
    // The advert is closed through its handler, without a tap. The comparison below then fixes the
    // order of the callbacks as well as their number.
    AdvertOverlay::Instance().current()->OnClose();
    EXPECT_EQ(events, (std::vector<std::string>{"reward", "paid", "closed"}));

    // Set before the load starts. The failure is awaited for 0.6 s, past the same 0.5 s delay, and
    // since no error was recorded earlier, the text must come from this load.
    ads::MobileAds::SimulatedLoadError() = "No fill";
    ads::InterstitialAd::Load("unit-i", {},
                              [&](std::shared_ptr<ads::InterstitialAd> ad, const ads::AdError* e) {
                                  EXPECT_FALSE(ad);
                                  if (e) error = e->message;
                              });
    Step(0.6);
    EXPECT_EQ(error, "No fill");
}
