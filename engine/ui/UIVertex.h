#pragma once
// One corner of a UI triangle: a position in the element's local space and its
// texture coordinate. Graphics hand the renderer triangle lists of these.

#include "engine/core/MathTypes.h"

namespace engine {

struct UIVertex {
    Vector2 position;
    Vector2 uv;
};

}  // namespace engine
