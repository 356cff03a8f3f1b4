#pragma once
// A box-shaped collider.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
    VESKO_TYPE(BoxCollider, Collider)
public:
    static void Reflect(TypeBuilder<BoxCollider>& t);
    // Edge lengths in the object's local space.
    Vector3 size() const { return size_; }
    void SetSize(Vector3 value);

protected:
    std::unique_ptr<btCollisionShape> CreateShape(Vector3 scale) const override;

private:
    Vector3 size_{1, 1, 1};
};

}  // namespace engine
