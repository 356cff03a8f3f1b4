/*
 * Turns encoded image bytes held in memory into an RgbaImage through stb_image, reporting failure
 * as null plus a reason.
 */
#include "engine/net/RgbaImage.h"

#include <climits>
#include <cstring>
#include <stb_image.h>

namespace engine {

std::shared_ptr<RgbaImage> RgbaImage::Decode(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "no image data";
        return nullptr;
    }
    // stb_image takes the length as an int, so the cast below must not overflow.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "image data too large";
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    // The final 4 asks for RGBA whatever the source holds; n receives the source's channel count.
    stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!px) {
        const char* why = stbi_failure_reason();
        error = why ? why : "unknown image format";
        return nullptr;
    }
    auto img = std::make_shared<RgbaImage>();
    img->width = w;
    img->height = h;
    img->pixels.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    return img;
}

}  // namespace engine
