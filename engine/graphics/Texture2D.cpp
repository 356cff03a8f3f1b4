/*
 * Turns PNG and JPEG bytes into RGBA pixels held bottom row first, encodes such pixels back, and
 * reads or writes single pixels. FromFile passes a file's bytes to FromEncoded, which runs Decode
 * on the header alone and parks the bytes in `encoded_`. The first need of the pixels calls
 * DecodePending, which runs Decode again in full and fills `pixels_`, or leaves clear pixels and a
 * reason in `decodeError_`. LoadImage and SetPixelsTopDown replace size and pixels together and
 * drop any parked file. The encoders work on a flipped copy from TopDown.
 */
#include "engine/graphics/Texture2D.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
// The side limit of the sizing constructor, 32768; decoded images are held to the smaller limits
// below.
constexpr int kMaxSide = 1 << 15;
// What a decoded image may be: the largest side a phone's GPU takes, and 64 Mpx (256 MiB
// of RGBA) in all, so that a few bytes of junk cannot ask for gigabytes.
constexpr int kMaxImageSide = 16384;
// 16384x4096 is exactly 67108864 pixels and passes; 16384x4097 is refused although both sides are
// within the side limit.
constexpr long long kMaxImagePixels = 1LL << 26;
// A progressive JPEG may repeat its scans without end, each one a pass over the whole
// picture: real files have a dozen or so.
constexpr int kMaxJpegScans = 500;

const std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> prefix) {
    // The length test comes first because std::equal reads as many bytes as the prefix has, which
    // would run past the end of shorter input.
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}
bool IsPng(std::span<const std::uint8_t> bytes) {
    return StartsWith(bytes, kPngSignature);
}
bool IsJpeg(std::span<const std::uint8_t> bytes) {
    const std::uint8_t soi[3] = {0xff, 0xd8, 0xff};
    return StartsWith(bytes, soi);
}

// The reason a size read from a header is refused, empty when it is within the limits.
std::string SizeProblem(long long w, long long h) {
    // Sizes arrive widened to long long, so a header value of 0xffffffff stays 4294967295 and
    // fails the side test instead of turning negative. The side tests also keep the product small
    // enough not to overflow.
    if (w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && w * h <= kMaxImagePixels) return {};
    return "image of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is larger than " +
           std::to_string(kMaxImageSide) + " per side or " + std::to_string(kMaxImagePixels) +
           " pixels in all";
}

// A decoded picture: RGBA rows, bottom row first as the texture keeps them, so that the
// decoders write each row where it stays. A header read leaves `rgba` empty.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Both decoders report errors by a longjmp back into the function that called them. Only
// objects with trivial destructors live between the setjmp and the decoder's calls: what
// must be freed is declared before the setjmp and freed by its guard on every way out.

struct PngSource {
    std::span<const std::uint8_t> bytes;
    // Bytes already handed to libpng. It never passes bytes.size(), so the subtraction in
    // PngReadBytes cannot wrap.
    size_t pos = 0;
    // A plain array keeps the struct trivially destructible, as a longjmp over it requires.
    char why[160] = {};
};

// libpng's error callback must not return. The reason is copied into the source, cut to 159
// characters, before the jump because `message` may not outlive the call.
void PngFail(png_structp png, png_const_charp message) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->why, sizeof src->why, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}
void PngIgnoreWarning(png_structp, png_const_charp) {}

void PngReadBytes(png_structp png, png_bytep out, size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // Comparing what is left with `n` avoids the overflow that `pos + n` could have. png_error
    // does not return, so the copy runs only when enough bytes remain.
    if (src->bytes.size() - src->pos < n) png_error(png, "the data ends early (truncated file)");
    std::memcpy(out, src->bytes.data() + src->pos, n);
    src->pos += n;
}

struct PngReadGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReadGuard() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

