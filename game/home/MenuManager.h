#pragma once
// The home overlay of the level scene and its HUD: coin and level labels, the corner
// button that opens settings at home and pauses while playing, the master volume slider
// and the coins-for-a-video offer.

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/graphics/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/round/Timer.h"

class MenuManager : public engine::Behaviour {
    VESKO_TYPE(MenuManager, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<MenuManager>& t);

    engine::Ref<engine::GameObject> gameInfo;
    engine::Ref<engine::GameObject> settingsPanel;
    engine::Ref<engine::Slider> soundSlider;
    engine::Ref<engine::AudioSource> musicSource;
    engine::Ref<engine::Text> coinText;
    engine::Ref<engine::Text> LevelText;
    engine::Ref<engine::Text> LevelNum;
    engine::Ref<Timer> timerScript;
    engine::Ref<engine::Image> setAndPauseBtn;
    std::shared_ptr<engine::Sprite> setBtnSprite;
    std::shared_ptr<engine::Sprite> pauseBtnSprite;
    engine::Ref<engine::GameObject> setImageObj;
    bool isSet = true;
    engine::Ref<engine::GameObject> addCoinsPanel;
    engine::Ref<engine::GameObject> setHandine;
    engine::Ref<engine::GameObject> pauseHandine;
    engine::Ref<engine::GameObject> buttonBox;
    engine::Ref<engine::GameObject> privacyAgreement;

    // The coin label follows every change of the store's balance from here on.
    void Start() override;
    void OnDestroy() override;

    // The balance label; it waits while the fortune wheel turns (see ShowBalance).
    void UpdateText();
    // Shows the store's balance now, whatever is turning: the wheel calls it when it stops.
    void ShowBalance();
    // The balance, shortened to thousands ("12.3k") from 10000 on.
    static std::string CoinText(int coins);
    void SetAndPauseCut(int cut);
    void OnSettingsButtonClicked();
    void OpenMove();
    void OnSoundVolumeChanged();
    void OnMusicVolumeChanged() {}
    void OnShopButtonClicked();
    void GetCoinsButton(int num);
    void Agreement();
    void OnRateButtonClicked() { buttonClick(); }
    void OnMoreGamesButtonClicked() { buttonClick(); }
    void OnSupportButtonClicked() { buttonClick(); }
    void OnAboutButtonClicked() { buttonClick(); }
    void OnPrivacyButtonClicked() { buttonClick(); }
    void buttonClick();

private:
    int coinsListener_ = 0;
};
