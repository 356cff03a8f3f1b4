#pragma once
// The mask behind a dialog: a full-screen image that takes every touch aimed at what
// lies below it. A click on it is handed to the dialog that owns it, when it asked.

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/ui/IPointerClickHandler.h"

namespace VeskoFramework {

class UIMask : public engine::Behaviour, public engine::IPointerClickHandler {
    VESKO_TYPE(UIMask, engine::Behaviour)
public:
    // Set by the owning dialog for a click-to-close mask.
    std::function<void(engine::PointerEventData&)> onClick;

    // The transparency group's alpha to 0 at once (the group added when missing); `time`
    // is not used.
    void FadeIn(float time);
    // Only adds the transparency group when there is none.
    void FadeOut(float time);

    void OnPointerClick(engine::PointerEventData& eventData) override;
};

}  // namespace VeskoFramework
