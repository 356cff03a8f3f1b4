#pragma once
// A picture in memory as 8-bit RGBA, the kind images, sprites and texture downloads
// hand around. Rows are stored bottom row first, so (0, 0) is the lower left pixel as
// in texture coordinates.
//
// A texture read from an image file knows its size from the file's header at once and
// decodes its pixels when they are first needed (pixels(), GetPixel, SetPixel, the
// encoders, LoadPixelData): a headless run never draws, and a window draws a picture
// only once it is on screen. Until then it keeps the file's bytes. Image data that
// proves damaged only when decoded reads as clear pixels of the header's size, and the
// reason goes to the current runtime's log, once. Meant for the main thread.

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
    const std::vector<std::uint8_t>& pixels() const {
        if (encoded_) DecodePending();
        return pixels_;
    }

    // Decodes the pixels of a texture read from a file, if that has not happened yet.
    // False when its image data is damaged (the reason goes to `error`; the pixels read
    // clear); true for every other texture.
    bool LoadPixelData(std::string* error = nullptr) const;
    // Whether the pixels are in memory (false only while a file's are still waiting).
    bool isDecoded() const { return !encoded_; }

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

    // Reads an image file's header; throws ResourceError naming the file when it is not
    // a PNG or JPEG within the limits above. The pixels are decoded on first need.
    static std::shared_ptr<Texture2D> FromFile(const std::string& file);
    // The same for a file's bytes already in memory; `source` is the name messages give.
    static std::shared_ptr<Texture2D> FromEncoded(std::string bytes, std::string source);

private:
    struct Encoded {
        std::string bytes;
        std::string source;
    };

    std::vector<std::uint8_t> TopDown() const;
    void DecodePending() const;

    int width_ = 0;
    int height_ = 0;
    // Decoding fills in the pixels of a texture that is logically complete already.
    mutable std::vector<std::uint8_t> pixels_;
    mutable std::shared_ptr<const Encoded> encoded_;  // set while the pixels wait
    mutable std::string decodeError_;                 // why they could not be decoded
};

}  // namespace engine
