#pragma once
// The second chance after the consent was refused: OK stores the consent, Cancel asks
// the platform to quit the game.

#include "engine/core/Ref.h"
#include "framework/dialog/Dialog.h"

namespace engine {
class Button;
}

namespace VeskoSDK {

class PrivacyConfirmPPanel : public VeskoFramework::Dialog {
    VESKO_TYPE(PrivacyConfirmPPanel, VeskoFramework::Dialog)
public:
    static void Reflect(engine::TypeBuilder<PrivacyConfirmPPanel>& t);

    void Awake() override;
    void OnCancelBtnClick();
    void OnOKBtnClick();

    engine::Ref<engine::Button> _cancelBtn, _okBtn;
};

}  // namespace VeskoSDK
