#pragma once
// The privacy policy reader: the policy's text downloaded from the SDK data server (or
// from SDKConfig::CustomPrivacy) into a scrolling label. A failed download leaves the
// template's text; closing the dialog stops a download that is still under way.

#include <any>
#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "framework/dialog/Dialog.h"

namespace engine {
class Button;
class ScrollRect;
class Text;
}  // namespace engine

namespace VeskoSDK {

class PrivacyDetailPPanel : public VeskoFramework::Dialog {
    VESKO_TYPE(PrivacyDetailPPanel, VeskoFramework::Dialog)
public:
    static void Reflect(engine::TypeBuilder<PrivacyDetailPPanel>& t);

    // The policy text's address: SDKConfig::CustomPrivacy when set, else the company's
    // text under FrameworkConfig::DataUrl.
    static std::string PrivacyUrl();

    void Awake() override;
    void Init(const std::any& param) override;
    void OnDestroy() override;

    // Downloads `url` into the label, then sizes the scroll content to the text.
    void SetData(const std::string& url);
    void LoadCustom(const std::string& url) { SetData(url); }
    void OnOKBtnClick();

    engine::Ref<engine::Button> _okBtn;
    engine::Ref<engine::ScrollRect> _scrollRect;
    engine::Ref<engine::Text> _contentText;
    // The download, then the delayed sizing.
    engine::Coroutine _coroutine;

private:
    void StopRunning();
};

}  // namespace VeskoSDK
