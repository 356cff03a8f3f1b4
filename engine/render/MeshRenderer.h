#pragma once
// Draws the object's MeshFilter mesh with a colour material: lit by the scene's
// directional and ambient light, or unlit (flat colour). A renderer that casts a shadow
// gets one under it; a hole-cutting renderer is not drawn itself but cuts its shape out
// of every renderer marked `receivesHoles` (the ground), so what lies below shows through.

#include "engine/core/Behaviour.h"
#include "engine/core/MathTypes.h"
#include "engine/tween/ColorTarget.h"

namespace engine {

class MeshRenderer : public Behaviour, public ColorTarget {
    VESKO_TYPE(MeshRenderer, Behaviour)
public:
    static void Reflect(TypeBuilder<MeshRenderer>& t);

    Color color = Color::white();
    bool unlit = false;
    bool castShadows = true;
    // Cuts its silhouette out of the hole-receiving renderers instead of being drawn.
    bool cutsHole = false;
    bool receivesHoles = false;

    Color GetColor() const override { return color; }
    void SetColor(Color c) override { color = c; }
};

}  // namespace engine
