#pragma once
// Fades its camera's background from one colour to another over a set time from the
// camera's first frame, then holds the end colour.

#include "engine/camera/Camera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/MathTypes.h"
#include "engine/core/Ref.h"

class CameraColorChange : public engine::Behaviour {
    VESKO_TYPE(CameraColorChange, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<CameraColorChange>& t);

    engine::Color startColor = engine::Color::white();
    engine::Color endColor = engine::Color::white();
    float duration = 1;
    engine::Ref<engine::Camera> cameraComponent;
    float startTime = 0;

    void Start() override;
    void Update() override;
};
