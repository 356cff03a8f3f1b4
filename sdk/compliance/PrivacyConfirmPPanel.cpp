#include "sdk/compliance/PrivacyConfirmPPanel.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "framework/dialog/UIResult.h"
#include "sdk/VK.h"
#include "sdk/VKSDKBase.h"
#include "sdk/compliance/PrivacyPanel.h"

namespace VeskoSDK {

VESKO_REGISTER(PrivacyConfirmPPanel);

void PrivacyConfirmPPanel::Reflect(engine::TypeBuilder<PrivacyConfirmPPanel>& t) {
    t.Method("OnCancelBtnClick", &PrivacyConfirmPPanel::OnCancelBtnClick)
        .Method("OnOKBtnClick", &PrivacyConfirmPPanel::OnOKBtnClick);
}

void PrivacyConfirmPPanel::Awake() {
    _cancelBtn = GetCompoentWithPath<engine::Button>("CancelBtn");
    _okBtn = GetCompoentWithPath<engine::Button>("OKBtn");
    engine::Ref<PrivacyConfirmPPanel> self(this);
    if (engine::Button* b = _cancelBtn.get())
        b->onClick.AddListener([self] {
            if (auto* p = self.get()) p->OnCancelBtnClick();
        });
    if (engine::Button* b = _okBtn.get())
        b->onClick.AddListener([self] {
            if (auto* p = self.get()) p->OnOKBtnClick();
        });
}

void PrivacyConfirmPPanel::OnCancelBtnClick() {
    Result = VeskoFramework::UIResult::Cancel;
    Close(true);
    if (VKSDKBase* sdk = VK::SDK()) sdk->QuitGame();
}

void PrivacyConfirmPPanel::OnOKBtnClick() {
    PrivacyPanel::StoreConsent();
    Result = VeskoFramework::UIResult::OK;
    Close(true);
}

}  // namespace VeskoSDK
