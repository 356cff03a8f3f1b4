#pragma once
// The cameras of one runtime: the enabled cameras, virtual cameras and brains, and
// the once-a-frame update that moves the virtual cameras and lets each brain pick
// and blend the live one. It runs in the render phase (after every LateUpdate, so
// follow targets have moved); a renderer that draws in an earlier render hook calls
// UpdateCameras() first, which does the work only once per frame.

#include <vector>

namespace engine {

class Camera;
class CameraBrain;
class Runtime;
class VirtualCamera;

class CameraSystem {
public:
    CameraSystem();
    ~CameraSystem();
    CameraSystem(const CameraSystem&) = delete;
    CameraSystem& operator=(const CameraSystem&) = delete;

    static CameraSystem& Current();

    void Register(Camera* c);
    void Unregister(Camera* c);
    void Register(VirtualCamera* v);  // also makes it the latest activated
    void Unregister(VirtualCamera* v);
    void Register(CameraBrain* b);
    void Unregister(CameraBrain* b);
    void Activate(VirtualCamera* v);

    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<VirtualCamera*>& virtualCameras() const { return virtualCameras_; }
    // The enabled virtual camera of highest Priority, the latest activated on a tie.
    VirtualCamera* HighestPriority() const;
    bool IsLive(const VirtualCamera* v) const;

    void UpdateCameras();

private:
    Runtime& runtime_;
    int hook_ = 0;
    long lastFrame_ = -1;
    long activations_ = 0;
    std::vector<Camera*> cameras_;
    std::vector<VirtualCamera*> virtualCameras_;
    std::vector<CameraBrain*> brains_;
};

}  // namespace engine
