#pragma once
// A picture in memory as 8-bit RGBA, the kind images, sprites and texture downloads
// hand around. Rows are stored bottom row first, so (0, 0) is the lower left pixel as
// in texture coordinates.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/MathTypes.h"

namespace engine {

class Texture2D {
public:
    Texture2D() = default;
    // A transparent black picture of the given size; throws std::invalid_argument for
    // a negative or absurd size.
    Texture2D(int width, int height);

    std::string name;

    int width() const { return width_; }
    int height() const { return height_; }
    // width * height * 4 bytes, bottom row first.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    // Replaces size and pixels with a decoded PNG or JPEG (told apart by their signatures;
    // any other format is refused). On bytes that are not such an image, or one larger
    // than 16384 per side or 64 Mpx, the texture stays as it was and the reason goes to
    // `error`.
    bool LoadImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
    bool LoadImage(const std::string& bytes, std::string* error = nullptr);
    // Takes rows given top row first (what decoders and network images produce).
    void SetPixelsTopDown(int width, int height, std::span<const std::uint8_t> rgba);

    std::vector<std::uint8_t> EncodeToPNG() const;
    // quality 1..100.
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;

    // x from the left, y from the bottom; outside the picture reads clear.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);

    // Reads an image file; throws ResourceError naming the file when it is not one.
    static std::shared_ptr<Texture2D> FromFile(const std::string& file);

private:
    std::vector<std::uint8_t> TopDown() const;

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace engine