std::uint32_t BigEndian32(const std::uint8_t* p) {
    // Each byte is widened before its shift, since a plain byte would become a signed int and 0x80
    // << 24 does not fit one. The bytes 00 00 02 80 give 640.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// `headerOnly`: the size and pixel layout are read and checked, the image data is not.
bool DecodePng(std::span<const std::uint8_t> bytes, Decoded& out, std::string& why, bool headerOnly) {
    // The size stands at a fixed place of the first chunk: refuse a huge one before the
    // decoder starts.
    if (bytes.size() >= 24 && std::memcmp(bytes.data() + 12, "IHDR", 4) == 0) {
        // Eight signature bytes and a four-byte chunk length precede the type at 12, so width is
        // at 16 and height at 20, hence the 24 bytes asked for. Shorter input goes on to libpng,
        // which reports it as truncated.
        why = SizeProblem(BigEndian32(bytes.data() + 16), BigEndian32(bytes.data() + 20));
        if (!why.empty()) return false;
    }
    PngSource src{bytes};
    PngReadGuard guard;
    std::vector<png_bytep> rows;
    guard.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, &PngFail, &PngIgnoreWarning);
    // The comma expression stores the reason and then returns false.
    if (!guard.png) return why = "out of memory", false;
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info) return why = "out of memory", false;
    // Gives 0 when called directly and 1 when PngFail jumps back here, by which time `src.why`
    // holds the reason.
    if (setjmp(png_jmpbuf(guard.png))) {
        why = std::string("damaged image data: ") + src.why;
        return false;
    }
    png_structp png = guard.png;
    png_infop info = guard.info;
    png_set_read_fn(png, &src, &PngReadBytes);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // The user limits bound each side but not the area, so 16384x16384 would satisfy them and
    // still be refused here.
    why = SizeProblem(w, h);
    if (!why.empty()) return false;
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // Everything becomes 8-bit RGBA: 16-bit channels keep their high byte, grey is
    // spread over red, green and blue, and a picture without alpha is opaque.
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Scales low-depth grey to the full range: a 2-bit sample of 1 becomes 85 and 3 becomes 255.
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    // A tRNS chunk gives transparency to a colour type that has no alpha channel. Noting it in
    // `hasAlpha` keeps the opaque filler below from being added as well.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        hasAlpha = true;
    }
    if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!hasAlpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    // Lets png_read_image put interlaced passes together. Like the other transforms, it has to be
    // requested before png_read_update_info works out the final row size.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t row = static_cast<size_t>(w) * 4;
    // The row pointers below are spaced at four bytes a pixel; a longer row from libpng would
    // write over its neighbour or past the buffer.
    if (png_get_rowbytes(png, info) != row) png_error(png, "unexpected pixel layout");
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    if (headerOnly) return true;
    // A failed allocation here throws from C++ code with no libpng frame in between, so the guard
    // frees the decoder and Decode catches the exception.
    out.rgba.resize(row * h);
    rows.resize(h);
    // The file's top row goes to the end of the buffer: with three rows, row 0 lands at offset
    // `row * 2` and row 2 at offset 0.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.rgba.data() + row * (h - 1 - y);
    png_read_image(png, rows.data());
    return true;
}

// `mgr` must stay the first member: libjpeg hands back only a pointer to it, which the callbacks
// cast to the whole struct.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char why[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegFail(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    cinfo->err->format_message(cinfo, errors->why);
    std::longjmp(errors->jump, 1);
}

// Warnings are about damage the decoder works around. Data that ends early is not: the
// rest of the picture would come out as flat grey and pass for a decoded image.
void JpegMessage(j_common_ptr cinfo, int level) {
    // Warnings come with a negative level and trace messages with zero or more, so everything but
    // the early end of data is dropped.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) JpegFail(cinfo);
}

// libjpeg calls this as its progress monitor while it works. Scan 500 is still accepted and scan
// 501 ends the decode.
void JpegCountScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        std::snprintf(errors->why, sizeof errors->why, "more than %d scans", kMaxJpegScans);
        std::longjmp(errors->jump, 1);
    }
}

