#include "engine/ui/GraphicRaycaster.h"

namespace engine {

VESKO_REGISTER(GraphicRaycaster);

void GraphicRaycaster::Reflect(TypeBuilder<GraphicRaycaster>& t) {
    t.Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
}

}  // namespace engine
