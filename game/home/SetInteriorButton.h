#pragma once
// A settings toggle bound to one stored switch ("Sound", "Music" or "Vibrator", 0 on and
// 1 off): shows its on or off look, flips and stores the switch when clicked, and tells
// the sound service.

#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/EnumNames.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

enum class SettingButtonType { Sound = 0, Music = 1, Vibrator = 2 };
VESKO_ENUM(SettingButtonType, Sound, Music, Vibrator)

class SetInteriorButton : public engine::Behaviour {
    VESKO_TYPE(SetInteriorButton, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<SetInteriorButton>& t);

    SettingButtonType settingButtonType = SettingButtonType::Sound;
    std::string settingButtonName;
    engine::Ref<engine::GameObject> settingButton_on;
    engine::Ref<engine::GameObject> settingButton_off;
    bool buttonIsOn = true;
    engine::Ref<engine::Button> button;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void ButtonStateSwitchOnclick();
    void InitButtonsState();

private:
    void ShowLook();
    void SettingState();

    std::optional<int> listener_;  // the click registration while enabled
};
