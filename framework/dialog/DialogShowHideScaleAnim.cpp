/*
 * Animates a dialog's uniform scale between zero and its full size. One tweener serves both
 * directions, so starting either animation kills the one before it.
 */
#include "framework/dialog/DialogShowHideScaleAnim.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "framework/dialog/DialogFix.h"

namespace VeskoFramework {

VESKO_REGISTER(DialogShowHideScaleAnim);

void DialogShowHideScaleAnim::Reflect(engine::TypeBuilder<DialogShowHideScaleAnim>& t) {
    t.Field("_showEase", &DialogShowHideScaleAnim::_showEase)
        .Field("_hideEase", &DialogShowHideScaleAnim::_hideEase);
}

void DialogShowHideScaleAnim::ShowWithAnim(std::function<void()> ac) {
    // The tween runs from the current scale, so the object has to be at zero before it starts.
    transform()->SetLocalScale(engine::Vector3{0, 0, 0});
    _twn.Kill();
    // DialogFix leaves the object's scale alone when this component is present, so its factor is
    // applied here: with GetScale() at 1.25 the panel grows to 1.25, without a DialogFix to 1.
    _oldScale = gameObject()->GetComponent<DialogFix>() ? DialogFix::GetScale() : 1.0f;
    _twn = engine::DOScale(transform(), _oldScale, durationIn).SetEase(_showEase);
    if (ac) _twn.OnComplete(std::move(ac));
}

void DialogShowHideScaleAnim::CloseWithAnim(std::function<void()> ac) {
    // Hiding starts from the full size even if the show animation was still under way.
    transform()->SetLocalScale(engine::Vector3{_oldScale, _oldScale, _oldScale});
    _twn.Kill();
    _twn = engine::DOScale(transform(), 0.0f, durationOut).SetEase(_hideEase);
    if (ac) _twn.OnComplete(std::move(ac));
}

void DialogShowHideScaleAnim::OnDestroy() {
    // The tween works on this object's transform and must not go on after it.
    _twn.Kill();
}

}  // namespace VeskoFramework
