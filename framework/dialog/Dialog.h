#pragma once
// A dialog: the component on a panel template that the dialog manager instantiates. It
// gives the panel an initialisation hook, an optional close button, the mask behind it,
// show and hide animations, and a result that reaches the close callback once the panel
// is gone. Panels derive from it and override Init to read their parameter.

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "framework/ui/BaseComponent.h"

namespace engine {
class Button;
class GameObject;
struct PointerEventData;
}  // namespace engine

namespace VeskoFramework {

class DialogShowHideBaseAnim;

// A close callback: receives the dialog's Result.
using DialogCallback = std::function<void(const std::any&)>;

class Dialog : public BaseComponent {
    VESKO_TYPE(Dialog, BaseComponent)
public:
    static void Reflect(engine::TypeBuilder<Dialog>& t);

    // Set in the template; its click closes the dialog with its animation.
    engine::Ref<engine::Button> CloseButton;
    // What the close callback receives; Init sets it to UIResult::None. Panels set it
    // (usually to a UIResult) before they close.
    std::any Result;
    // The template path the manager created it from; empty otherwise.
    std::string DialogPath;
    // False: a click on a click-to-close mask leaves the dialog open.
    bool touchEnable = true;
    // The mask instance behind this dialog, if any.
    engine::Ref<engine::GameObject> mask;

    // Base initialisation: the result, the show/hide effects of this object, the close
    // button's listener. Overrides call it first.
    virtual void Init(const std::any& param);
    // Once, when the show animation has ended.
    virtual void ShowAnimEnd() {}
    // Closes the dialog: at once, or after the longest hide animation when `anim` is
    // true and the object has show/hide effects.
    virtual void Close(bool anim);

    // Attaches the mask; with `clickDisappear` a click on it calls OnClickMask.
    void InitMask(engine::GameObject* maskObj, bool clickDisappear);
    // The colour of the mask's image, when there is a mask.
    void SetMaskColor(engine::Color color);
    // The mask's transparency group to alpha 0 (added when missing); `time` is not used.
    void FadeInMask(float time);
    void InitCallback(DialogCallback callback);
    void OnCloseBtnClick();
    void OnClickMask(engine::PointerEventData& eventData);
    // Destroys the panel and its mask, calls the close callback with Result and lets the
    // dialog manager show its next queued request. Only the first call does anything.
    void DestaroyPanel();

    // The show/hide effects collected by Init, in component order.
    const std::vector<engine::Ref<DialogShowHideBaseAnim>>& showHideEffects() const {
        return _showHideEffects;
    }
    // DestaroyPanel has run.
    bool closed() const { return _destroyed; }

    void OnDestroy() override;

protected:
    DialogCallback _closedCallback;
    std::vector<engine::Ref<DialogShowHideBaseAnim>> _showHideEffects;

private:
    int _closeListener = 0;
    bool _destroyed = false;
};

}  // namespace VeskoFramework
