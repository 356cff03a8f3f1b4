#pragma once
// A confirmation alert: a dialog with a message, an optional title, and one OK button or
// OK and Cancel buttons, whose clicks set the result and close it.

#include <string>

#include "engine/core/Ref.h"
#include "framework/dialog/Dialog.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace VeskoFramework {

class AlertOK : public Dialog {
    VESKO_TYPE(AlertOK, Dialog)
public:
    static void Reflect(engine::TypeBuilder<AlertOK>& t);

    // Found in the template: "TitleBg", "TitleBg/TitleText", "MessageText", "OkBtn",
    // "OkBtn1", "CancelBtn".
    engine::Ref<engine::Image> titleBG;
    engine::Ref<engine::Text> titleText;
    engine::Ref<engine::Text> messageText;
    engine::Ref<engine::Button> okBtn;
    engine::Ref<engine::Button> okBtn1;
    engine::Ref<engine::Button> cancelBtn;

    // Finds the parts and wires the buttons.
    void Awake() override;

    // OK form: okBtn shown, okBtn1 and cancelBtn hidden.
    virtual void ShowAlertOK(const std::string& _message);
    // OK-and-Cancel form: okBtn hidden, okBtn1 and cancelBtn shown.
    virtual void ShowAlertAndCancel(const std::string& _message);
    virtual void IsShowTitle(bool _isShow);
    virtual void SetTitleText(const std::string& _titleStr);
    // The label (the text on the button's first child) of okBtn1, then of okBtn.
    virtual void SetOKBtnTitle(const std::string& _titleStr);
    virtual void SetCancelBtnTitle(const std::string& _titleStr);

    void OnOkBtnClick();
    void OnOkBtn1Click();
    void OnCancelBtnClick();
};

}  // namespace VeskoFramework
