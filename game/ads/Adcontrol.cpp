/*
 * Loads and shows adverts through the mobile advertising SDK: a banner, an interstitial and a
 * rewarded video, each held in its own member. Awake claims the runtime's single slot and settles
 * the unit identifiers, and Start initialises the SDK; the load and show operations follow on
 * request, also by their reflected names. Full-screen adverts arrive in callbacks that may run
 * after the component has gone, so these hold a Ref and check it before touching the object. A
 * failed load is logged and leaves its member empty.
 */
#include "game/ads/Adcontrol.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/StringFormat.h"
#include "game/meta/upgrades/PowerUpManager.h"

VESKO_REGISTER(Adcontrol);

namespace {
// OnDestroy does not clear this slot. Readers depend on the Ref giving null once the controller
// has been destroyed, which also lets a later one claim it.
struct AdcontrolInstance {
    engine::Ref<Adcontrol> live;
};
AdcontrolInstance& Slot() {
    return engine::Runtime::Current().Singleton<AdcontrolInstance>();
}
}  // namespace

void Adcontrol::Reflect(engine::TypeBuilder<Adcontrol>& t) {
    // The strings are the names used from outside, so they must stay when a member is renamed. The
    // two methods that attach handlers need an advert object and are not listed.
    t.Field("gameInfo", &Adcontrol::gameInfo)
        .Method("LoadAd", &Adcontrol::LoadAd)
        .Method("CreateBannerView", &Adcontrol::CreateBannerView)
        .Method("DestroyAd", &Adcontrol::DestroyAd)
        .Method("LoadInterstitialAd", &Adcontrol::LoadInterstitialAd)
        .Method("ShowAd", &Adcontrol::ShowAd)
        .Method("LoadRewardedAd", &Adcontrol::LoadRewardedAd)
        .Method("ShowRewardedAd", &Adcontrol::ShowRewardedAd);
}

Adcontrol* Adcontrol::instance() {
    return Slot().live.get();
}

void Adcontrol::Awake() {
    AdcontrolInstance& slot = Slot();
    // Comparing with this lets the holder pass if it wakes again. A newcomer loses its whole
    // object, not just this component, and returns before reading any settings.
    if (slot.live && slot.live.get() != this) {
        engine::Destroy(gameObject());
        return;
    }
    slot.live = this;
    // The asset is read only when all three identifiers are empty. A single one set on the scene
    // object keeps the scene's values, blanks included; otherwise the asset replaces the whole
    // structure, not only the identifiers.
    if (gameInfo.AdmobBanner.empty() && gameInfo.AdmobInterstitial.empty() && gameInfo.AdmobReward.empty())
        gameInfo = GameInfo::Load();
}

void Adcontrol::Start() {
    // On iOS this pauses the app while a full-screen advert covers it.
    engine::ads::MobileAds::SetiOSAppPauseOnBackground(true);
    engine::ads::MobileAds::Initialize([] {});
}

void Adcontrol::OnDestroy() {
    if (bannerView) bannerView->Destroy();
}

engine::ads::AdRequest Adcontrol::SampleRequest() {
    return engine::ads::AdRequest{}.AddKeyword("unity-admob-sample");
}

void Adcontrol::LoadAd() {
    // The view is made on demand and then reused: a second call loads a new advert into the same
    // banner, and after DestroyAd the next call builds a new one.
    if (!bannerView) CreateBannerView();
    engine::ads::AdRequest request = SampleRequest();
    engine::Debug::Log("Loading banner ad.");
    bannerView->LoadAd(request);
}

void Adcontrol::CreateBannerView() {
    engine::Debug::Log("Creating banner view");
    // Removes the old view first, so that two banners are not up at once. It does nothing on the
    // first call.
    DestroyAd();
    bannerView = std::make_unique<engine::ads::BannerView>(gameInfo.AdmobBanner, engine::ads::kStandardBanner,
                                                           engine::ads::AdPosition::Bottom);
}

void Adcontrol::DestroyAd() {
    if (!bannerView) return;
    engine::Debug::Log("Destroying banner ad.");
    // Destroy releases the SDK's side while the object still exists; reset then frees the object.
    bannerView->Destroy();
    bannerView.reset();
}

