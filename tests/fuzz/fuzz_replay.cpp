// Replay files: every input is read whole or is a ReplayError naming where it is damaged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/replay/ReplayReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        engine::ReplayReader::Parse(std::string_view(reinterpret_cast<const char*>(data), size),
                                    "fuzz.vreplay");
    } catch (const engine::ReplayError&) {
    }
    return 0;
}
