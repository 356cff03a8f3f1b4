#pragma once
// One UI element under the pointer, as the event system's raycast reports it.

#include "engine/core/GameObject.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

namespace engine {

class GameObject;
class Graphic;
class Canvas;

struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Graphic> graphic;
    Canvas* canvas = nullptr;  // the canvas whose order the element sorts by
    int sortingOrder = 0;
    int depth = 0;  // draw position: higher is drawn later, on top
    Vector2 screenPosition;
    bool isValid() const { return gameObject.get() != nullptr; }
};

}  // namespace engine
