#pragma once
// A capsule-shaped collider: a cylinder with hemispherical ends along one local axis.

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
    VESKO_TYPE(CapsuleCollider, Collider)
public:
    static void Reflect(TypeBuilder<CapsuleCollider>& t);
    float radius() const { return radius_; }
    void SetRadius(float value);
    // End to end, caps included; a height below twice the radius gives a sphere.
    float height() const { return height_; }
    void SetHeight(float value);
    // The axis of the capsule: 0 = X, 1 = Y, 2 = Z.
    int direction() const { return direction_; }
    void SetDirection(int value);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

}  // namespace engine
