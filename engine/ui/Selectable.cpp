/*
 * Turns pointer and selection events into one of five states and shows that state on the target
 * graphic. The event handlers set or clear a flag, and a press also asks for selection; then
 * EvaluateAndTransition derives the state from the flags and hands it to DoStateTransition if it
 * differs from the one last shown. Enabling forces a fresh, instant display, while disabling
 * clears the flags and takes the tint or sprite override off again.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine {

VESKO_REGISTER(Selectable);

// Writing interactable goes through its setter, so the selection and the look follow; the fields
// are written directly.
void Selectable::Reflect(TypeBuilder<Selectable>& t) {
    t.Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
        .Field("transition", &Selectable::transition)
        .Field("colors", &Selectable::colors)
        .Field("spriteState", &Selectable::spriteState)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Method("Select", &Selectable::Select);
}

// Switching off while selected also gives up the event system's selection, unless a selection
// change is already under way. An inactive control is not redrawn here, because OnEnable shows the
// state afresh.
void Selectable::SetInteractable(bool value) {
    if (interactable_ == value) return;
    interactable_ = value;
    if (!value && hasSelection_)
        if (EventSystem* es = EventSystem::current();
            es && es->currentSelectedGameObject() == gameObject() && !es->alreadySelecting())
            es->SetSelectedGameObject(nullptr);
    if (isActiveAndEnabled()) EvaluateAndTransition(false);
}

bool Selectable::IsInteractable() const {
    return interactable_ && CanvasGroup::AllowsInteraction(transform());
}

// The order of the tests is the priority. A control that is held, selected and hovered reads as
// Pressed; after release it reads as Selected, even with the pointer still inside, until
// OnDeselect clears that flag.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

// Null when the target is unset or is another kind of graphic; sprite swapping then does nothing.
Image* Selectable::image() const {
    return dynamic_cast<Image*>(targetGraphic.get());
}

void Selectable::Select() {
    EventSystem* es = EventSystem::current();
    // A request made during another selection change is dropped, not queued.
    if (!es || es->alreadySelecting()) return;
    es->SetSelectedGameObject(gameObject());
}

// A press on an unusable control is still recorded, but the state stays Disabled because that test
// comes first.
void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (IsInteractable()) Select();
    pointerDown_ = true;
    EvaluateAndTransition(false);
}
// The press ends here and not in OnPointerExit, so a control stays Pressed while the pointer is
// dragged off it with the button held.
void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    pointerDown_ = false;
    EvaluateAndTransition(false);
}
void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    EvaluateAndTransition(false);
}
void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    EvaluateAndTransition(false);
}
void Selectable::OnSelect(PointerEventData&) {
    hasSelection_ = true;
    EvaluateAndTransition(false);
}
void Selectable::OnDeselect(PointerEventData&) {
    hasSelection_ = false;
    EvaluateAndTransition(false);
}

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

// OnDisable cleared the selection flag, so it is read back from the event system. Resetting
// applied_ makes the transition run even when the state equals the remembered one.
void Selectable::OnEnable() {
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == gameObject())
        hasSelection_ = true;
    applied_ = false;
    EvaluateAndTransition(true);
}

void Selectable::OnDisable() {
    pointerDown_ = pointerInside_ = hasSelection_ = false;
    if (transition == Transition::ColorTint && targetGraphic) targetGraphic->SetTint(Color::white());
    if (transition == Transition::SpriteSwap)
        if (Image* img = image()) img->overrideSprite = nullptr;
    applied_ = false;
}

// Canvas groups above may change at any time; the state is checked every frame.
void Selectable::Update() {
    EvaluateAndTransition(false);
}

// With applied_ false nothing has been shown yet, so the first call passes even for Normal, the
// initial appliedState_. The state is recorded before the transition runs, so a nested call for
// the same state returns at once.
void Selectable::EvaluateAndTransition(bool instant) {
    SelectionState s = currentSelectionState();
    if (applied_ && s == appliedState_) return;
    applied_ = true;
    appliedState_ = s;
    DoStateTransition(s, instant);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
    switch (transition) {
        case Transition::ColorTint: {
            Graphic* g = targetGraphic.get();
            if (!g) return;
            Color c;
            switch (state) {
                case SelectionState::Normal:
                    c = colors.normalColor;
                    break;
                case SelectionState::Highlighted:
                    c = colors.highlightedColor;
                    break;
                case SelectionState::Pressed:
                    c = colors.pressedColor;
                    break;
                case SelectionState::Selected:
                    c = colors.selectedColor;
                    break;
                case SelectionState::Disabled:
                    c = colors.disabledColor;
                    break;
            }
            // The multiplier scales alpha along with the colour: with 2, a channel of 0.4 is sent
            // as 0.8.
            float m = colors.colorMultiplier;
            g->CrossFadeColor({c.r * m, c.g * m, c.b * m, c.a * m}, instant ? 0.f : colors.fadeDuration, true,
                              true);
            return;
        }
        case Transition::SpriteSwap: {
            Image* img = image();
            if (!img) return;
            // A state without a sprite of its own stores null, which looks the same as Normal.
            switch (state) {
                case SelectionState::Normal:
                    img->overrideSprite = nullptr;
                    break;
                case SelectionState::Highlighted:
                    img->overrideSprite = spriteState.highlightedSprite;
                    break;
                case SelectionState::Pressed:
                    img->overrideSprite = spriteState.pressedSprite;
                    break;
                case SelectionState::Selected:
                    img->overrideSprite = spriteState.selectedSprite;
                    break;
                case SelectionState::Disabled:
                    img->overrideSprite = spriteState.disabledSprite;
                    break;
            }
            return;
        }
        case Transition::None:
        case Transition::Animation:
            return;
    }
}

}  // namespace engine
