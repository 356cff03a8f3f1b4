/*
 * Registers Light and lists the fields that reflection can reach; RenderListBuilder copies the
 * same four into the frame's light.
 */
#include "engine/render/Light.h"
#include "engine/core/Reflect.h"

namespace engine {

VESKO_REGISTER(Light);

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambient", &Light::ambient)
        .Field("shadowStrength", &Light::shadowStrength);
}

}  // namespace engine
