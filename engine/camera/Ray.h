#pragma once
// A half-line in world space: where a screen point looks into the scene, or what a
// physics cast follows.

#include "engine/core/MathTypes.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length

    Ray() = default;
    Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
