/*
 * Keeps the lists of enabled cameras, brains and virtual cameras, and updates them once a frame
 * from a hook in the render phase. Virtual cameras move first, so each brain then sees their new
 * states when it is given the one of highest priority. The lists hold plain pointers, so a
 * component must unregister before it is destroyed.
 */
#include "engine/camera/CameraSystem.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

CameraSystem::CameraSystem() : runtime_(Runtime::Current()) {
    hook_ = runtime_.AddPhaseHook(FramePhase::Render, [this] { UpdateCameras(); });
}

CameraSystem::~CameraSystem() {
    // The hook captures this object, so it must not outlive it.
    runtime_.RemovePhaseHook(hook_);
}

CameraSystem& CameraSystem::Current() {
    return Runtime::Current().Singleton<CameraSystem>();
}

namespace {
// Logs what a camera update throws, as the world does for lifecycle callbacks.
template <class F>
void Guarded(Component* c, const char* what, F&& fn) {
    // The update may destroy the component: name it only while it lives.
    const std::string& type = c->GetType().name;
    Ref<Component> alive(c);
    GuardWith(std::forward<F>(fn), [&](const std::string& error) {
        LogGuardedException(
            type + "." + what + " on '" + (alive ? alive->name() : std::string("(destroyed)")) + "'", error);
    });
}

// Registering twice keeps one entry, so nothing is updated twice in a frame.
template <class T>
void AddOnce(std::vector<T*>& v, T* p) {
    if (std::find(v.begin(), v.end(), p) == v.end()) v.push_back(p);
}
}  // namespace

void CameraSystem::Register(Camera* c) {
    AddOnce(cameras_, c);
}
void CameraSystem::Unregister(Camera* c) {
    std::erase(cameras_, c);
}
void CameraSystem::Register(CameraBrain* b) {
    AddOnce(brains_, b);
}
void CameraSystem::Unregister(CameraBrain* b) {
    std::erase(brains_, b);
}

void CameraSystem::Register(VirtualCamera* v) {
    AddOnce(virtualCameras_, v);
    // Runs even when the camera was already listed, making it the most recently activated.
    Activate(v);
}

void CameraSystem::Unregister(VirtualCamera* v) {
    std::erase(virtualCameras_, v);
}

void CameraSystem::Activate(VirtualCamera* v) {
    // The counter only rises, so of two cameras with equal Priority and orders 3 and 7, the one
    // with 7 wins.
    v->activationOrder_ = ++activations_;
}

VirtualCamera* CameraSystem::HighestPriority() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : virtualCameras_)
        if (!best || v->Priority > best->Priority ||
            (v->Priority == best->Priority && v->activationOrder_ > best->activationOrder_))
            best = v;
    return best;
}

// During a blend just the incoming camera counts as live, though the outgoing one may still shape
// the picture.
bool CameraSystem::IsLive(const VirtualCamera* v) const {
    for (CameraBrain* b : brains_)
        if (b->ActiveVirtualCamera() == v) return true;
    return false;
}

void CameraSystem::UpdateCameras() {
    const TimeState& time = runtime_.time();
    // A second call in the same frame does nothing; otherwise blends would advance twice.
    if (lastFrame_ == time.frameCount) return;
    lastFrame_ = time.frameCount;
    // Virtual cameras are shared by all brains, so the first registered brain chooses their time
    // step; each brain's own blend uses its own setting.
    bool unscaled = !brains_.empty() && brains_.front()->ignoreTimeScale;
    float dt = unscaled ? time.unscaledDeltaTime : time.deltaTime;
    // Copies: an update may enable or disable cameras.
    auto vcams = virtualCameras_;
    for (VirtualCamera* v : vcams)
        if (std::find(virtualCameras_.begin(), virtualCameras_.end(), v) != virtualCameras_.end())
            Guarded(v, "UpdateCameraState", [v, dt] { v->UpdateCameraState(dt); });
    auto brains = brains_;
    for (CameraBrain* b : brains) {
        // An earlier update may have unregistered this brain, and the copied pointer could then be
        // dangling.
        if (std::find(brains_.begin(), brains_.end(), b) == brains_.end()) continue;
        float bdt = b->ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime;
        // Chosen anew for each brain, since listeners called by the previous one may have enabled
        // or disabled virtual cameras.
        VirtualCamera* best = HighestPriority();
        Guarded(b, "UpdateBrain", [b, best, bdt] { b->UpdateBrain(best, bdt); });
    }
}

}  // namespace engine
