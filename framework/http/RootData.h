#pragma once
// The envelope every answer of the SDK's HTTP API comes in: `code` 200 on success, any
// other value a failure, `msg` the server's text and `data` the payload. Services that
// expect a structured payload declare their own copy with a typed `data`.

#include <cstdint>
#include <string>

#include "engine/core/TypeInfo.h"

namespace VeskoFramework {

struct RootData {
    VESKO_RECORD(RootData)
    int32_t code = 0;
    std::string msg;
    std::string data;
    static void Reflect(engine::TypeBuilder<RootData>& t);
};

}  // namespace VeskoFramework
