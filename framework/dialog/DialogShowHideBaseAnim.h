#pragma once
// Base of a dialog's show and hide animations. Each time the component is enabled
// (instantiation included) it plays its show animation; the owning dialog hears of the
// end through the callback it sets. The base animates nothing and never calls back.

#include <functional>

#include "engine/core/Behaviour.h"

namespace VeskoFramework {

class DialogShowHideBaseAnim : public engine::Behaviour {
    VESKO_TYPE(DialogShowHideBaseAnim, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<DialogShowHideBaseAnim>& t);

    // Seconds.
    float durationIn = 0.4f;
    float durationOut = 0.3f;

    // Plays the show animation and calls `ac` at its end.
    virtual void ShowWithAnim(std::function<void()> ac);
    // Plays the hide animation and calls `ac` (when set) at its end.
    virtual void CloseWithAnim(std::function<void()> ac);

    // Calls the show-end callback once and forgets it.
    void ShowAnimEnd();
    void SetShowAnimEndCallback(std::function<void()> cb) { _showAnimEnd = std::move(cb); }

    void OnEnable() override;

protected:
    std::function<void()> _showAnimEnd;
};

}  // namespace VeskoFramework
