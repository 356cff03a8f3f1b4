#pragma once
// The scene's sun: a directional light shining along the object's forward axis, with
// the ambient light that fills the shadows. The first enabled light found is used.

#include "engine/core/Behaviour.h"
#include "engine/core/MathTypes.h"

namespace engine {

class Light : public Behaviour {
    VESKO_TYPE(Light, Behaviour)
public:
    static void Reflect(TypeBuilder<Light>& t);

    Color color = Color::white();
    float intensity = 1;
    Color ambient = {0.45f, 0.48f, 0.55f, 1};
    float shadowStrength = 0.5f;
};

}  // namespace engine
