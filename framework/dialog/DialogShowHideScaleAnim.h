#pragma once
// A dialog that grows from nothing to its full size when shown (overshooting slightly)
// and shrinks back to nothing when hidden. The full size is its DialogFix scale.

#include "engine/core/Behaviour.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tweener.h"
#include "framework/dialog/DialogShowHideBaseAnim.h"

namespace VeskoFramework {

class DialogShowHideScaleAnim : public DialogShowHideBaseAnim {
    VESKO_TYPE(DialogShowHideScaleAnim, DialogShowHideBaseAnim)
public:
    static void Reflect(engine::TypeBuilder<DialogShowHideScaleAnim>& t);

    void ShowWithAnim(std::function<void()> ac) override;
    void CloseWithAnim(std::function<void()> ac) override;

    // The full size the dialog was last shown at.
    float oldScale() const { return _oldScale; }

    void OnDestroy() override;

protected:
    engine::Ease _showEase = engine::Ease::OutBack;
    engine::Ease _hideEase = engine::Ease::InBack;
    engine::Tweener _twn;
    float _oldScale = 1;
};

}  // namespace VeskoFramework
