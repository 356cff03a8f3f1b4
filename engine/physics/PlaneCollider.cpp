#include "engine/physics/PlaneCollider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

namespace engine {

VESKO_REGISTER(PlaneCollider);

Vector3 PlaneCollider::normal() const {
    return transform()->rotation() * Vector3::up();
}

Vector3 PlaneCollider::point() const {
    const Transform* t = transform();
    return t->position() + t->rotation() * Vector3::Scale(t->lossyScale(), center());
}

std::unique_ptr<btCollisionShape> PlaneCollider::CreateShape(Vector3) const {
    // In the collider's frame, whose origin the world puts on the (scaled) centre.
    return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
}

}  // namespace engine
