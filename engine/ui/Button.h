#pragma once
// A control that runs its onClick calls (from scene data) and listeners (from code)
// when clicked while usable.

#include "engine/core/ActionEvent.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
    VESKO_TYPE(Button, Selectable)
public:
    static void Reflect(TypeBuilder<Button>& t);

    ActionEvent<> onClick;

    // What a click does: onClick, when the button is active and interactable.
    void Press();
    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine
