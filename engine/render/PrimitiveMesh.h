#pragma once
// The triangles of a built-in primitive (MeshFilter's meshes), position and normal per
// vertex, in the unit sizes MeshFilter documents. Generated once and shared.

#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/MeshFilter.h"

namespace engine {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
};

class PrimitiveMesh {
public:
    // Triangle list, three vertices per triangle.
    static const std::vector<MeshVertex>& Get(PrimitiveType type);
    // The mesh's local bounds (min, max corners).
    static void Bounds(PrimitiveType type, Vector3& min, Vector3& max);
};

}  // namespace engine
