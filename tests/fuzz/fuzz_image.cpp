// Image bytes: PNG and JPEG through the texture's decoders (anything else refused), within its limits;
// a picture whose header reads decodes later to its header's size or to clear pixels with a reason.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/Resources.h"
#include "engine/graphics/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Texture2D tex;
    std::string error;
    const bool decoded = tex.LoadImage(std::span<const uint8_t>(data, size), &error);
    if (decoded) {
        if (tex.width() > 16384 || tex.height() > 16384) __builtin_trap();
        if (tex.pixels().size() != static_cast<size_t>(tex.width()) * tex.height() * 4) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();
    }
    try {
        auto lazy =
            engine::Texture2D::FromEncoded(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
        const int w = lazy->width(), h = lazy->height();
        if (w <= 0 || h <= 0 || w > 16384 || h > 16384) __builtin_trap();
        std::string why;
        const bool ok = lazy->LoadPixelData(&why);
        if (ok != decoded || (!ok && why.empty())) __builtin_trap();
        if (lazy->width() != w || lazy->height() != h) __builtin_trap();
        if (lazy->pixels().size() != static_cast<size_t>(w) * h * 4) __builtin_trap();
        if (ok && lazy->pixels() != tex.pixels()) __builtin_trap();
    } catch (const engine::ResourceError&) {
        if (decoded) __builtin_trap();  // a picture that decodes has a header that reads
    }
    return 0;
}
