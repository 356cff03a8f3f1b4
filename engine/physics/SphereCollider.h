#pragma once
// A sphere-shaped collider; scaled by the largest axis of the object's scale.

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
    VESKO_TYPE(SphereCollider, Collider)
public:
    static void Reflect(TypeBuilder<SphereCollider>& t);
    float radius() const { return radius_; }
    void SetRadius(float value);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
