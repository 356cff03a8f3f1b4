// Image bytes: PNG and JPEG through the texture's decoders (anything else refused), within its limits.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/graphics/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Texture2D tex;
    std::string error;
    if (tex.LoadImage(std::span<const uint8_t>(data, size), &error)) {
        if (tex.width() > 16384 || tex.height() > 16384) __builtin_trap();
        if (tex.pixels().size() != static_cast<size_t>(tex.width()) * tex.height() * 4) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
