#pragma once
// Swaps between two virtual cameras by priority (10 live, 0 idle) from a button.

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class VirtualCameraSwitcher : public engine::Behaviour {
    VESKO_TYPE(VirtualCameraSwitcher, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<VirtualCameraSwitcher>& t);

    engine::Ref<engine::VirtualCamera> camera1;
    engine::Ref<engine::VirtualCamera> camera2;

    void Start() override;
    void OnClick();
};
