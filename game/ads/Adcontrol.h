#pragma once
// The direct advert controller: a scene component on the mobile advertising SDK that
// shows a bottom banner and an interstitial and loads a rewarded video, with the unit
// identifiers of the game's settings asset. One per process: a second one destroys its own
// object. Its operations are for controls on the scene; the game's own adverts go through
// the SDK manager. Every line it logs goes to the engine's plain log.

#include <memory>

#include "engine/ads/MobileAds.h"
#include "engine/core/Behaviour.h"
#include "game/ads/GameInfo.h"

class PowerUpManager;

class Adcontrol : public engine::Behaviour {
    VESKO_TYPE(Adcontrol, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<Adcontrol>& t);

    // The one live controller, or null.
    static Adcontrol* instance();

    // Set on the scene object; left empty, the settings asset "GameInfo" is read.
    GameInfo gameInfo;
    std::unique_ptr<engine::ads::BannerView> bannerView;
    std::shared_ptr<engine::ads::InterstitialAd> _interstitialAd;
    std::shared_ptr<engine::ads::RewardedAd> rewardedAd;
    PowerUpManager* powerUpManager = nullptr;  // found when a rewarded video closes

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void LoadAd();
    void CreateBannerView();
    void DestroyAd();
    void LoadInterstitialAd();
    void ShowAd();
    void RegisterReloadHandler(engine::ads::InterstitialAd& ad);
    void LoadRewardedAd();
    void ShowRewardedAd();
    void RegisterEventHandlers(engine::ads::RewardedAd& ad);

private:
    // The fixed sample keyword of the advertising SDK's requests.
    static engine::ads::AdRequest SampleRequest();
};
