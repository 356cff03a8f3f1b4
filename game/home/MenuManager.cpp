/*
 * Drives the home overlay and the corner button that it shares with the running level. Start fills
 * the labels, subscribes to the store's coin changes and puts the button in its home state. From
 * then on isSet, written by SetAndPauseCut, tells home (true) from play (false), and the settings
 * methods read it to choose what to show and whether movement resumes. Coin changes travel from
 * the store through UpdateText to ShowBalance, and OnDestroy ends that subscription.
 */
#include "game/home/MenuManager.h"

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneManager.h"
#include "engine/core/StringFormat.h"
#include "game/meta/wheel/FortuneWheelManager.h"
#include "game/progress/GameDataManager.h"
#include "game/round/PlayerControl.h"
#include "game/sound/SoundManager.h"
#include "sdk/VKSDKManager.h"

VESKO_REGISTER(MenuManager);

namespace {
Mardel::SoundManager* Sound() {
    return Mardel::SoundManager::Instance();
}
}  // namespace

void MenuManager::Reflect(engine::TypeBuilder<MenuManager>& t) {
    t.Field("gameInfo", &MenuManager::gameInfo)
        .Field("settingsPanel", &MenuManager::settingsPanel)
        .Field("soundSlider", &MenuManager::soundSlider)
        .Field("musicSource", &MenuManager::musicSource)
        .Field("coinText", &MenuManager::coinText)
        .Field("LevelText", &MenuManager::LevelText)
        .Field("LevelNum", &MenuManager::LevelNum)
        .Field("timerScript", &MenuManager::timerScript)
        .Field("setAndPauseBtn", &MenuManager::setAndPauseBtn)
        .Field("setBtnSprite", &MenuManager::setBtnSprite)
        .Field("pauseBtnSprite", &MenuManager::pauseBtnSprite)
        .Field("setImageObj", &MenuManager::setImageObj)
        .Field("isSet", &MenuManager::isSet)
        .Field("addCoinsPanel", &MenuManager::addCoinsPanel)
        .Field("setHandine", &MenuManager::setHandine)
        .Field("pauseHandine", &MenuManager::pauseHandine)
        .Field("buttonBox", &MenuManager::buttonBox)
        .Field("privacyAgreement", &MenuManager::privacyAgreement)
        .Method("UpdateText", &MenuManager::UpdateText)
        .Method("SetAndPauseCut", &MenuManager::SetAndPauseCut)
        .Method("OnSettingsButtonClicked", &MenuManager::OnSettingsButtonClicked)
        .Method("OpenMove", &MenuManager::OpenMove)
        .Method("OnSoundVolumeChanged", &MenuManager::OnSoundVolumeChanged)
        .Method("OnMusicVolumeChanged", &MenuManager::OnMusicVolumeChanged)
        .Method("OnShopButtonClicked", &MenuManager::OnShopButtonClicked)
        .Method("GetCoinsButton", &MenuManager::GetCoinsButton)
        .Method("Agreement", &MenuManager::Agreement)
        .Method("OnRateButtonClicked", &MenuManager::OnRateButtonClicked)
        .Method("OnMoreGamesButtonClicked", &MenuManager::OnMoreGamesButtonClicked)
        .Method("OnSupportButtonClicked", &MenuManager::OnSupportButtonClicked)
        .Method("OnAboutButtonClicked", &MenuManager::OnAboutButtonClicked)
        .Method("OnPrivacyButtonClicked", &MenuManager::OnPrivacyButtonClicked)
        .Method("buttonClick", &MenuManager::buttonClick);
}

void MenuManager::Start() {
    if (engine::Slider* slider = soundSlider.get()) {
        // Registered before SetValue, so a change event raised by setting the stored volume
        // already reaches OnSoundVolumeChanged.
        slider->onValueChanged.AddListener([this](float) { OnSoundVolumeChanged(); });
        // Without a stored value the slider starts at 1.
        slider->SetValue(engine::PlayerPrefs::GetFloat("SoundVolume", 1));
    }
    if (engine::AudioSource* music = musicSource.get()) music->Play();
    GameDataManager* store = GameDataManager::instance();
    // Must come before the level and the balance are read below, since both labels show what the
    // store holds at that moment.
    if (store) store->LoadGameData();
    const int level = store ? store->currentLevel : 0;
    if (engine::Text* caption = LevelText.get()) caption->text = "第 " + engine::ToText(level) + " 关";
    if (engine::Text* number = LevelNum.get()) number->text = engine::ToText(level + 1);
    if (store) {
        // The store can outlive this menu, so the listener holds a Ref and checks it on each call
        // instead of keeping a bare pointer.
        engine::Ref<MenuManager> self(this);
        coinsListener_ = store->coinsChanged.AddListener([self](int) {
            if (MenuManager* menu = self.get()) menu->UpdateText();
        });
    }
    UpdateText();
    // A timer already assigned is kept; only an empty reference is looked up on the object named
    // "UiManager". If that fails too, the settings methods skip the timer.
    if (!timerScript.get())
        if (engine::GameObject* host = engine::GameObject::Find("UiManager"))
            timerScript = engine::Ref<Timer>(host->GetComponent<Timer>());
    // Each start begins in the home state, whatever value isSet was given beforehand.
    SetAndPauseCut(0);
    // The flag outlives the scene: a level played earlier in this process left it on, and
    // the home screen must not steer the player into the items of the level behind it.
    PlayerControl::isMove() = false;
}

