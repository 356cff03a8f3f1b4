#pragma once
// The root of a UI: everything below it is laid out on its rectangle and drawn and hit
// in its sorting order. A root canvas in a screen-space mode fills the screen: its
// rectangle is the screen size divided by its scale factor, and one canvas unit is
// scaleFactor screen pixels. A canvas below another one groups its part of the UI;
// with overrideSorting it sorts on its own order.

#include "engine/core/Behaviour.h"
#include "engine/core/EnumNames.h"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
VESKO_ENUM(RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace)

class Canvas : public Behaviour {
    VESKO_TYPE(Canvas, Behaviour)
public:
    static void Reflect(TypeBuilder<Canvas>& t);

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    bool overrideSorting = false;
    int sortingOrder = 0;
    float planeDistance = 100;
    float referencePixelsPerUnit = 100;
    bool pixelPerfect = false;
    // The camera component (or its object) a screen-space camera canvas is shown
    // through. Without a camera such a canvas behaves as an overlay.
    Ref<Object> worldCamera;
    Component* GetWorldCamera() const;
    void SetWorldCamera(Component* camera) { worldCamera = camera; }

    // Screen pixels per canvas unit; set by the canvas scaler on a root canvas.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float value);

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The enclosing canvas, null for a root.
    Canvas* parentCanvas() const;
    // The order this canvas's part of the UI sorts by: its own for a root or an
    // overriding canvas, else its parent's.
    int effectiveSortingOrder() const;
    bool isScreenSpace() const { return renderMode != RenderMode::WorldSpace; }
    RectTransform* rectTransform() const;

    // Applies screen size and scalers to every canvas now (otherwise done each frame).
    static void ForceUpdateCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class UISystem;
    // Fits a root screen-space canvas to the screen; `force` re-applies unchanged values.
    void FitToScreen(int screenWidth, int screenHeight, bool force);

    float scaleFactor_ = 1;
    int fittedWidth_ = -1, fittedHeight_ = -1;
    float fittedScale_ = -1;
    RenderMode fittedMode_ = RenderMode::WorldSpace;
};

}  // namespace engine
