/*
 * Registers MeshFilter and exposes its choice of primitive to reflection.
 */
#include "engine/render/MeshFilter.h"
#include "engine/core/Reflect.h"

namespace engine {

VESKO_REGISTER(MeshFilter);

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) {
    t.Field("mesh", &MeshFilter::mesh);
}

}  // namespace engine
