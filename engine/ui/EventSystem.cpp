/*
 * Turns one pointer's input into UI handler calls, one Process pass per update of the current
 * system. A pass refreshes the canvases, raycasts under the pointer, then runs Press,
 * HandleEnterExit, Drag and Release in that order, as the input calls for. These steps hand state
 * to each other through pointer_: Press picks the pressed and draggable objects, Drag may cancel
 * the press, and Release reads what is left, then clears it. Selection is kept apart in selected_
 * and changes only through SetSelectedGameObject.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/IBeginDragHandler.h"
#include "engine/ui/IDeselectHandler.h"
#include "engine/ui/IDragHandler.h"
#include "engine/ui/IEndDragHandler.h"
#include "engine/ui/IInitializePotentialDragHandler.h"
#include "engine/ui/IPointerClickHandler.h"
#include "engine/ui/IPointerDownHandler.h"
#include "engine/ui/IPointerEnterHandler.h"
#include "engine/ui/IPointerExitHandler.h"
#include "engine/ui/IPointerUpHandler.h"
#include "engine/ui/ISelectHandler.h"
#include "engine/ui/UISystem.h"

namespace engine {

VESKO_REGISTER(EventSystem);

void EventSystem::Reflect(TypeBuilder<EventSystem>& t) {
    t.Field("firstSelectedGameObject", &EventSystem::firstSelected_)
        .Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Field("sendNavigationEvents", &EventSystem::sendNavigationEvents);
}

EventSystem* EventSystem::current() {
    UISystem* ui = UISystem::Find();
    return ui ? ui->currentEventSystem() : nullptr;
}

void EventSystem::OnEnable() {
    UISystem::Get().Register(this);
}

void EventSystem::OnDisable() {
    if (auto* ui = UISystem::Find()) ui->Unregister(this);
}

void EventSystem::Start() {
    // A selection made before Start wins over the configured one.
    if (firstSelected_ && !selected_) SetSelectedGameObject(firstSelected_.get());
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    // A handler that selects from OnSelect or OnDeselect would recurse without end.
    if (selecting_) {
        Runtime::Current().log().Error("EventSystem.SetSelectedGameObject: attempted to select '" +
                                       std::string(go ? go->name : "null") +
                                       "' while already selecting an object");
        return;
    }
    if (selected_.get() == go) return;
    selecting_ = true;
    GameObject* old = selected_.get();
    selected_ = go;
    PointerEventData data = pointer_;
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(data); });
    // OnDeselect may have destroyed the new object; the handle then no longer yields it.
    if (go && selected_.get() == go)
        ExecuteEvents::Execute<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(data); });
    // Reached even when a handler throws, because Execute guards each call; otherwise selection
    // would stay locked.
    selecting_ = false;
}

void EventSystem::RaycastAll(Vector2 sp, std::vector<RaycastResult>& results) const {
    UISystem::Get().Raycast(sp, results);
}

bool EventSystem::IsPointerOverGameObject() const {
    return pointerOverUI_;
}

void EventSystem::Update() {
    if (current() != this) return;
    Process();
}

void EventSystem::HandleEnterExit(GameObject* over) {
    GameObject* entered = pointer_.pointerEnter.get();
    if (entered == over) return;
    // Exit up to (not including) the common ancestor, then enter from there down.
    Transform* common = nullptr;
    // Moving from A/B/C to A/D makes A common: C and B get exit, then D gets enter, and A hears
    // nothing.
    if (entered && over)
        for (Transform* a = entered->transform(); a && !common; a = a->parent())
            if (over->transform()->IsChildOf(a)) common = a;
    for (Transform* t = entered ? entered->transform() : nullptr; t && t != common; t = t->parent()) {
        GameObject* g = t->gameObject();
        ExecuteEvents::Execute<IPointerExitHandler>(
            g, [&](IPointerExitHandler& h) { h.OnPointerExit(pointer_); });
        std::erase_if(pointer_.hovered, [g](const Ref<GameObject>& r) { return r.get() == g || !r; });
    }
    // Set between the two passes, so exit handlers still see the old target and enter handlers the
    // new one.
    pointer_.pointerEnter = over;
    std::vector<GameObject*> chain;
    for (Transform* t = over ? over->transform() : nullptr; t && t != common; t = t->parent())
        chain.push_back(t->gameObject());
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        GameObject* g = *it;
        ExecuteEvents::Execute<IPointerEnterHandler>(
            g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(pointer_); });
        pointer_.hovered.emplace_back(g);
    }
}

void EventSystem::Press(GameObject* over, const RaycastResult& hit) {
    pointer_.eligibleForClick = true;
    pointer_.delta = {};
    pointer_.dragging = false;
    pointer_.useDragThreshold = true;
    pointer_.pressPosition = pointer_.position;
    pointer_.pointerPressRaycast = hit;
    // Pressing somewhere that does not take selection clears it.
    GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
    // Pressing inside the already selected object keeps it selected. Over empty space the lookup
    // gives null, so an existing selection is cleared.
    if (selectable != selected_.get()) SetSelectedGameObject(nullptr);

    GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        over, [&](IPointerDownHandler& h) { h.OnPointerDown(pointer_); });
    // An object that handles clicks but not presses must still be remembered, or Release could not
    // match it.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    double now = Runtime::Current().time().unscaledTime;
    // Presses on one object at 1.0, 1.2 and 1.6 seconds count 1, 2, 1: each is measured from the
    // press before it. Unscaled time keeps this independent of the game's time scale.
    if (pressed && pressed == pointer_.lastPress.get() && now - pointer_.clickTime < 0.3)
        ++pointer_.clickCount;
    else
        pointer_.clickCount = 1;
    pointer_.clickTime = now;
    pointer_.pointerPress = pressed;
    pointer_.rawPointerPress = over;
    pointer_.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    if (GameObject* drag = pointer_.pointerDrag.get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(pointer_); });
}

void EventSystem::Release(GameObject* over) {
    if (GameObject* pressed = pointer_.pointerPress.get())
        ExecuteEvents::Execute<IPointerUpHandler>(pressed,
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    GameObject* pressed = pointer_.pointerPress.get();
    // A click needs the release to lead to the same object as the press; sliding off a button
    // before letting go sends it no click.
    if (pressed && pressed == clickHandler && pointer_.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(
            pressed, [&](IPointerClickHandler& h) { h.OnPointerClick(pointer_); });
    if (pointer_.dragging)
        if (GameObject* drag = pointer_.pointerDrag.get())
            ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(pointer_); });
    pointer_.eligibleForClick = false;
    // Kept for the click count of the next press. It is null if a drag cancelled this one, which
    // restarts the count at 1.
    pointer_.lastPress = pointer_.pointerPress;
    pointer_.pointerPress = nullptr;
    pointer_.rawPointerPress = nullptr;
    pointer_.dragging = false;
    pointer_.pointerDrag = nullptr;
}

void EventSystem::Drag() {
    GameObject* drag = pointer_.pointerDrag.get();
    if (!drag) return;
    if (!pointer_.dragging) {
        Vector2 moved = pointer_.position - pointer_.pressPosition;
        // With a threshold of 10, a move of (3, 4) has length 5 and waits, while (6, 8) has length
        // 10 and starts the drag. The distance is taken from the press position, so slow movement
        // adds up.
        if (pointer_.useDragThreshold && moved.magnitude() < static_cast<float>(pixelDragThreshold)) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag,
                                                  [&](IBeginDragHandler& h) { h.OnBeginDrag(pointer_); });
        pointer_.dragging = true;
    }
    if (pointer_.delta == Vector2{} && pointer_.dragging) return;
    // A press that turned into a drag is no longer a click.
    if (GameObject* pressed = pointer_.pointerPress.get(); pressed && pressed != drag) {
        // The press ends here, and clearing pointerPress keeps Release from sending OnPointerUp
        // again. When the drag handler is itself the pressed object this is skipped, so a release
        // over it can still click.
        ExecuteEvents::Execute<IPointerUpHandler>(pressed,
                                                  [&](IPointerUpHandler& h) { h.OnPointerUp(pointer_); });
        pointer_.eligibleForClick = false;
        pointer_.pointerPress = nullptr;
        pointer_.rawPointerPress = nullptr;
    }
    if (GameObject* d = pointer_.pointerDrag.get())
        ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(pointer_); });
}

void EventSystem::Process() {
    UISystem& ui = UISystem::Get();
    // Must precede the raycast, so that hits are tested against the current layout.
    ui.RefreshCanvases(false);
    InputState& in = Runtime::Current().input();
    bool down = in.pointerDown(), up = in.pointerUp(), held = in.pointerHeld();
    Vector2 pos = in.pointerPosition();
    bool moved = !hasLastPosition_ || pos != lastPosition_;
    // No earlier position means no movement, not a jump from the origin.
    pointer_.delta = hasLastPosition_ ? pos - lastPosition_ : Vector2{};
    pointer_.position = pos;
    lastPosition_ = pos;
    hasLastPosition_ = true;
    // An idle pointer costs no raycast; hover and pointerOverUI_ keep the result of the last one,
    // even if graphics move beneath it.
    if (!down && !up && !moved && !held) return;

    pointer_.used = false;
    ui.Raycast(pos, hits_);
    RaycastResult hit = hits_.empty() ? RaycastResult{} : hits_.front();
    GameObject* over = hit.gameObject.get();
    pointerOverUI_ = over != nullptr;
    pointer_.pointerCurrentRaycast = hit;

    if (down) Press(over, hit);
    HandleEnterExit(over);
    // Moves of a press that began in an earlier frame; a press and release within one
    // frame is a click, not a drag.
    if (!down && (held || up)) Drag();
    if (up) Release(over);
}

}  // namespace engine
