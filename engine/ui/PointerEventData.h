#pragma once
// The state of the pointer that UI handlers receive: where it is and was pressed, what
// it is over, pressed and dragging, and whether the press can still become a click.

#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"
#include "engine/ui/RaycastResult.h"

namespace engine {

class GameObject;

struct PointerEventData {
    enum class InputButton { Left, Right, Middle };

    int pointerId = 0;
    InputButton button = InputButton::Left;
    Vector2 position;       // screen pixels, origin lower left
    Vector2 delta;          // since the last frame
    Vector2 pressPosition;  // where the current press began
    double clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    // A handler marks the event used to tell others it was taken care of.
    bool used = false;

    Ref<GameObject> pointerEnter;     // the object the pointer is over (its enter handler)
    Ref<GameObject> pointerPress;     // the object that took the press (its click handler)
    Ref<GameObject> rawPointerPress;  // the object hit by the press, handler or not
    Ref<GameObject> lastPress;
    Ref<GameObject> pointerDrag;  // the drag handler of the press
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    std::vector<Ref<GameObject>> hovered;

    void Use() { used = true; }
};

}  // namespace engine
