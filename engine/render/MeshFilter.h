#pragma once
// Which mesh an object shows: one of the built-in primitives, in the unit sizes the
// colliders use (a cube of side 1, a sphere of diameter 1, a cylinder and a capsule of
// height 2 and diameter 1, a plane of 10 x 10 facing up, a quad of 1 x 1 facing -z).

#include "engine/core/Component.h"
#include "engine/core/EnumNames.h"

namespace engine {

enum class PrimitiveType { Cube, Sphere, Cylinder, Capsule, Plane, Quad };
VESKO_ENUM(PrimitiveType, Cube, Sphere, Cylinder, Capsule, Plane, Quad)

class MeshFilter : public Component {
    VESKO_TYPE(MeshFilter, Component)
public:
    static void Reflect(TypeBuilder<MeshFilter>& t);

    PrimitiveType mesh = PrimitiveType::Cube;
};

}  // namespace engine