std::string MenuManager::CoinText(int coins) {
    if (coins < 10000) return engine::ToText(coins);
    // "0.#": one decimal at most, rounded half away from zero, a trailing zero dropped.
    const double tenths = std::round(coins / 100.0);
    // The amount is held in tenths of a thousand, so integer division splits it: 12345 becomes
    // 123, giving 12 and 3, "12.3k". 10049 becomes 100, whose part is 0, giving "10k", while 10050
    // rounds up to 101 and gives "10.1k".
    const long whole = static_cast<long>(tenths) / 10, part = static_cast<long>(tenths) % 10;
    return std::to_string(whole) + (part ? "." + std::to_string(part) : "") + "k";
}

// A call made while the wheel is busy is dropped, not queued: the label keeps its old text until a
// later call gets through or ShowBalance is called directly.
void MenuManager::UpdateText() {
    // While the wheel turns, the store already holds its prize; the balance behind the panel
    // waits for the wheel to stop, or it would give the draw away. The wheel calls again then.
    if (const FortuneWheelManager* wheel = engine::FindObjectOfType<FortuneWheelManager>();
        wheel && wheel->busy())
        return;
    ShowBalance();
}

void MenuManager::ShowBalance() {
    GameDataManager* store = GameDataManager::instance();
    // Without a store the label reads 0.
    if (engine::Text* label = coinText.get()) label->text = CoinText(store ? store->coins : 0);
}

void MenuManager::OnDestroy() {
    // Uses the id kept by Start, so only this menu's own listener is removed.
    if (GameDataManager* store = GameDataManager::instance())
        store->coinsChanged.RemoveListener(coinsListener_);
}

void MenuManager::SetAndPauseCut(int cut) {
    // 0 means home and 1 means play; any other value leaves the button and isSet as they were.
    if (cut != 0 && cut != 1) return;
    isSet = cut == 0;
    if (engine::Image* corner = setAndPauseBtn.get()) corner->sprite = isSet ? setBtnSprite : pauseBtnSprite;
    // This object is visible only at home, so it goes away together with the change to the pause
    // sprite.
    if (engine::GameObject* home = setImageObj.get()) home->SetActive(isSet);
}

void MenuManager::OnSettingsButtonClicked() {
    buttonClick();
    auto show = [](engine::Ref<engine::GameObject>& part, bool on) {
        if (engine::GameObject* go = part.get()) go->SetActive(on);
    };
    // The same panel serves both uses: its home heading shows when isSet is true, its pause
    // heading and button box when it is false.
    show(setHandine, isSet);
    show(pauseHandine, !isSet);
    show(buttonBox, !isSet);
    if (!isSet)
        if (auto* sound = Sound()) sound->PauseSound();
    // Open at home or as the pause: nothing moves behind the panel.
    PlayerControl::isMove() = false;
    // Only the running flag is cleared; isStartGame stays as it is, and OpenMove relies on it to
    // decide whether to resume.
    if (Timer* timer = timerScript.get()) timer->isTimerRunning = false;
    VeskoSDK::VKSDKManager::Instance().ShowIntersByPause(0, nullptr, "");
    show(settingsPanel, true);
    if (auto* sound = Sound()) sound->PauseSound();
}

void MenuManager::OpenMove() {
    buttonClick();
    // Back to where the panel was opened from: the running level moves again, home does not.
    PlayerControl::isMove() = !isSet;
    VeskoSDK::VKSDKManager::Instance().ShowIntersByPause(0, nullptr, "");
    // The countdown resumes only if it had been started, so closing the settings at home before a
    // level begins does not set it going.
    if (Timer* timer = timerScript.get(); timer && timer->isStartGame) timer->isTimerRunning = true;
    if (auto* sound = Sound()) sound->ResumeSound();
}

void MenuManager::OnSoundVolumeChanged() {
    engine::Slider* slider = soundSlider.get();
    if (!slider) return;
    const float volume = slider->value();
    engine::PlayerPrefs::SetFloat("SoundVolume", volume);
    // Applied to the listener, so it scales the whole output rather than one source.
    engine::AudioListener::volume() = volume;
}

void MenuManager::OnShopButtonClicked() {
    buttonClick();
    engine::SceneManager::LoadScene("Shop");
}

// Nothing is paid on the click itself: the coins are added only inside the callback handed to
// ShowReward, with num captured by value.
void MenuManager::GetCoinsButton(int num) {
    buttonClick();
    engine::Ref<MenuManager> self(this);
    VeskoSDK::VKSDKManager::Instance().ShowReward(
        [self, num] {
            // Paid even when the overlay has gone meanwhile (into the shop, say): the
            // store tells whichever screen is up.
            if (GameDataManager* store = GameDataManager::instance()) store->AddCoins(num);
            // The panel is reached through the Ref, because the callback may run after this menu
            // is destroyed.
            if (MenuManager* menu = self.get())
                if (engine::GameObject* panel = menu->addCoinsPanel.get()) panel->SetActive(false);
        },
        nullptr);
}

void MenuManager::Agreement() {
    VeskoSDK::VKSDKManager::Instance().ShowPrivacy(nullptr);
}

void MenuManager::buttonClick() {
    if (auto* sound = Sound()) sound->PlayButtonSound(sound->button);
}
