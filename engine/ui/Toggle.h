#pragma once
// A control that flips on and off when clicked, showing its check graphic while on.

#include "engine/core/ActionEvent.h"
#include "engine/core/EnumNames.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
    VESKO_TYPE(Toggle, Selectable)
public:
    enum class ToggleTransition { None, Fade };
    VESKO_NESTED_ENUM(ToggleTransition, None, Fade)

    static void Reflect(TypeBuilder<Toggle>& t);

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    Ref<Graphic> graphic;
    ActionEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Calls onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;

private:
    void PlayEffect(bool instant);
    bool isOn_ = true;
};

}  // namespace engine
