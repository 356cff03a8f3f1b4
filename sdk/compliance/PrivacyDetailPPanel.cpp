#include "sdk/compliance/PrivacyDetailPPanel.h"

#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/http/HttpManager.h"
#include "framework/routines/CoroutineManager.h"
#include "framework/utility/UtilityUGUI.h"
#include "sdk/SDKConfig.h"

namespace VeskoSDK {

VESKO_REGISTER(PrivacyDetailPPanel);

void PrivacyDetailPPanel::Reflect(engine::TypeBuilder<PrivacyDetailPPanel>& t) {
    t.Method("OnOKBtnClick", &PrivacyDetailPPanel::OnOKBtnClick);
}

std::string PrivacyDetailPPanel::PrivacyUrl() {
    if (!SDKConfig::CustomPrivacy().empty()) return SDKConfig::CustomPrivacy();
    return VeskoFramework::FrameworkConfig::DataUrl() + "comm/company/" + SDKConfig::CompanyName() +
           "/app/src/main/assets/privacypolicy.txt";
}

void PrivacyDetailPPanel::Awake() {
    _okBtn = GetCompoentWithPath<engine::Button>("OKBtn");
    _scrollRect = GetCompoentWithPath<engine::ScrollRect>("ScrollView");
    if (engine::ScrollRect* view = _scrollRect.get())
        if (engine::RectTransform* content = view->content.get())
            _contentText = GetCompoentWithParent<engine::Text>(content, "ContentText");
    engine::Ref<PrivacyDetailPPanel> self(this);
    if (engine::Button* b = _okBtn.get())
        b->onClick.AddListener([self] {
            if (auto* p = self.get()) p->OnOKBtnClick();
        });
}

void PrivacyDetailPPanel::Init(const std::any& param) {
    Dialog::Init(param);
    SetData(PrivacyUrl());
}

void PrivacyDetailPPanel::StopRunning() {
    if (_coroutine) VeskoFramework::CoroutineManager::Instance().Stop(_coroutine);
    _coroutine = {};
}

void PrivacyDetailPPanel::SetData(const std::string& url) {
    StopRunning();
    engine::Ref<PrivacyDetailPPanel> self(this);
    _coroutine = VeskoFramework::HttpManager::Instance().Get(
        url, VeskoFramework::HttpManager::TextCallback([self](const std::string& answer) {
            PrivacyDetailPPanel* panel = self.get();
            if (!panel) return;
            engine::Text* label = panel->_contentText.get();
            if (!label) return;
            label->SetText(answer);
            // The label measures its lines once it has been laid out with the new text.
            panel->_coroutine = VeskoFramework::CoroutineManager::Instance().Delay(0.1f, [self] {
                PrivacyDetailPPanel* p = self.get();
                if (!p) return;
                engine::Text* text = p->_contentText.get();
                engine::ScrollRect* view = p->_scrollRect.get();
                if (!text || !view || !view->content) return;
                VeskoFramework::Utility::UGUI::SetHeight(view->content->gameObject(),
                                                         text->preferredHeight() + 20);
            });
        }),
        nullptr, std::nullopt, 1, 0);
}

void PrivacyDetailPPanel::OnOKBtnClick() {
    Close(true);
}

void PrivacyDetailPPanel::OnDestroy() {
    StopRunning();
    Dialog::OnDestroy();
}

}  // namespace VeskoSDK
