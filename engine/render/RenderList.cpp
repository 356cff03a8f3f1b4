/*
 * Empties the frame's lists and restores the default light; screen size, frame number and atlas
 * stay for Build to overwrite.
 */
#include "engine/render/RenderList.h"

namespace engine {

void RenderList::Clear() {
    views.clear();
    meshes.clear();
    shadows.clear();
    light = {};
    texts.clear();
    particles.clear();
    ui.clear();
}

}  // namespace engine
