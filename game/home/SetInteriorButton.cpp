/*
 * Keeps a toggle's look, its stored value and the matching setting in step. Enabling reads the
 * stored value into buttonIsOn and hooks up the click; a click flips buttonIsOn, redraws, then
 * stores the result. The click registration lives only as long as the component is enabled.
 */
#include "game/home/SetInteriorButton.h"

#include "engine/core/PlayerPrefs.h"
#include "engine/core/Reflect.h"
#include "framework/utility/UtilityDebug.h"
#include "game/sound/SoundManager.h"

VESKO_REGISTER(SetInteriorButton);

void SetInteriorButton::Reflect(engine::TypeBuilder<SetInteriorButton>& t) {
    t.Field("settingButtonType", &SetInteriorButton::settingButtonType)
        .Field("settingButtonName", &SetInteriorButton::settingButtonName)
        .Field("settingButton_on", &SetInteriorButton::settingButton_on)
        .Field("settingButton_off", &SetInteriorButton::settingButton_off)
        .Field("buttonIsOn", &SetInteriorButton::buttonIsOn)
        .Field("button", &SetInteriorButton::button)
        .Method("ButtonStateSwitchOnclick", &SetInteriorButton::ButtonStateSwitchOnclick)
        .Method("InitButtonsState", &SetInteriorButton::InitButtonsState);
}

void SetInteriorButton::Awake() {
    // Only a missing key is written, so a choice saved earlier survives; the default 0 means on.
    if (!settingButtonName.empty() && !engine::PlayerPrefs::HasKey(settingButtonName))
        engine::PlayerPrefs::SetInt(settingButtonName, 0);
}

void SetInteriorButton::OnEnable() {
    // Read again on every enable, so a value changed while the button was hidden shows correctly.
    InitButtonsState();
    engine::Button* b = button.get();
    // The held id guards against a second registration, which would flip the switch twice per
    // click and leave it unchanged.
    if (b && !listener_) listener_ = b->onClick.AddListener([this] { ButtonStateSwitchOnclick(); });
}

void SetInteriorButton::OnDisable() {
    if (engine::Button* b = button.get(); b && listener_) b->onClick.RemoveListener(*listener_);
    // Emptied so that the next OnEnable registers again.
    listener_.reset();
}

void SetInteriorButton::ButtonStateSwitchOnclick() {
    if (Mardel::SoundManager* sound = Mardel::SoundManager::Instance()) sound->PlayButtonSound(sound->button);
    // Flipped first, because the look, the stored number and SettingState all read the new value.
    buttonIsOn = !buttonIsOn;
    ShowLook();
    // The button's own key and the setting it switches are stored together, so that the
    // next start never shows the button one way and plays the other.
    engine::PlayerPrefs::WriteTogether([this] {
        // Stored inverted: switching off writes 1, and InitButtonsState then finds 1 == 0 false
        // and shows the off look.
        engine::PlayerPrefs::SetInt(settingButtonName, buttonIsOn ? 0 : 1);
        SettingState();
    });
}

void SetInteriorButton::InitButtonsState() {
    buttonIsOn = engine::PlayerPrefs::GetInt(settingButtonName, 0) == 0;
    ShowLook();
}

void SetInteriorButton::ShowLook() {
    if (engine::GameObject* on = settingButton_on.get()) on->SetActive(buttonIsOn);
    if (engine::GameObject* off = settingButton_off.get()) off->SetActive(!buttonIsOn);
}

void SetInteriorButton::SettingState() {
    Mardel::SoundManager* sound = Mardel::SoundManager::Instance();
    switch (settingButtonType) {
        case SettingButtonType::Vibrator:
            // Vibration has no toggle call here; its switch is just this preference, in the same
            // inverted form.
            engine::PlayerPrefs::SetInt(Mardel::SoundManager::VIBRATOR_KEY, buttonIsOn ? 0 : 1);
            VeskoFramework::Utility::Debug::LogError(buttonIsOn ? "震动开启" : "震动关闭");
            break;
        case SettingButtonType::Music:
            if (sound) sound->ToggleMusic();
            break;
        case SettingButtonType::Sound:
            if (sound) sound->ToggleSound();
            break;
    }
}
