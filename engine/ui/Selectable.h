#pragma once
// Base of the controls the pointer works (buttons, toggles, sliders, input fields):
// whether it can be used, its state (normal, highlighted, pressed, selected, disabled)
// and the transition that shows the state on its target graphic. A control is usable
// when it is interactable and no canvas group above it says otherwise.

#include "engine/core/Behaviour.h"
#include "engine/core/EnumNames.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/IDeselectHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerEnterHandler.h"
#include "engine/ui/IPointerExitHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/ISelectHandler.h"
#include "engine/ui/SpriteState.h"

namespace engine {

class Graphic;
class Image;

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
    VESKO_TYPE(Selectable, Behaviour)
public:
    enum class Transition { None, ColorTint, SpriteSwap, Animation };
    VESKO_NESTED_ENUM(Transition, None, ColorTint, SpriteSwap, Animation)
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
    VESKO_NESTED_ENUM(SelectionState, Normal, Highlighted, Pressed, Selected, Disabled)

    static void Reflect(TypeBuilder<Selectable>& t);

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    // The graphic the transition changes; the graphic on the same object when unset.
    Ref<Graphic> targetGraphic;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool value);
    // Interactable, and allowed by the canvas groups above.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    Image* image() const;
    // Makes this the event system's selected object.
    void Select();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(PointerEventData& eventData) override;
    void OnDeselect(PointerEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    bool isPointerDown() const { return pointerDown_; }
    bool isPointerInside() const { return pointerInside_; }
    bool hasSelection() const { return hasSelection_; }
    // Shows the state; instant skips the fade.
    virtual void DoStateTransition(SelectionState state, bool instant);
    void EvaluateAndTransition(bool instant);

private:
    bool interactable_ = true;
    bool pointerDown_ = false;
    bool pointerInside_ = false;
    bool hasSelection_ = false;
    bool applied_ = false;
    SelectionState appliedState_ = SelectionState::Normal;
};

}  // namespace engine
