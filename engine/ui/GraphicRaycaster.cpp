/*
 * Registers the raycaster with the reflection system and exposes its one setting by name, without
 * hit-testing logic here.
 */
#include "engine/ui/GraphicRaycaster.h"
#include "engine/core/Reflect.h"

namespace engine {

VESKO_REGISTER(GraphicRaycaster);

void GraphicRaycaster::Reflect(TypeBuilder<GraphicRaycaster>& t) {
    t.Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
}

}  // namespace engine
