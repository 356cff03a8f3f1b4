/*
 * Registers MeshRenderer and exposes to reflection its colour and the flags that RenderListBuilder
 * reads to sort meshes into shadow casters, grounds and hole cutters.
 */
#include "engine/render/MeshRenderer.h"
#include "engine/core/Reflect.h"

namespace engine {

VESKO_REGISTER(MeshRenderer);

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Field("color", &MeshRenderer::color)
        .Field("unlit", &MeshRenderer::unlit)
        .Field("castShadows", &MeshRenderer::castShadows)
        .Field("cutsHole", &MeshRenderer::cutsHole)
        .Field("receivesHoles", &MeshRenderer::receivesHoles);
}

}  // namespace engine
