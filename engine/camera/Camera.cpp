/*
 * Converts points between world, viewport and screen space, and keeps enabled cameras registered
 * with the camera system. World and viewport conversions go through camera-local space, where z is
 * the distance in front; screen conversions only map through the pixel rect. The world-to-screen
 * pair and the rays are chained from these steps, so a change to one step affects them all. Sizes
 * are read from the screen on every call, and nothing is cached.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Runtime.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

namespace engine {

VESKO_REGISTER(Camera);

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.Field("orthographic", &Camera::orthographic)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("depth", &Camera::depth)
        .Field("rect", &Camera::rect);
}

Camera* Camera::main() {
    for (GameObject* go : GameObject::FindGameObjectsWithTag("MainCamera"))
        for (Camera* c : go->GetComponents<Camera>())
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    if (CameraSystem* s = Runtime::Current().FindSingleton<CameraSystem>()) out = s->cameras();
    // Sorts a copy, leaving the system's list as it is; cameras of equal depth keep their order
    // from that list.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::OnEnable() {
    CameraSystem::Current().Register(this);
}

void Camera::OnDisable() {
    if (CameraSystem* s = Runtime::Current().FindSingleton<CameraSystem>()) s->Unregister(this);
}

Rect Camera::pixelRect() const {
    float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // A rect half the width of a 1920×1080 screen gives 960 / 1080, about 0.89. A rect of no
    // height gives 1 instead of dividing by zero.
    return r.height > 0 ? r.width / r.height : 1.f;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Transform* t = transform();
    // Undoes position and rotation only, so the object's scale does not affect the projection.
    Vector3 p = Quaternion::Inverse(t->rotation().normalized()) * (world - t->position());
    if (orthographic) {
        float halfH = orthographicSize, halfW = orthographicSize * aspect();
        // With size 5 and aspect 2, halfW is 10, so a point 5 units to the right lands at 0.5 + 5
        // / 20 = 0.75.
        return {0.5f + p.x / (2 * halfW), 0.5f + p.y / (2 * halfH), p.z};
    }
    float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    if (std::fabs(p.z) < 1e-7f) return {0.5f, 0.5f, p.z};  // on the camera's own plane: no projection
    // Behind the camera p.z is negative and so are both half sizes, which mirrors x and y about
    // the centre; callers tell such points by the negative z returned.
    float halfH = p.z * tanHalf, halfW = halfH * aspect();
    return {0.5f + p.x / (2 * halfW), 0.5f + p.y / (2 * halfH), p.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    // In perspective the view grows with v.z, so at v.z = 0 every viewport point maps to the
    // camera's position.
    float halfH = orthographic ? orthographicSize : v.z * std::tan(fieldOfView * 0.5f * kDeg2Rad);
    float halfW = halfH * aspect();
    Vector3 local{(v.x - 0.5f) * 2 * halfW, (v.y - 0.5f) * 2 * halfH, v.z};
    const Transform* t = transform();
    return t->position() + t->rotation().normalized() * local;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    Rect r = pixelRect();
    // A rect of no width or height yields 0 on that axis.
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(Vector3 v) const {
    Vector3 onNear = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    // Orthographic rays all run parallel to the view; perspective ones lead away from the camera's
    // position, so their direction differs per point.
    if (orthographic) return Ray(onNear, transform()->forward());
    return Ray(onNear, onNear - transform()->position());
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

}  // namespace engine
