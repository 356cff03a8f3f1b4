#pragma once
// The age-rating notice: the localised notice text with the platform's minimum age put
// in for every "##AGE##", in a scrolling label, and a button that closes it.

#include <string>

#include "engine/core/Ref.h"
#include "framework/dialog/Dialog.h"

namespace engine {
class Button;
class ScrollRect;
class Text;
}  // namespace engine

namespace VeskoSDK {

class AgePanel : public VeskoFramework::Dialog {
    VESKO_TYPE(AgePanel, VeskoFramework::Dialog)
public:
    static void Reflect(engine::TypeBuilder<AgePanel>& t);

    // Landscape or portrait by the reference resolution, unless SDKConfig::AgePanel names one.
    static std::string Path();
    // The notice of the current language with `age` put in; the English notice when the
    // language has none, empty when neither exists.
    static std::string NoticeText(int age);

    void Awake() override;
    void Start() override;

    void SetData();
    void OnCloseBtnClick();

    engine::Ref<engine::Button> _closeBtn;
    engine::Ref<engine::ScrollRect> _scrollRect;
    engine::Ref<engine::Text> _contentText;
};

}  // namespace VeskoSDK
