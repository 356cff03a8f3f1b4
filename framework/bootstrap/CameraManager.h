#pragma once
// Owns the framework's orthographic UI camera, through which the dialog and alert
// canvases can render over what the scene's cameras drew.

#include "engine/core/Ref.h"

namespace engine {
class Camera;
}

namespace VeskoFramework {

class CameraManager {
public:
    // Created on first use: logs "CameraManager init" and creates the camera.
    static CameraManager& Instance();
    CameraManager();

    // The UI camera; null once its object has been destroyed.
    engine::Camera* FMCamera() const;

    // Creates the persistent object "FMCamera" with a depth-only orthographic camera that
    // sees the UI layer alone, sized to the reference resolution.
    void CreateCamera();

private:
    engine::Ref<engine::Camera> fmCamera_;
};

}  // namespace VeskoFramework
