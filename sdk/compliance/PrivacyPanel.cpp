#include "sdk/compliance/PrivacyPanel.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/dialog/DialogManager.h"
#include "framework/dialog/UIResult.h"
#include "sdk/SDKConfig.h"
#include "sdk/services/storage/StoragerManager.h"

namespace VeskoSDK {

VESKO_REGISTER(PrivacyPanel);

namespace {
std::string Path(const std::string& setting, const char* landscape, const char* portrait) {
    if (!setting.empty()) return setting;
    return VeskoFramework::FrameworkConfig::IsLandscape() ? landscape : portrait;
}
}  // namespace

void PrivacyPanel::Reflect(engine::TypeBuilder<PrivacyPanel>& t) {
    t.Method("OnPrivacyBtnClick", &PrivacyPanel::OnPrivacyBtnClick)
        .Method("OnTermsBtnClick", &PrivacyPanel::OnTermsBtnClick)
        .Method("OnCancelBtnClick", &PrivacyPanel::OnCancelBtnClick)
        .Method("OnOKBtnClick", &PrivacyPanel::OnOKBtnClick);
}

void PrivacyPanel::Awake() {
    _privacyBtn = GetCompoentWithPath<engine::Button>("PrivacyBtn");
    _termsBtn = GetCompoentWithPath<engine::Button>("TermsBtn");
    _cancelBtn = GetCompoentWithPath<engine::Button>("CancelBtn");
    _okBtn = GetCompoentWithPath<engine::Button>("OKBtn");
    engine::Ref<PrivacyPanel> self(this);
    auto bind = [&](engine::Ref<engine::Button>& button, void (PrivacyPanel::*handler)()) {
        if (engine::Button* b = button.get())
            b->onClick.AddListener([self, handler] {
                if (PrivacyPanel* p = self.get()) (p->*handler)();
            });
    };
    bind(_privacyBtn, &PrivacyPanel::OnPrivacyBtnClick);
    bind(_termsBtn, &PrivacyPanel::OnTermsBtnClick);
    bind(_cancelBtn, &PrivacyPanel::OnCancelBtnClick);
    bind(_okBtn, &PrivacyPanel::OnOKBtnClick);
}

std::string PrivacyPanel::PrivacyDetailPath() {
    return Path(SDKConfig::PrivacyDetailPanel(), "SDKPrefabs/Privacy/PrivacyDetailLSPanel",
                "SDKPrefabs/Privacy/PrivacyDetailPPanel");
}

std::string PrivacyPanel::TermsDetailPath() {
    return Path(SDKConfig::TermsDetailPanel(), "SDKPrefabs/Privacy/TermsDetailLSPanel",
                "SDKPrefabs/Privacy/TermsDetailPPanel");
}

void PrivacyPanel::StoreConsent() {
    StoragerManager& store = StoragerManager::Instance();
    store.SetInt(store.vk_isPrivacy, 1);
}

void PrivacyPanel::OnPrivacyBtnClick() {
    VeskoFramework::DialogManager::Instance().Create(PrivacyDetailPath(), nullptr);
}

void PrivacyPanel::OnTermsBtnClick() {
    VeskoFramework::DialogManager::Instance().Create(TermsDetailPath(), nullptr);
}

void PrivacyPanel::OnCancelBtnClick() {
    Result = VeskoFramework::UIResult::Cancel;
    Close(true);
}

void PrivacyPanel::OnOKBtnClick() {
    StoreConsent();
    Result = VeskoFramework::UIResult::OK;
    Close(true);
}

}  // namespace VeskoSDK
