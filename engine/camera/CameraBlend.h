#pragma once
// How the brain moves from one live virtual camera to the next.

#include "engine/core/EnumNames.h"
#include "engine/core/TypeInfo.h"

namespace engine {

enum class CameraBlendStyle {
    Cut,        // at once
    EaseInOut,  // slow start and end (smoothstep)
    EaseIn,     // slow start
    EaseOut,    // slow end
    Linear,
};
VESKO_ENUM(CameraBlendStyle, Cut, EaseInOut, EaseIn, EaseOut, Linear)

struct CameraBlend {
    VESKO_RECORD(CameraBlend)
    CameraBlendStyle style = CameraBlendStyle::EaseInOut;
    float time = 2;  // seconds; 0 is a cut

    static void Reflect(TypeBuilder<CameraBlend>& t);

    bool IsCut() const { return style == CameraBlendStyle::Cut || !(time > 0); }
    // Blend weight of the incoming camera at normalised time t (0…1).
    float Weight(float t) const {
        if (t <= 0) return 0;
        if (t >= 1) return 1;
        switch (style) {
            case CameraBlendStyle::Cut:
                return 1;
            case CameraBlendStyle::EaseInOut:
                return t * t * (3 - 2 * t);
            case CameraBlendStyle::EaseIn:
                return t * t;
            case CameraBlendStyle::EaseOut:
                return t * (2 - t);
            case CameraBlendStyle::Linear:
                return t;
        }
        return t;
    }
};

}  // namespace engine
