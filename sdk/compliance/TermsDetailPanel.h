#pragma once
// The user-terms reader: three page pictures downloaded from the SDK data server, one on
// each of the scroll content's children "0", "1" and "2", stacked in page order whatever
// order they arrive in. A page that fails leaves its child as it was.

#include <any>
#include <array>
#include <string>

#include "engine/core/Ref.h"
#include "framework/dialog/Dialog.h"

namespace engine {
class Button;
class ScrollRect;
}  // namespace engine

namespace VeskoSDK {

class TermsDetailPanel : public VeskoFramework::Dialog {
    VESKO_TYPE(TermsDetailPanel, VeskoFramework::Dialog)
public:
    static void Reflect(engine::TypeBuilder<TermsDetailPanel>& t);

    // Page n (1, 2, 3) of the user terms under FrameworkConfig::DataUrl.
    static std::string PageUrl(int n);

    void Awake() override;
    void Init(const std::any& param) override;

    void SetData();
    void OnOKBtnClick();

    engine::Ref<engine::Button> _okBtn;
    engine::Ref<engine::ScrollRect> _scrollRect;

    // The content height so far: the sum of the heights of the pages that arrived.
    float contentHeight() const { return h_; }

private:
    void Place(int index, float width, float height);

    float h_ = 0;
    std::array<float, 3> pageHeights_{};  // 0: not arrived
};

}  // namespace VeskoSDK
