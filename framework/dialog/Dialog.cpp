/*
 * Takes one dialog panel from set-up to removal. DialogManager calls Init, InitMask and
 * InitCallback in that order; after that a click on the close button or on a click-to-close mask
 * leads to Close, which plays the hide effects, and then to DestaroyPanel. That last step hands
 * Result to the close callback and lets the manager's queue go on. _destroyed keeps the ending
 * from running twice and tells OnDestroy whether the dialog was closed first.
 */
#include "framework/dialog/Dialog.h"

#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "framework/dialog/DialogManager.h"
#include "framework/dialog/DialogShowHideBaseAnim.h"
#include "framework/dialog/UIMask.h"
#include "framework/dialog/UIResult.h"

namespace VeskoFramework {

VESKO_REGISTER(Dialog);

void Dialog::Reflect(engine::TypeBuilder<Dialog>& t) {
    t.Field("CloseButton", &Dialog::CloseButton)
        .Field("touchEnable", &Dialog::touchEnable)
        .Method("OnCloseBtnClick", &Dialog::OnCloseBtnClick);
}

void Dialog::Init(const std::any& /*param*/) {
    Result = UIResult::None;
    _showHideEffects.clear();
    for (DialogShowHideBaseAnim* effect : gameObject()->GetComponents<DialogShowHideBaseAnim>())
        _showHideEffects.emplace_back(effect);
    // Only the first effect reports the end, so ShowAnimEnd runs once even with several effects.
    // The callback holds a Ref because the dialog may be gone by the time the animation ends.
    if (!_showHideEffects.empty()) {
        engine::Ref<Dialog> self(this);
        _showHideEffects.front()->SetShowAnimEndCallback([self] {
            if (Dialog* d = self.get()) d->ShowAnimEnd();
        });
    }
    if (engine::Button* button = CloseButton.get()) {
        // Init can run again on the same dialog: dropping the old listener first keeps one click
        // from calling OnCloseBtnClick twice.
        if (_closeListener) button->onClick.RemoveListener(_closeListener);
        engine::Ref<Dialog> self(this);
        _closeListener = button->onClick.AddListener([self] {
            if (Dialog* d = self.get()) d->OnCloseBtnClick();
        });
    }
}

void Dialog::Close(bool anim) {
    DialogShowHideBaseAnim* longest = nullptr;
    if (anim) {
        // The strict comparison keeps the first of equals: with durationOut 0.3, 0.5 and 0.5 the
        // second effect is picked. Only that one carries the callback that destroys the panel, so
        // the shorter animations have time to finish.
        for (auto& ref : _showHideEffects)
            if (DialogShowHideBaseAnim* e = ref.get();
                e && (!longest || e->durationOut > longest->durationOut))
                longest = e;
    }
    if (!longest) {
        DestaroyPanel();
        return;
    }
    engine::Ref<Dialog> self(this);
    for (auto& ref : _showHideEffects) {
        DialogShowHideBaseAnim* e = ref.get();
        if (!e) continue;
        if (e == longest)
            e->CloseWithAnim([self] {
                if (Dialog* d = self.get()) d->DestaroyPanel();
            });
        else
            e->CloseWithAnim(nullptr);
    }
}

void Dialog::InitMask(engine::GameObject* maskObj, bool clickDisappear) {
    mask = maskObj;
    if (!maskObj || !clickDisappear) return;
    UIMask* m = maskObj->GetComponent<UIMask>();
    if (!m) m = maskObj->AddComponent<UIMask>();
    if (!m) return;
    engine::Ref<Dialog> self(this);
    m->onClick = [self](engine::PointerEventData& e) {
        if (Dialog* d = self.get()) d->OnClickMask(e);
    };
}

void Dialog::SetMaskColor(engine::Color color) {
    if (engine::GameObject* m = mask.get())
        if (auto* image = m->GetComponent<engine::Image>()) image->color = color;
}

void Dialog::FadeInMask(float time) {
    if (engine::GameObject* m = mask.get()) {
        UIMask* um = m->GetComponent<UIMask>();
        if (!um) um = m->AddComponent<UIMask>();
        if (um) um->FadeIn(time);
    }
}

void Dialog::InitCallback(DialogCallback callback) {
    _closedCallback = std::move(callback);
}

void Dialog::OnCloseBtnClick() {
    Close(true);
}

// touchEnable is read at the click, so a panel can switch it while it is open.
void Dialog::OnClickMask(engine::PointerEventData& /*eventData*/) {
    if (touchEnable) Close(true);
}

void Dialog::DestaroyPanel() {
    if (_destroyed) return;
    // Set before the callback runs, so closing again from inside it does nothing, and OnDestroy
    // then skips Forget.
    _destroyed = true;
    engine::Destroy(gameObject());
    DialogManager& manager = DialogManager::Instance();
    manager.ReleaseMask(mask.get());
    // The queue must move on even when a caller's callback fails.
    if (DialogCallback cb = std::move(_closedCallback))
        engine::Guard("Dialog.DestaroyPanel close callback", [&] { cb(Result); });
    // Cleared after the callback: while a queued dialog is closing, an Open made in its callback
    // only queues the request, and the TryOpen below takes the head of the queue.
    manager._openData.reset();
    manager.TryOpen();
}

void Dialog::OnDestroy() {
    // Past this check the dialog is going away without DestaroyPanel, so the manager only drops
    // its entry and mask; the close callback is not called.
    if (_destroyed) return;
    if (auto* manager = engine::Runtime::Current().FindSingleton<DialogManager>()) manager->Forget(this);
}

}  // namespace VeskoFramework
