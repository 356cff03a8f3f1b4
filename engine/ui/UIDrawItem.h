#pragma once
// One graphic of the UI in draw order, with what the hierarchy above it says: the
// canvas it sorts with, the final colour, and the clipping of the masks above it.

#include "engine/core/MathTypes.h"

namespace engine {

class Graphic;
class Canvas;

struct UIDrawItem {
    Graphic* graphic = nullptr;  // valid until the hierarchy changes
    Canvas* canvas = nullptr;    // the canvas whose sorting order it is drawn in
    int sortingOrder = 0;
    Color color;  // graphic colour * tint * canvas-group alpha
    float groupAlpha = 1;
    bool visible = true;         // false for a mask's own graphic that is not shown
    bool blocksRaycasts = true;  // no canvas group above lets the pointer through
    bool interactable = true;    // no canvas group above disables controls
    bool raycastable = false;    // a graphic raycaster sits on a canvas above
    bool clipped = false;
    Rect clipRect;      // screen-space intersection of the masks above, when clipped
    int maskChain = 0;  // the masks above, for precise hit tests (UISystem::MaskChain)
};

}  // namespace engine
