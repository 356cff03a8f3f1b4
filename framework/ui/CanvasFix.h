#pragma once
// Fits the canvas on its object to the framework's reference resolution: the canvas
// scaler scales with the screen and matches the height on squat screens (a long side
// under 1.7 times the short one, such as a 4:3 tablet) and the width on long phones.
// The dialog and alert canvases carry one.

#include "engine/core/Behaviour.h"
#include "engine/core/EnumNames.h"

namespace engine {
class CanvasScaler;
}

namespace VeskoFramework {

class CanvasFix : public engine::Behaviour {
    VESKO_TYPE(CanvasFix, engine::Behaviour)
public:
    // When the fit is applied: once when created, every time the component is enabled,
    // or once on its first frame.
    enum class FixLifeCycle : int32_t { WhenCreated = 0, WhenEnabled = 1, FirstFrame = 2 };
    VESKO_NESTED_ENUM(FixLifeCycle, WhenCreated, WhenEnabled, FirstFrame)

    static void Reflect(engine::TypeBuilder<CanvasFix>& t);

    FixLifeCycle _fixLifeCycle = FixLifeCycle::WhenCreated;

    // Applies the fit now; a canvas without a scaler gets one.
    void Fix();
    // The match value for a screen: 1 (height) when its long side is under 1.7 times
    // its short one, else 0 (width).
    static float MatchFor(int screenWidth, int screenHeight);

    engine::CanvasScaler* canvasScaler() const;

    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    engine::Ref<engine::CanvasScaler> _canvasScaler;
};

}  // namespace VeskoFramework
