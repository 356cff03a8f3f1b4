#pragma once
// The privacy consent dialog of the start-up chain and of the menu: two reading dialogs
// (the privacy text and the user terms) opened on top of it, and the player's answer as
// its result — OK, with the consent stored, or Cancel.

#include <any>

#include "engine/core/Ref.h"
#include "framework/dialog/Dialog.h"

namespace engine {
class Button;
}

namespace VeskoSDK {

class PrivacyPanel : public VeskoFramework::Dialog {
    VESKO_TYPE(PrivacyPanel, VeskoFramework::Dialog)
public:
    static void Reflect(engine::TypeBuilder<PrivacyPanel>& t);

    void Awake() override;

    void OnPrivacyBtnClick();
    void OnTermsBtnClick();
    void OnCancelBtnClick();
    void OnOKBtnClick();

    // The reading dialogs' template paths: landscape or portrait by the reference
    // resolution, unless a setting of SDKConfig names one.
    static std::string PrivacyDetailPath();
    static std::string TermsDetailPath();
    // Stores the player's consent (vk_isPrivacy = 1).
    static void StoreConsent();

    engine::Ref<engine::Button> _privacyBtn, _termsBtn, _cancelBtn, _okBtn;
};

}  // namespace VeskoSDK