struct JpegReadGuard {
    jpeg_decompress_struct cinfo{};
    // Set only once jpeg_create_decompress has returned, so the destructor leaves a struct that
    // was never set up alone.
    bool created = false;
    ~JpegReadGuard() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

bool DecodeJpeg(std::span<const std::uint8_t> bytes, Decoded& out, std::string& why, bool headerOnly) {
    // Declared before the guard, and so destroyed after it: jpeg_destroy_decompress still has a
    // live error manager.
    JpegErrors errors{};
    JpegReadGuard guard;
    jpeg_progress_mgr progress{};
    jpeg_decompress_struct& cinfo = guard.cinfo;
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = &JpegFail;
    errors.mgr.emit_message = &JpegMessage;
    // Has to stand before jpeg_create_decompress, which can already fail through JpegFail and
    // needs a valid place to jump to.
    if (setjmp(errors.jump)) {
        why = std::string("damaged image data: ") + errors.why;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    guard.created = true;
    progress.progress_monitor = &JpegCountScans;
    // Assigned after creation because jpeg_create_decompress clears the struct, keeping the error
    // manager but not this pointer.
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    why = SizeProblem(cinfo.image_width, cinfo.image_height);
    if (!why.empty()) return false;
    out.width = static_cast<int>(cinfo.image_width);
    out.height = static_cast<int>(cinfo.image_height);
    if (headerOnly) return true;
    // Print-ready files are CMYK (or YCCK), stored inverted as Adobe's programs write
    // them: the decoder hands CMYK and the ink is taken off white here.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg does not convert CMYK to RGB itself. Both choices give four bytes a pixel, so the
    // row size and the loop below serve either; the RGBA one fills alpha with 255.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    // The buffer and row offsets rest on these three facts; a mismatch leaves through JpegFail
    // before anything is written.
    if (cinfo.output_components != 4 || cinfo.output_width != cinfo.image_width ||
        cinfo.output_height != cinfo.image_height)
        ERREXIT(&cinfo, JERR_CONVERSION_NOTIMPL);
    size_t row = static_cast<size_t>(cinfo.output_width) * 4;
    out.rgba.resize(row * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW line = out.rgba.data() + row * (cinfo.output_height - 1 - cinfo.output_scanline);
        // A return of 0 leaves output_scanline where it was, so without this exit the loop would
        // never end.
        if (jpeg_read_scanlines(&cinfo, &line, 1) != 1) ERREXIT(&cinfo, JERR_INPUT_EMPTY);
        if (cmyk)
            for (JSAMPROW p = line; p < line + row; p += 4) {
                // Saved first because p[3] is overwritten with opaque alpha. Values are inverted,
                // 255 meaning no ink, so colour times black gives the light left; adding 127
                // rounds to nearest. A channel of 200 with black at 128 gives (25600 + 127) / 255
                // = 100.
                const unsigned k = p[3];
                p[0] = static_cast<std::uint8_t>((p[0] * k + 127) / 255);
                p[1] = static_cast<std::uint8_t>((p[1] * k + 127) / 255);
                p[2] = static_cast<std::uint8_t>((p[2] * k + 127) / 255);
                p[3] = 255;
            }
    }
    return true;
}

// Reads a PNG or JPEG (told apart by their signatures): its header alone, or the whole
// picture. False with the reason in `why` otherwise.
bool Decode(std::span<const std::uint8_t> bytes, Decoded& out, std::string& why, bool headerOnly) {
    if (bytes.empty()) return why = "no image data", false;
    try {
        if (IsPng(bytes)) return DecodePng(bytes, out, why, headerOnly);
        if (IsJpeg(bytes)) return DecodeJpeg(bytes, out, why, headerOnly);
        return why = "unsupported image format (PNG and JPEG are read)", false;
    } catch (const std::bad_alloc&) {
        // Mostly a failed resize of the pixel buffer, which can reach 256 MiB; callers see an
        // ordinary refusal instead of an exception.
        return why = "not enough memory to decode the image", false;
    }
}

std::span<const std::uint8_t> AsBytes(const std::string& s) {
    // Only a view: the string must outlive the span and stay unchanged while it is used.
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Encoders write into a growing byte vector. Running out of memory there is reported to
// the encoder as its own error, never thrown through its C frames.
bool Append(std::vector<std::uint8_t>& out, const std::uint8_t* data, size_t n) {
    try {
        out.insert(out.end(), data, data + n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void PngWriteBytes(png_structp png, png_bytep data, size_t n) {
    // Append has left its catch block before png_error jumps, so the longjmp does not cross a live
    // exception.
    if (!Append(*static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png)), data, n))
        png_error(png, "out of memory");
}
// Passed in place of null, for which libpng would install its default flush that treats the I/O
// pointer as a FILE.
void PngFlush(png_structp) {}
void PngWriteFail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

struct PngWriteGuard {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngWriteGuard() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// As in JpegErrors, `mgr` comes first so that `cinfo->dest` can be cast back to the sink.
struct JpegSink {
    jpeg_destination_mgr mgr;
    std::vector<std::uint8_t>* out;
    std::uint8_t chunk[16384];
};

void JpegSinkStart(j_compress_ptr cinfo) {
    auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
    sink->mgr.next_output_byte = sink->chunk;
    sink->mgr.free_in_buffer = sizeof sink->chunk;
}
boolean JpegSinkFull(j_compress_ptr cinfo) {
    auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
    // libjpeg's contract for this callback is to write out the whole buffer, whatever
    // free_in_buffer says at that moment.
    if (!Append(*sink->out, sink->chunk, sizeof sink->chunk)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    JpegSinkStart(cinfo);
    return TRUE;
}
void JpegSinkEnd(j_compress_ptr cinfo) {
    auto* sink = reinterpret_cast<JpegSink*>(cinfo->dest);
    // Only the used part of the last chunk is kept: with 16000 bytes still free, 384 are appended.
    if (!Append(*sink->out, sink->chunk, sizeof sink->chunk - sink->mgr.free_in_buffer))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
}

struct JpegWriteGuard {
    jpeg_compress_struct cinfo{};
    bool created = false;
    ~JpegWriteGuard() {
        if (created) jpeg_destroy_compress(&cinfo);
    }
};

std::uint8_t ToByte(float v) {
    // Rounding to nearest lets a byte read by GetPixel come back unchanged through SetPixel. 0.5
    // gives 127.5 and so 128, while 2.0 is clamped to 255.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
}  // namespace

Texture2D::Texture2D(int width, int height) {
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        throw std::invalid_argument("Texture2D: bad size " + std::to_string(width) + "x" +
                                    std::to_string(height));
    width_ = width;
    height_ = height;
    // The cast makes the product size_t: 32768 x 32768 x 4 is 2^32, too large for int. A zero side
    // leaves an empty buffer.
    pixels_.assign(static_cast<size_t>(width) * height * 4, 0);
}

void Texture2D::SetPixelsTopDown(int width, int height, std::span<const std::uint8_t> rgba) {
    size_t row = static_cast<size_t>(width) * 4;
    if (width < 0 || height < 0 || rgba.size() != row * height)
        throw std::invalid_argument("Texture2D.SetPixelsTopDown: pixel data does not match the size");
    // Filling a separate buffer first means `rgba` may even view this texture's own pixels, and a
    // failed allocation leaves the texture as it was.
    std::vector<std::uint8_t> px(rgba.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(px.data() + row * (height - 1 - y), rgba.data() + row * y, row);
    width_ = width;
    height_ = height;
    pixels_ = std::move(px);
    // A file still waiting would otherwise be decoded at the next read and replace the new pixels.
    encoded_.reset();
    decodeError_.clear();
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, std::string* error) {
    Decoded image;
    std::string why;
    // Decoding goes into a local picture, and the members change only after it succeeds. `error`
    // is written on failure alone.
    if (!Decode(bytes, image, why, false)) {
        if (error) *error = why;
        return false;
    }
    width_ = image.width;
    height_ = image.height;
    pixels_ = std::move(image.rgba);
    encoded_.reset();
    decodeError_.clear();
    return true;
}

bool Texture2D::LoadImage(const std::string& bytes, std::string* error) {
    return LoadImage(AsBytes(bytes), error);
}

// Must be called only while `encoded_` is set, since it is dereferenced without a check.
void Texture2D::DecodePending() const {
    // Taken out of the member before decoding, so a failure is not tried again at every read; the
    // local copy keeps the bytes and source name alive until the end.
    std::shared_ptr<const Encoded> encoded = std::move(encoded_);
    encoded_.reset();
    Decoded image;
    std::string why;
    // Callers may already have used the header's size, so pixels of another size are refused to
    // keep the buffer matching width_ and height_.
    if (Decode(AsBytes(encoded->bytes), image, why, false) && image.width == width_ &&
        image.height == height_) {
        pixels_ = std::move(image.rgba);
        return;
    }
    if (why.empty()) why = "the picture's size differs from its header's";
    decodeError_ = "'" + encoded->source + "' is not an image: " + why;
    // Offsets computed from width_ and height_ stay inside the buffer even after a failed decode.
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    // Without a current runtime nothing is logged, but LoadPixelData still returns the reason.
    if (Runtime* rt = Runtime::CurrentOrNull())
        rt->log().Error(decodeError_ + "; it is drawn as clear pixels");
}

bool Texture2D::LoadPixelData(std::string* error) const {
    if (encoded_) DecodePending();
    // Writes an empty string on success. After damage the reason stays, so later calls return
    // false too until LoadImage or SetPixelsTopDown replaces the picture.
    if (error) *error = decodeError_;
    return decodeError_.empty();
}

std::vector<std::uint8_t> Texture2D::TopDown() const {
    // Going through pixels() decodes a waiting file first; reading `pixels_` directly could find
    // it empty.
    const std::vector<std::uint8_t>& px = pixels();
    size_t row = static_cast<size_t>(width_) * 4;
    std::vector<std::uint8_t> out(px.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(out.data() + row * y, px.data() + row * (height_ - 1 - y), row);
    return out;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<std::uint8_t> out;
    // An empty result stands for a picture without pixels as well as for a failed encode.
    if (width_ == 0 || height_ == 0) return out;
    std::vector<std::uint8_t> pixels = TopDown();
    std::vector<png_bytep> rows(height_);
    for (int y = 0; y < height_; ++y) rows[y] = pixels.data() + static_cast<size_t>(width_) * 4 * y;
    PngWriteGuard guard;
    guard.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngWriteFail, &PngIgnoreWarning);
    if (!guard.png) return {};
    guard.info = png_create_info_struct(guard.png);
    if (!guard.info) return {};
    if (setjmp(png_jmpbuf(guard.png))) {
        // Drops the bytes written before the failure, so callers do not receive half a file.
        out.clear();
        return out;
    }
    png_set_write_fn(guard.png, &out, &PngWriteBytes, &PngFlush);
    png_set_IHDR(guard.png, guard.info, width_, height_, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(guard.png, guard.info);
    png_write_image(guard.png, rows.data());
    png_write_end(guard.png, nullptr);
    return out;
}

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const {
    std::vector<std::uint8_t> out;
    if (width_ == 0 || height_ == 0) return out;
    std::vector<std::uint8_t> pixels = TopDown();
    JpegErrors errors{};
    JpegWriteGuard guard;
    JpegSink sink{};
    sink.out = &out;
    sink.mgr.init_destination = &JpegSinkStart;
    sink.mgr.empty_output_buffer = &JpegSinkFull;
    sink.mgr.term_destination = &JpegSinkEnd;
    jpeg_compress_struct& cinfo = guard.cinfo;
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = &JpegFail;
    if (setjmp(errors.jump)) {
        out.clear();
        return out;
    }
    jpeg_create_compress(&cinfo);
    guard.created = true;
    // Set after creation, which clears the struct. jpeg_start_compress then calls JpegSinkStart to
    // hand over the first chunk.
    cinfo.dest = &sink.mgr;
    cinfo.image_width = static_cast<JDIMENSION>(width_);
    cinfo.image_height = static_cast<JDIMENSION>(height_);
    cinfo.input_components = 4;
    // The fourth byte is skipped, as JPEG stores no alpha: transparent pixels come out in their
    // stored colour.
    cinfo.in_color_space = JCS_EXT_RGBA;
    // Needs in_color_space set beforehand, and resets the quality tables, so jpeg_set_quality has
    // to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    size_t row = static_cast<size_t>(width_) * 4;
    while (cinfo.next_scanline < cinfo.image_height) {
        // No flip is needed, as TopDown has already put the top row first.
        JSAMPROW line = pixels.data() + row * cinfo.next_scanline;
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    // Flushes the remainder through JpegSinkEnd; `out` is not a complete file before this returns.
    jpeg_finish_compress(&cinfo);
    return out;
}

Color Texture2D::GetPixel(int x, int y) const {
    // The size is known from the header, so a read outside the picture returns without decoding a
    // waiting file.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    // At width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = pixels().data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Decoding must come before the write: `pixels_` is still empty while a file waits, and a
    // later decode would overwrite the change.
    if (encoded_) DecodePending();
    std::uint8_t* p = pixels_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    p[3] = ToByte(c.a);
}

std::shared_ptr<Texture2D> Texture2D::FromFile(const std::string& file) {
    return FromEncoded(ReadFileBytes(file), file);
}

std::shared_ptr<Texture2D> Texture2D::FromEncoded(std::string bytes, std::string source) {
    Decoded header;
    std::string why;
    // Runs before `bytes` and `source` are moved away below, as the check views the one and the
    // message names the other.
    if (!Decode(AsBytes(bytes), header, why, true))
        throw ResourceError("'" + source + "' is not an image: " + why);
    auto tex = std::make_shared<Texture2D>();
    tex->width_ = header.width;
    tex->height_ = header.height;
    tex->encoded_ = std::make_shared<const Encoded>(Encoded{std::move(bytes), std::move(source)});
    return tex;
}

}  // namespace engine
