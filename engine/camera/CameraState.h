#pragma once
// Where a (virtual) camera stands, where it looks and its lens: what the brain blends.

#include "engine/camera/LensSettings.h"
#include "engine/core/MathTypes.h"

namespace engine {

struct CameraState {
    Vector3 position;
    Quaternion rotation;
    LensSettings lens;

    static CameraState Lerp(const CameraState& a, const CameraState& b, float t) {
        return {Vector3::Lerp(a.position, b.position, t), Quaternion::Slerp(a.rotation, b.rotation, t),
                LensSettings::Lerp(a.lens, b.lens, t)};
    }
};

}  // namespace engine
