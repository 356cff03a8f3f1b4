/*
 * Handles a confirmation alert whose template holds both button layouts. Awake finds the parts,
 * connects the buttons and fills in localised captions; one of the two show methods then picks the
 * visible buttons and sets the message. A button stores its Result and closes the dialog, and the
 * callback that AlertManager passed to DialogManager acts on the outcome.
 */
#include "framework/alert/AlertOK.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/dialog/UIResult.h"
#include "framework/language/LanguageManager.h"

namespace VeskoFramework {

VESKO_REGISTER(AlertOK);

namespace {
void SetShown(engine::Component* c, bool shown) {
    if (c) c->gameObject()->SetActive(shown);
}

// A button's label: the text on its first child.
void SetLabel(engine::Button* button, const std::string& text) {
    // A missing button, or one without children, is skipped, since GetChild(0) needs a child to
    // return.
    if (!button || button->transform()->childCount() == 0) return;
    if (auto* label = button->transform()->GetChild(0)->gameObject()->GetComponent<engine::Text>())
        label->SetText(text);
}
}  // namespace

void AlertOK::Reflect(engine::TypeBuilder<AlertOK>& t) {
    t.Method("OnOkBtnClick", &AlertOK::OnOkBtnClick)
        .Method("OnOkBtn1Click", &AlertOK::OnOkBtn1Click)
        .Method("OnCancelBtnClick", &AlertOK::OnCancelBtnClick);
}

void AlertOK::Awake() {
    titleBG = GetCompoentWithPath<engine::Image>("TitleBg");
    titleText = GetCompoentWithPath<engine::Text>("TitleBg/TitleText");
    messageText = GetCompoentWithPath<engine::Text>("MessageText");
    okBtn = GetCompoentWithPath<engine::Button>("OkBtn");
    okBtn1 = GetCompoentWithPath<engine::Button>("OkBtn1");
    cancelBtn = GetCompoentWithPath<engine::Button>("CancelBtn");
    // The listeners hold a Ref and test it on the click, so a button that outlives this alert
    // calls nothing.
    engine::Ref<AlertOK> self(this);
    auto wire = [&](engine::Button* b, void (AlertOK::*fn)()) {
        if (b)
            b->onClick.AddListener([self, fn] {
                if (AlertOK* a = self.get()) (a->*fn)();
            });
    };
    wire(okBtn.get(), &AlertOK::OnOkBtnClick);
    wire(okBtn1.get(), &AlertOK::OnOkBtn1Click);
    wire(cancelBtn.get(), &AlertOK::OnCancelBtnClick);
    // The template's own title and captions in the player's language, when the language
    // files have them; callers may set their own afterwards.
    LanguageManager& lang = LanguageManager::Instance();
    auto localise = [&](const char* key, auto&& set) {
        // Without an entry for the key the template's own caption stays.
        if (lang.HasText(key)) set(lang.GetText(key));
    };
    localise("sdk_alert_title", [&](const std::string& t) { SetTitleText(t); });
    localise("sdk_ok", [&](const std::string& t) { SetOKBtnTitle(t); });
    localise("sdk_cancel", [&](const std::string& t) { SetCancelBtnTitle(t); });
}

void AlertOK::ShowAlertOK(const std::string& _message) {
    // OkBtn serves the one-button layout and OkBtn1 goes with CancelBtn in the other. All three
    // are set each time, so the state saved in the template or left by an earlier call does not
    // matter.
    SetShown(okBtn.get(), true);
    SetShown(okBtn1.get(), false);
    SetShown(cancelBtn.get(), false);
    if (engine::Text* t = messageText.get()) t->SetText(_message);
}

void AlertOK::ShowAlertAndCancel(const std::string& _message) {
    SetShown(okBtn.get(), false);
    SetShown(okBtn1.get(), true);
    SetShown(cancelBtn.get(), true);
    if (engine::Text* t = messageText.get()) t->SetText(_message);
}

void AlertOK::IsShowTitle(bool _isShow) {
    SetShown(titleBG.get(), _isShow);
}

void AlertOK::SetTitleText(const std::string& _titleStr) {
    if (engine::Text* t = titleText.get()) t->SetText(_titleStr);
}

void AlertOK::SetOKBtnTitle(const std::string& _titleStr) {
    // Both OK buttons get the caption, because Awake calls this before either layout has been
    // chosen.
    SetLabel(okBtn1.get(), _titleStr);
    SetLabel(okBtn.get(), _titleStr);
}

void AlertOK::SetCancelBtnTitle(const std::string& _titleStr) {
    SetLabel(cancelBtn.get(), _titleStr);
}

void AlertOK::OnOkBtnClick() {
    // Set before Close, so that the outcome is in place when the dialog closes and the callback
    // compares it with OK.
    Result = UIResult::OK;
    Close(true);
}

void AlertOK::OnOkBtn1Click() {
    Result = UIResult::OK;
    Close(true);
}

void AlertOK::OnCancelBtnClick() {
    // Differs from OK, so the callback of AlertOkAndCancel takes its cancel branch.
    Result = UIResult::Cancel;
    Close(true);
}

}  // namespace VeskoFramework
