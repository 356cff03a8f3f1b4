#include "sdk/compliance/TermsDetailPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "framework/assets/ImageLoder.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/http/HttpManager.h"
#include "framework/utility/UtilityUGUI.h"
#include "sdk/SDKConfig.h"

namespace VeskoSDK {

VESKO_REGISTER(TermsDetailPanel);

void TermsDetailPanel::Reflect(engine::TypeBuilder<TermsDetailPanel>& t) {
    t.Method("OnOKBtnClick", &TermsDetailPanel::OnOKBtnClick);
}

std::string TermsDetailPanel::PageUrl(int n) {
    return VeskoFramework::FrameworkConfig::DataUrl() + "comm/company/" + SDKConfig::CompanyName() +
           "/app/src/main/assets/agreement_" + std::to_string(n) + ".jpg";
}

void TermsDetailPanel::Awake() {
    _okBtn = GetCompoentWithPath<engine::Button>("OKBtn");
    _scrollRect = GetCompoentWithPath<engine::ScrollRect>("ScrollView");
    engine::Ref<TermsDetailPanel> self(this);
    if (engine::Button* b = _okBtn.get())
        b->onClick.AddListener([self] {
            if (auto* p = self.get()) p->OnOKBtnClick();
        });
}

void TermsDetailPanel::Init(const std::any& param) {
    Dialog::Init(param);
    SetData();
}

void TermsDetailPanel::SetData() {
    h_ = 0;
    pageHeights_ = {};
    engine::Ref<TermsDetailPanel> self(this);
    for (int i = 0; i < 3; ++i) {
        VeskoFramework::HttpManager::Instance().GetImageLoder().GetTexture(
            PageUrl(i + 1),
            VeskoFramework::ImageLoder::Callback([self, i](VeskoFramework::ImageLoder::Texture texture) {
                TermsDetailPanel* panel = self.get();
                if (!panel || !texture) return;
                engine::ScrollRect* view = panel->_scrollRect.get();
                if (!view || !view->content) return;
                engine::Transform* child = view->content->Find(std::to_string(i));
                engine::Image* image = child ? child->gameObject()->GetComponent<engine::Image>() : nullptr;
                if (!image) return;
                image->sprite = engine::Sprite::Create(texture);
                const float w = static_cast<float>(texture->width());
                const float h = static_cast<float>(texture->height());
                VeskoFramework::Utility::UGUI::SetSize(child->gameObject(), {w, h});
                panel->h_ += h;
                VeskoFramework::Utility::UGUI::SetHeight(view->content->gameObject(), panel->h_);
                panel->Place(i, w, h);
            }),
            false, false);
    }
}

void TermsDetailPanel::Place(int index, float, float height) {
    pageHeights_[static_cast<size_t>(index)] = height;
    engine::ScrollRect* view = _scrollRect.get();
    if (!view || !view->content) return;
    // Page order, not arrival order: each page sits below the ones before it that have come.
    float top = 0;
    for (int i = 0; i < 3; ++i) {
        if (pageHeights_[static_cast<size_t>(i)] <= 0) continue;
        if (engine::Transform* child = view->content->Find(std::to_string(i)))
            if (auto* rect = child->gameObject()->GetComponent<engine::RectTransform>())
                rect->SetAnchoredPosition({rect->anchoredPosition().x, -top});
        top += pageHeights_[static_cast<size_t>(i)];
    }
}

void TermsDetailPanel::OnOKBtnClick() {
    Close(true);
}

}  // namespace VeskoSDK
