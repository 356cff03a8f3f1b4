#pragma once
// The lens a virtual camera asks the real camera to take while it is live.

#include "engine/core/TypeInfo.h"

namespace engine {

struct LensSettings {
    VESKO_RECORD(LensSettings)
    float fieldOfView = 60;
    float orthographicSize = 5;
    float nearClipPlane = 0.1f;
    float farClipPlane = 5000;

    static void Reflect(TypeBuilder<LensSettings>& t);

    static LensSettings Lerp(const LensSettings& a, const LensSettings& b, float t) {
        auto mix = [t](float x, float y) { return x + (y - x) * t; };
        return {mix(a.fieldOfView, b.fieldOfView), mix(a.orthographicSize, b.orthographicSize),
                mix(a.nearClipPlane, b.nearClipPlane), mix(a.farClipPlane, b.farClipPlane)};
    }
};

}  // namespace engine
