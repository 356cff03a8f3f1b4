/*
 * Keeps a picture as RGBA bytes with the bottom row first and converts it from and to image files
 * through stb_image. Those libraries work with the top row first, so LoadImage flips rows through
 * SetPixelsTopDown and the encoders flip them back through TopDown. LoadImage checks the size
 * limits before and after decoding and replaces the old picture only once decoding has succeeded.
 * Size and pixel buffer change together, which GetPixel and SetPixel rely on when they index the
 * buffer.
 */
#include "engine/graphics/Texture2D.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/core/Resources.h"

namespace engine {

namespace {
// 32768, itself allowed. This limits textures created by size; decoded images have the lower
// limits below.
constexpr int kMaxSide = 1 << 15;
// What a decoded image may be: the largest side a phone's GPU takes, and 64 Mpx (256 MiB
// of RGBA) in all, so that a few bytes of junk cannot ask for gigabytes.
constexpr int kMaxImageSide = 16384;
// 67108864 pixels. A 16384x4096 image just fits, while 16384x16384 passes the side limit but fails
// this one.
constexpr long long kMaxImagePixels = 1LL << 26;

// Called by the stb writers, possibly several times for one image, so it appends. `context` is the
// output vector of the encoder that started the write.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    auto* p = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// The decoder's reason for its last failure; some of its paths leave none.
std::string DecoderReason(const char* otherwise) {
    const char* why = stbi_failure_reason();
    return why && *why ? why : otherwise;
}

std::uint8_t ToByte(float v) {
    // Clamping first keeps the result within a byte: 1.5 gives 255, and 0.5 becomes 127.5 and
    // rounds to 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
}  // namespace

Texture2D::Texture2D(int width, int height) {
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        throw std::invalid_argument("Texture2D: bad size " + std::to_string(width) + "x" +
                                    std::to_string(height));
    width_ = width;
    height_ = height;
    // The cast makes the product size_t; the largest permitted size needs 4294967296 bytes, too
    // many for an int.
    pixels_.assign(static_cast<size_t>(width) * height * 4, 0);
}

void Texture2D::SetPixelsTopDown(int width, int height, std::span<const std::uint8_t> rgba) {
    size_t row = static_cast<size_t>(width) * 4;
    if (width < 0 || height < 0 || rgba.size() != row * height)
        throw std::invalid_argument("Texture2D.SetPixelsTopDown: pixel data does not match the size");
    // A separate buffer leaves the current picture intact if the allocation fails. With three
    // rows, source row 0 lands in row 2 and row 1 stays in place.
    std::vector<std::uint8_t> px(rgba.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(px.data() + row * (height - 1 - y), rgba.data() + row * y, row);
    width_ = width;
    height_ = height;
    pixels_ = std::move(px);
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.empty()) return fail("no image data");
    // stb_image takes the length as an int, so a larger one would not survive the casts below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return fail("image data too large");
    int w = 0, h = 0, n = 0;
    // The header first: its size is checked before anything is decoded.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n))
        return fail(DecoderReason("not an image"));
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide ||
        static_cast<long long>(w) * h > kMaxImagePixels)
        return fail("image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is larger than " +
                    std::to_string(kMaxImageSide) + " per side or " + std::to_string(kMaxImagePixels) +
                    " pixels in all");
    // The final 4 asks for RGBA whatever the file holds; n receives the file's own channel count
    // and is not used.
    stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!px) return fail(DecoderReason("damaged image data"));
    // A decoder that reads a different size than its header said is not trusted.
    if (w > kMaxImageSide || h > kMaxImageSide || static_cast<long long>(w) * h > kMaxImagePixels) {
        // The decoder's buffer belongs to this function and has to be released on this early
        // return too.
        stbi_image_free(px);
        return fail("image larger than its header said");
    }
    SetPixelsTopDown(w, h, std::span<const std::uint8_t>(px, static_cast<size_t>(w) * h * 4));
    stbi_image_free(px);
    return true;
}

bool Texture2D::LoadImage(const std::string& bytes, std::string* error) {
    return LoadImage(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        error);
}

std::vector<std::uint8_t> Texture2D::TopDown() const {
    size_t row = static_cast<size_t>(width_) * 4;
    std::vector<std::uint8_t> out(pixels_.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(out.data() + row * y, pixels_.data() + row * (height_ - 1 - y), row);
    return out;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<std::uint8_t> out;
    if (width_ == 0 || height_ == 0) return out;
    std::vector<std::uint8_t> rows = TopDown();
    // Rows are packed, so the stride is width * 4. A failed write may leave part of a file in
    // `out`; clearing it makes an empty result mean failure, as it does for an empty picture.
    if (!stbi_write_png_to_func(&AppendBytes, &out, width_, height_, 4, rows.data(), width_ * 4)) out.clear();
    return out;
}

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
    std::vector<std::uint8_t> out;
    if (width_ == 0 || height_ == 0) return out;
    std::vector<std::uint8_t> rows = TopDown();
    // JPEG has no alpha, so the fourth channel is dropped. A quality of 0 is raised to 1 and 250
    // is lowered to 100.
    if (!stbi_write_jpg_to_func(&AppendBytes, &out, width_, height_, 4, rows.data(),
                                std::clamp(quality, 1, 100)))
        out.clear();
    return out;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    // In a picture 4 pixels wide, (2, 1) is pixel 1 * 4 + 2 = 6 and starts at byte 24.
    const std::uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    // Writing outside the picture is silently ignored, matching GetPixel's tolerance.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

std::shared_ptr<Texture2D> Texture2D::FromFile(const std::string& file) {
    std::string bytes = ReadFileBytes(file);
    // The texture's name stays empty here; the resource loader sets it afterwards.
    auto tex = std::make_shared<Texture2D>();
    std::string error;
    if (!tex->LoadImage(bytes, &error)) throw ResourceError("'" + file + "' is not an image: " + error);
    return tex;
}

}  // namespace engine
