/*
 * Builds a Bullet capsule along one of three local axes: the setters report real changes through
 * GeometryChanged, and CreateShape turns radius, full height and scale into the radius and
 * cylinder length Bullet expects.
 */
#include "engine/physics/CapsuleCollider.h"
#include "engine/core/Reflect.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace engine {

VESKO_REGISTER(CapsuleCollider);

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}

void CapsuleCollider::SetRadius(float value) {
    if (radius_ == value) return;
    radius_ = value;
    GeometryChanged();
}

void CapsuleCollider::SetHeight(float value) {
    if (height_ == value) return;
    height_ = value;
    GeometryChanged();
}

void CapsuleCollider::SetDirection(int value) {
    // CreateShape indexes a three-element array with this value, so a bad one is refused before
    // anything changes.
    if (value < 0 || value > 2)
        throw std::invalid_argument("CapsuleCollider.direction is 0 (X), 1 (Y) or 2 (Z), not " +
                                    std::to_string(value));
    if (direction_ == value) return;
    direction_ = value;
    GeometryChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(Vector3 scale) const {
    const float s[3] = {scale.x, scale.y, scale.z};
    float along = s[direction_];
    // A capsule has a single radius, so the larger of the two cross scales wins; % 3 wraps round
    // to the other two axes.
    float across = std::max(s[(direction_ + 1) % 3], s[(direction_ + 2) % 3]);
    float r = std::fabs(radius_) * across;
    // Radius 0.5 and height 2 along Y at scale (1, 3, 2) give r = 1 and a cylinder of 6 - 2 = 4.
    // The clamp keeps the length from going negative when the caps alone exceed the height.
    float cylinder = std::max(0.f, std::fabs(height_) * along - 2 * r);
    switch (direction_) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, cylinder);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(r, cylinder);
    }
}

}  // namespace engine
