/*
 * Registers the envelope's three members for reflection under their own names.
 */
#include "framework/http/RootData.h"

#include "engine/core/Reflect.h"

namespace VeskoFramework {

void RootData::Reflect(engine::TypeBuilder<RootData>& t) {
    t.Field("code", &RootData::code).Field("msg", &RootData::msg).Field("data", &RootData::data);
}

}  // namespace VeskoFramework
