/*
 * Creates the framework's UI camera along with the singleton and hands it out through a reference.
 */
#include "framework/bootstrap/CameraManager.h"

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "framework/bootstrap/FrameworkConfig.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework {

namespace {
// A mask has one bit per layer, so this selects layer 5 alone.
constexpr int kUILayerMask = 1 << 5;  // the layer of the dialog and alert canvases
}

CameraManager& CameraManager::Instance() {
    return engine::Runtime::Current().Singleton<CameraManager>();
}

CameraManager::CameraManager() {
    Utility::Debug::LogFM("CameraManager init");
    CreateCamera();
}

engine::Camera* CameraManager::FMCamera() const {
    return fmCamera_.get();
}

void CameraManager::CreateCamera() {
    engine::GameObject* go = engine::GameObject::Create("FMCamera");
    engine::Camera* camera = go->AddComponent<engine::Camera>();
    camera->clearFlags = engine::CameraClearFlags::Depth;
    camera->cullingMask = kUILayerMask;
    camera->orthographic = true;
    // The orthographic size is half the view height; at 100 pixels per unit, a reference height of
    // 1080 gives 10.8 * 0.5 = 5.4.
    camera->orthographicSize = FrameworkConfig::ReferenceResolution().y / 100.f * 0.5f;
    camera->farClipPlane = 300;
    go->transform()->SetPosition({0, 1, -10});
    camera->depth = static_cast<float>(FrameworkConfig::FMCameraDepth());
    // The singleton outlives a scene, so its camera must survive scene loads too.
    engine::DontDestroyOnLoad(go);
    fmCamera_ = camera;
}

}  // namespace VeskoFramework
