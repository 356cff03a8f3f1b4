/*
 * Advances an optional spin and an optional bob once per Update, the bob relative to the position
 * that Awake stores.
 */
#include "framework/ui/RotationFloat.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace VeskoFramework {

VESKO_REGISTER(RotationFloat);

void RotationFloat::Reflect(engine::TypeBuilder<RotationFloat>& t) {
    t.Field("isRotate", &RotationFloat::isRotate)
        .Field("rotationAngle", &RotationFloat::rotationAngle)
        .Field("rotationSpeed", &RotationFloat::rotationSpeed)
        .Field("isFloat", &RotationFloat::isFloat)
        .Field("flooatRadius", &RotationFloat::flooatRadius)
        .Field("radian", &RotationFloat::radian)
        .Field("perRadian", &RotationFloat::perRadian);
}

void RotationFloat::Awake() {
    oldPos = transform()->localPosition();
}

void RotationFloat::Update() {
    // With the defaults and a 0.02 s frame, y turns by -10 * 5 * 0.02 = -1 degree.
    if (isRotate) transform()->Rotate(rotationAngle * (rotationSpeed * engine::Time::deltaTime()));
    if (isFloat) {
        radian += perRadian;
        // Offsets from oldPos rather than the current position, so the bob cannot drift; x and z
        // are rewritten too, which overrides other movement.
        transform()->SetLocalPosition({oldPos.x, oldPos.y + std::cos(radian) * flooatRadius, oldPos.z});
    }
}

}  // namespace VeskoFramework
