/*
 * Gives Bullet a sphere for this collider; code and reflection both change the radius through one
 * setter, which reports a geometry change only when the value really differs.
 */
#include "engine/physics/SphereCollider.h"
#include "engine/core/Reflect.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace engine {

VESKO_REGISTER(SphereCollider);

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
}

void SphereCollider::SetRadius(float value) {
    if (radius_ == value) return;
    radius_ = value;
    GeometryChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::CreateShape(Vector3 scale) const {
    return std::make_unique<btSphereShape>(std::fabs(radius_) * std::max({scale.x, scale.y, scale.z}));
}

}  // namespace engine