void Adcontrol::LoadInterstitialAd() {
    // The old advert goes before the new one is requested, so until the callback succeeds ShowAd
    // finds nothing to show.
    if (_interstitialAd) {
        _interstitialAd->Destroy();
        _interstitialAd.reset();
    }
    engine::Debug::Log("Loading interstitial ad.");
    engine::Ref<Adcontrol> self(this);
    engine::ads::InterstitialAd::Load(
        gameInfo.AdmobInterstitial, engine::ads::AdRequest{},
        [self](std::shared_ptr<engine::ads::InterstitialAd> ad, const engine::ads::AdError* error) {
            if (error) {
                engine::Debug::LogError("Interstitial ad failed to load an ad with error : " +
                                        error->GetMessage());
                return;
            }
            // Reached only without an error, so this covers the odd case of neither advert nor
            // error.
            if (!ad) {
                engine::Debug::LogError(
                    "Unexpected error: Interstitial load event fired with null ad and null error.");
                return;
            }
            engine::Debug::Log("Interstitial ad loaded with response : " + ad->GetResponseInfo().ToString());
            Adcontrol* me = self.get();
            // With the controller gone, the advert is not stored and goes when its last shared
            // pointer does.
            if (!me) return;
            me->_interstitialAd = ad;
            me->RegisterReloadHandler(*ad);
        });
}

void Adcontrol::ShowAd() {
    if (_interstitialAd && _interstitialAd->CanShowAd()) {
        engine::Debug::Log("Showing interstitial ad.");
        _interstitialAd->Show();
        return;
    }
    engine::Debug::LogError("Interstitial ad is not ready yet.");
    // Only starts a load. Nothing is shown when it completes; that takes another ShowAd.
    LoadInterstitialAd();
}

void Adcontrol::RegisterReloadHandler(engine::ads::InterstitialAd& ad) {
    // Both handlers only log. A new interstitial is requested by LoadInterstitialAd, called
    // directly or from ShowAd when none is ready.
    ad.OnAdFullScreenContentClosed = [] {
        engine::Debug::Log("Interstitial Ad full screen content closed.");
    };
    ad.OnAdFullScreenContentFailed = [](const engine::ads::AdError& error) {
        engine::Debug::LogError("Interstitial ad failed to open full screen content with error : " +
                                error.GetMessage());
    };
}

void Adcontrol::LoadRewardedAd() {
    if (rewardedAd) {
        rewardedAd->Destroy();
        rewardedAd.reset();
    }
    engine::Debug::Log("Loading the rewarded ad.");
    engine::Ref<Adcontrol> self(this);
    engine::ads::RewardedAd::Load(
        gameInfo.AdmobReward, SampleRequest(),
        [self](std::shared_ptr<engine::ads::RewardedAd> ad, const engine::ads::AdError* error) {
            // One branch serves both failures, so error may be null here and the message then says
            // "null".
            if (!ad || error) {
                engine::Debug::LogError("Rewarded ad failed to load an ad with error : " +
                                        (error ? error->GetMessage() : std::string("null")));
                return;
            }
            engine::Debug::Log("Rewarded ad loaded with response : " + ad->GetResponseInfo().ToString());
            if (Adcontrol* me = self.get()) me->rewardedAd = ad;
        });
}

void Adcontrol::ShowRewardedAd() {
    // As shipped, the controller only reports readiness: the game's rewarded videos (and
    // their rewards) go through the SDK manager.
    if (rewardedAd && rewardedAd->CanShowAd())
        engine::Debug::Log("Showing rewarded ad.");
    else
        engine::Debug::LogError("Rewarded ad is not ready yet.");
}

void Adcontrol::RegisterEventHandlers(engine::ads::RewardedAd& ad) {
    ad.OnAdPaid = [](const engine::ads::AdValue& value) {
        engine::Debug::Log("Rewarded ad paid " + std::to_string(value.value) + " " + value.currencyCode +
                           ".");
    };
    ad.OnAdImpressionRecorded = [] { engine::Debug::Log("Rewarded ad recorded an impression."); };
    ad.OnAdClicked = [] { engine::Debug::Log("Rewarded ad was clicked."); };
    ad.OnAdFullScreenContentOpened = [] { engine::Debug::Log("Rewarded ad full screen content opened."); };
    engine::Ref<Adcontrol> self(this);
    ad.OnAdFullScreenContentClosed = [self] {
        // The manager is looked up by tag at closing time, since the scene may have changed since
        // the handlers were attached. Only storing the pointer needs the controller: RewardSize is
        // called even if that has gone, and is skipped when no manager is found.
        if (engine::GameObject* obj = engine::GameObject::FindWithTag("PowerUpManager")) {
            PowerUpManager* manager = obj->GetComponent<PowerUpManager>();
            if (Adcontrol* me = self.get()) me->powerUpManager = manager;
            if (manager) manager->RewardSize();
        }
        engine::Debug::Log("Rewarded ad full screen content closed.");
    };
    ad.OnAdFullScreenContentFailed = [](const engine::ads::AdError& error) {
        engine::Debug::LogError("Rewarded ad failed to open full screen content with error : " +
                                error.GetMessage());
    };
}
