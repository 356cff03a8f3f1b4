/*
 * Starts the show animation on each enable and passes its end to the registered callback; the
 * animations themselves are empty here, for derived effects to override.
 */
#include "framework/dialog/DialogShowHideBaseAnim.h"

#include "engine/core/Reflect.h"

namespace VeskoFramework {

VESKO_REGISTER(DialogShowHideBaseAnim);

void DialogShowHideBaseAnim::Reflect(engine::TypeBuilder<DialogShowHideBaseAnim>& t) {
    t.Field("durationIn", &DialogShowHideBaseAnim::durationIn)
        .Field("durationOut", &DialogShowHideBaseAnim::durationOut);
}

void DialogShowHideBaseAnim::ShowWithAnim(std::function<void()> /*ac*/) {}

void DialogShowHideBaseAnim::CloseWithAnim(std::function<void()> /*ac*/) {}

void DialogShowHideBaseAnim::ShowAnimEnd() {
    // Moved out and cleared before the call, so the callback can register a new one without losing
    // it.
    if (auto cb = std::move(_showAnimEnd)) {
        _showAnimEnd = nullptr;
        cb();
    }
}

void DialogShowHideBaseAnim::OnEnable() {
    engine::Ref<DialogShowHideBaseAnim> self(this);
    // _showAnimEnd is read when the animation ends, not here, so Dialog::Init can set it after the
    // component was enabled.
    ShowWithAnim([self] {
        if (DialogShowHideBaseAnim* a = self.get()) a->ShowAnimEnd();
    });
}

}  // namespace VeskoFramework
