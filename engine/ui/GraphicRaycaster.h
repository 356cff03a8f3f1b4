#pragma once
// Makes the graphics of the canvas on its object (and of the canvases below it) hit by
// the event system's pointer.

#include "engine/core/Behaviour.h"

namespace engine {

class GraphicRaycaster : public Behaviour {
    VESKO_TYPE(GraphicRaycaster, Behaviour)
public:
    static void Reflect(TypeBuilder<GraphicRaycaster>& t);
    // Graphics facing away from the view are not hit.
    bool ignoreReversedGraphics = true;
};

}  // namespace engine
