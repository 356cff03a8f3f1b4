#pragma once
// A camera: how the scene is projected (perspective or orthographic), what it clears
// to, which layers it sees, where on the screen it draws, and the conversions between
// world, viewport and screen points for the current screen size.

#include <vector>

#include "engine/camera/Ray.h"
#include "engine/core/Behaviour.h"
#include "engine/core/EnumNames.h"
#include "engine/core/MathTypes.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
VESKO_ENUM(CameraClearFlags, Skybox, SolidColor, Depth, Nothing)

class Camera : public Behaviour {
    VESKO_TYPE(Camera, Behaviour)
public:
    static void Reflect(TypeBuilder<Camera>& t);

    bool orthographic = false;
    float fieldOfView = 60;      // vertical, degrees
    float orthographicSize = 5;  // half the view's height, world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0};
    int cullingMask = -1;   // layer bits; -1 every layer
    float depth = 0;        // draw order: lower first
    Rect rect{0, 0, 1, 1};  // the viewport, as fractions of the screen

    // The first enabled camera on an active object tagged "MainCamera"; null if none.
    static Camera* main();
    // Every enabled camera on an active object, by depth (drawing order).
    static std::vector<Camera*> allCameras();

    Rect pixelRect() const;
    float aspect() const;

    // Screen points are pixels from the bottom left; z is the distance in front of
    // the camera in world units. Viewport points run 0…1 over the camera's rect.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // From the near plane through the point.
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
