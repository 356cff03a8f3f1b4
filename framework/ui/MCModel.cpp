/*
 * Registers the record's path, size and md5 under those names for the engine's reflection.
 */
#include "framework/ui/MCModel.h"

#include "engine/core/Reflect.h"

namespace VeskoFramework {

void MCModel::Reflect(engine::TypeBuilder<MCModel>& t) {
    t.Field("path", &MCModel::path).Field("size", &MCModel::size).Field("md5", &MCModel::md5);
}

}  // namespace VeskoFramework
