#pragma once
// Spins its object about its own axes and, when asked, bobs it up and down about the
// local position it had when created: pick-ups and badges that should catch the eye.

#include "engine/core/Behaviour.h"
#include "engine/core/MathTypes.h"

namespace VeskoFramework {

class RotationFloat : public engine::Behaviour {
    VESKO_TYPE(RotationFloat, engine::Behaviour)
public:
    static void Reflect(engine::TypeBuilder<RotationFloat>& t);

    bool isRotate = true;
    // Degrees per second about each local axis, before rotationSpeed.
    engine::Vector3 rotationAngle{0, -10, 0};
    float rotationSpeed = 5;
    bool isFloat = false;
    float flooatRadius = 0.2f;
    float radian = 0;
    // The bob's phase step per frame (not per second, so it follows the frame rate).
    float perRadian = 0.03f;
    engine::Vector3 oldPos;

    void Awake() override;
    void Update() override;
};

}  // namespace VeskoFramework
