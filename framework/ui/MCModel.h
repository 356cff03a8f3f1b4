#pragma once
// One file as a manifest lists it: its path, its size in bytes and the MD5 hex of its
// contents.

#include <cstdint>
#include <string>

#include "engine/core/TypeInfo.h"

namespace VeskoFramework {

struct MCModel {
    VESKO_RECORD(MCModel)
    std::string path;
    int64_t size = 0;
    std::string md5;
    static void Reflect(engine::TypeBuilder<MCModel>& t);
};

}  // namespace VeskoFramework
