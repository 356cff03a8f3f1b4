/*
 * Builds a Bullet box from an edge-length size: SetSize only reports a change through
 * GeometryChanged, and the shape itself is made when CreateShape runs with the object's scale.
 */
#include "engine/physics/BoxCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/physics/BulletConvert.h"

namespace engine {

VESKO_REGISTER(BoxCollider);

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}

void BoxCollider::SetSize(Vector3 value) {
    if (size_ == value) return;
    size_ = value;
    GeometryChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(Vector3 scale) const {
    // Bullet takes half extents, and a negative edge counts by its length: (2, -1, 4) at scale 1
    // gives (1, 0.5, 2).
    Vector3 half =
        Vector3::Scale(Vector3(std::fabs(size_.x), std::fabs(size_.y), std::fabs(size_.z)), scale) * 0.5f;
    auto box = std::make_unique<btBoxShape>(bullet::ToBt(half));
    // Bullet keeps its margin inside the box; thin boxes need a thinner one.
    float thinnest = std::min({half.x, half.y, half.z});
    box->setMargin(std::min(box->getMargin(), thinnest * 0.5f));
    return box;
}

}  // namespace engine
