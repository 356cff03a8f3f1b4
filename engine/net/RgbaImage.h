#pragma once
// A decoded picture as 8-bit RGBA rows, top row first: what a texture request hands
// back until the graphics module's texture type takes its place.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes

    // Decodes PNG, JPEG, BMP, TGA or GIF bytes; null with `error` set when they are not
    // an image stb_image reads.
    static std::shared_ptr<RgbaImage> Decode(std::span<const std::uint8_t> bytes, std::string& error);
};

}  // namespace engine
