/*
 * Computes MD5 and HMAC-SHA256 digests as lower-case hex, and converts text to Base64, gzip or
 * Brotli form and back. The Encrypt and Decrypt names stand for encoding and compression; no key
 * is involved. Packing compresses the bytes and then applies Base64, and unpacking reverses this
 * under an output limit before repairing the result into valid UTF-8. Unpacking compressed data
 * reports failure as an empty string, while plain Base64 decoding throws. The MD5 functions share
 * one hasher per runtime, so each begin, update and end sequence must finish before another
 * starts.
 */
#include "framework/utility/UtilityEcryption.h"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include "engine/core/Runtime.h"
#include "framework/utility/UtilityDebug.h"

namespace VeskoFramework::Utility::Ecryption {
namespace {

constexpr size_t kBlock = 4096;  // decoders read the decompressed stream in blocks of this size

struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

struct State {
    // The shared MD5 hasher, reinitialised for each digest.
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> _md5{EVP_MD_CTX_new()};
};

EVP_MD_CTX& Md5() {
    State& s = engine::Runtime::Current().Singleton<State>();
    // A failed allocation in State shows up here on first use, and again on later calls, since the
    // singleton keeps its null pointer.
    if (!s._md5) throw std::bad_alloc();
    return *s._md5;
}

// Each byte gives two digits, high half first: 0xA7 becomes "a7". A 16-byte MD5 digest therefore
// has 32 characters.
std::string Hex(const unsigned char* p, size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(2 * n, '0');
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = kDigits[p[i] >> 4];
        out[2 * i + 1] = kDigits[p[i] & 15];
    }
    return out;
}

std::string OpenSslError(const char* step) {
    // Takes the oldest queued error, then clears the rest so that they are not reported for a
    // later, unrelated failure.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) return std::string(step) + " failed";
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    return std::string(step) + " failed: " + buf;
}

// Initialising again discards whatever an abandoned digest left in the shared hasher, such as a
// file whose read failed halfway.
void Md5Begin(EVP_MD_CTX& ctx) {
    if (EVP_DigestInit_ex(&ctx, EVP_md5(), nullptr) != 1) throw std::runtime_error(OpenSslError("MD5 init"));
}

void Md5Update(EVP_MD_CTX& ctx, const void* p, size_t n) {
    // A zero length is skipped, so the possibly null pointer of an empty span is not passed on.
    // Empty input still gets a regular digest from Md5End.
    if (n && EVP_DigestUpdate(&ctx, p, n) != 1) throw std::runtime_error(OpenSslError("MD5 update"));
}

std::string Md5End(EVP_MD_CTX& ctx) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(&ctx, digest, &len) != 1) throw std::runtime_error(OpenSslError("MD5 final"));
    return Hex(digest, len);
}

std::string Md5Of(const void* p, size_t n) {
    EVP_MD_CTX& ctx = Md5();
    Md5Begin(ctx);
    Md5Update(ctx, p, n);
    return Md5End(ctx);
}

std::span<const uint8_t> Bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// --- Base64 ---------------------------------------------------------------------------

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Also gives -1 for '=', so the decoder has to deal with padding before it calls this.
int Sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsBase64Space(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

[[noreturn]] void NotBase64(const std::string& why) {
    throw std::invalid_argument("text is not valid Base64: " + why);
}

// Only malformed text becomes nullopt; running out of memory still throws, and the decompressing
// callers catch that themselves.
std::optional<std::vector<uint8_t>> TryFromBase64(std::string_view text) {
    try {
        return FromBase64(text);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
}

// --- gzip -----------------------------------------------------------------------------

// zlib counts in uInt; feeds a longer input in pieces.
void Feed(z_stream& zs, const uint8_t*& next, size_t& left) {
    // Refills only after zlib has used up the previous piece. The position moves on at hand-over,
    // so left == 0 means that everything has been given to zlib, not that it has all been
    // consumed.
    if (zs.avail_in == 0 && left > 0) {
        const size_t n = std::min<size_t>(left, UINT_MAX);
        zs.next_in = const_cast<Bytef*>(next);
        zs.avail_in = static_cast<uInt>(n);
        next += n;
        left -= n;
    }
}

std::vector<uint8_t> Gzip(std::span<const uint8_t> in) {
    z_stream zs{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // format.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: deflateInit2 failed");
    std::vector<uint8_t> out;
    const uint8_t* next = in.data();
    size_t left = in.size();
    int ret;
    do {
        Feed(zs, next, left);
        uint8_t block[16384];
        zs.next_out = block;
        zs.avail_out = sizeof block;
        // Once Z_FINISH has been passed, it must be repeated until the stream ends. That holds
        // because left stays 0 while further rounds empty the remaining output. Empty input starts
        // with Z_FINISH and still yields a complete gzip stream.
        ret = deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        if (ret == Z_STREAM_ERROR) {
            deflateEnd(&zs);
            throw std::runtime_error("gzip: deflate failed");
        }
        out.insert(out.end(), block, block + (sizeof block - zs.avail_out));
    } while (ret != Z_STREAM_END);
    deflateEnd(&zs);
    return out;
}

std::optional<std::vector<uint8_t>> Gunzip(std::span<const uint8_t> in, size_t maxOutput) {
    // A gzip stream is never empty, not even for empty text, so no input at all counts as damaged.
    if (in.empty()) return std::nullopt;
    z_stream zs{};
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    const uint8_t* next = in.data();
    size_t left = in.size();
    bool ok = false;
    for (;;) {
        Feed(zs, next, left);
        uint8_t block[kBlock];
        zs.next_out = block;
        zs.avail_out = kBlock;
        const int ret = inflate(&zs, Z_NO_FLUSH);
        const size_t got = kBlock - zs.avail_out;
        // Written as a subtraction, which cannot wrap because out never grows past the limit. With
        // a limit of 5000, a first block of 4096 leaves 904: a second block of 904 bytes is
        // accepted, one of 905 fails the whole call. No shortened result is returned.
        if (got > maxOutput - out.size()) break;
        out.insert(out.end(), block, block + got);
        if (ret == Z_STREAM_END) {
            // Input is finished only when zlib has no unread bytes and nothing is waiting to be
            // fed. Otherwise the reset below keeps the unread bytes, and they are parsed as the
            // header of the next member; trailing bytes that are not gzip therefore make the call
            // fail.
            if (zs.avail_in == 0 && left == 0) {
                ok = true;
                break;
            }
            // Another member follows.
            if (inflateReset(&zs) != Z_OK) break;
        } else if (ret != Z_OK) {
            // Z_BUF_ERROR here means the input ran out before the stream ended.
            break;
        }
    }
    inflateEnd(&zs);
    if (!ok) return std::nullopt;
    return out;
}

// --- Brotli ---------------------------------------------------------------------------

std::vector<uint8_t> Brotli(std::span<const uint8_t> in) {
    std::unique_ptr<BrotliEncoderState, decltype(&BrotliEncoderDestroyInstance)> enc(
        BrotliEncoderCreateInstance(nullptr, nullptr, nullptr), &BrotliEncoderDestroyInstance);
    if (!enc) throw std::bad_alloc();
    // Quality runs from 0 to 11, and 5 favours speed over size. The decoder needs none of these
    // settings, so changing them leaves existing data readable.
    BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_QUALITY, 5);
    BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_LGWIN, BROTLI_DEFAULT_WINDOW);
    BrotliEncoderSetParameter(enc.get(), BROTLI_PARAM_MODE, BROTLI_MODE_TEXT);
    std::vector<uint8_t> out;
    size_t availIn = in.size();
    const uint8_t* nextIn = in.data();
    while (!BrotliEncoderIsFinished(enc.get())) {
        uint8_t block[16384];
        size_t availOut = sizeof block;
        uint8_t* nextOut = block;
        // All input is available from the start, so every round asks to finish; the loop goes on
        // only because the output may need more than one block.
        if (!BrotliEncoderCompressStream(enc.get(), BROTLI_OPERATION_FINISH, &availIn, &nextIn, &availOut,
                                         &nextOut, nullptr))
            throw std::runtime_error("brotli: compression failed");
        out.insert(out.end(), block, nextOut);
    }
    return out;
}

std::optional<std::vector<uint8_t>> Unbrotli(std::span<const uint8_t> in, size_t maxOutput) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> dec(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!dec) return std::nullopt;
    std::vector<uint8_t> out;
    size_t availIn = in.size();
    const uint8_t* nextIn = in.data();
    for (;;) {
        uint8_t block[kBlock];
        size_t availOut = kBlock;
        uint8_t* nextOut = block;
        const BrotliDecoderResult r =
            BrotliDecoderDecompressStream(dec.get(), &availIn, &nextIn, &availOut, &nextOut, nullptr);
        // Checked before the result code, so a stream that ends inside this very block is held to
        // the limit too.
        if (static_cast<size_t>(nextOut - block) > maxOutput - out.size()) return std::nullopt;
        out.insert(out.end(), block, nextOut);
        if (r == BROTLI_DECODER_RESULT_SUCCESS) {
            // Bytes after the end of the stream mean the input is not what was written.
            if (availIn != 0) return std::nullopt;
            return out;
        }
        // More input needed with all of it given: the stream is truncated.
        if (r != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
    }
}

}  // namespace

std::string MD5HashString(std::string_view str) {
    return Md5Of(str.data(), str.size());
}

std::string MD5HashBytes(std::span<const uint8_t> bytes) {
    return Md5Of(bytes.data(), bytes.size());
}

std::string MD5HashBytes(const std::vector<uint8_t>* bytes) {
    // A null vector gives an empty string, whereas an empty vector gives the digest of no bytes.
    if (!bytes) return {};
    return MD5HashBytes(std::span<const uint8_t>(*bytes));
}

std::string MD5HashFile(const std::filesystem::path& path) {
    // A plain read-only open: other readers (and writers) are not locked out.
    std::unique_ptr<std::FILE, decltype(&std::fclose)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (f) {
        EVP_MD_CTX& ctx = Md5();
        Md5Begin(ctx);
        uint8_t buf[65536];
        for (;;) {
            const size_t n = std::fread(buf, 1, sizeof buf, f.get());
            Md5Update(ctx, buf, n);
            // A short read means end of file or an error, told apart below. A file of exactly
            // 65536 bytes takes a second read that returns 0, which the update ignores.
            if (n < sizeof buf) break;
        }
        // A directory opens but fails on the first read.
        if (!std::ferror(f.get())) return Md5End(ctx);
    }
    // Reached both when the file cannot be opened and when reading fails. The line goes to the
    // game channel, so with that switch off the empty result is the only sign.
    Debug::Log("File is Error:" + path.string());
    return {};
}

std::string ToBase64(std::span<const uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups before multiplying: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form one 24-bit number that is cut into four 6-bit indices. Bytes 1, 2, 3
        // make 0x010203, indices 0, 16, 8, 3, and so "AQID".
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest) {
        // One or two left-over bytes sit at the top of the group with zeros below. A single 0xFF
        // gives indices 63 and 48, then two padding signs: "/w==".
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::vector<uint8_t> FromBase64(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    uint32_t quad = 0;   // sextets of the current group
    int inQuad = 0;      // how many of them
    int padding = 0;     // '=' seen so far
    size_t symbols = 0;  // non-space characters
    size_t lastOffset = 0;
    // Offsets in the error messages count whitespace too, so they point into the text as it was
    // passed in.
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsBase64Space(c)) continue;
        ++symbols;
        lastOffset = i;
        if (c == '=') {
            // Only the third and fourth character of the last group may be padding.
            if (inQuad < 2)
                NotBase64("'=' at offset " + std::to_string(i) + " where a data character belongs");
            // Padding also counts towards the group, so that "/w==" completes its group of four
            // and is written out below.
            ++padding;
            ++inQuad;
        } else {
            const int v = Sextet(c);
            if (v < 0) {
                // Printed as a number so that a control character or part of a multi-byte
                // character does not end up in the message.
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", c);
                NotBase64(std::string("character ") + hex + " at offset " + std::to_string(i) +
                          " is not in the Base64 alphabet");
            }
            if (padding) NotBase64("data after '=' padding at offset " + std::to_string(i));
            quad = (quad << 6) | static_cast<uint32_t>(v);
            ++inQuad;
        }
        if (inQuad == 4) {
            const int dataChars = 4 - padding;
            // Moves the data bits to where a full group would have them. For "/w==" the two
            // sextets make 0xFF0, shifted by 12 to 0xFF0000, so the top byte is 0xFF and the rest
            // is zero. "/x==" gives 0xFF1000 and is refused for the 0x1000 left over.
            quad <<= 6 * padding;
            out.push_back(static_cast<uint8_t>(quad >> 16));
            if (dataChars >= 3) out.push_back(static_cast<uint8_t>(quad >> 8));
            if (dataChars == 4) out.push_back(static_cast<uint8_t>(quad));
            // The bits a shortened group does not use must be zero, or two texts would
            // decode to the same bytes.
            const uint32_t unused = dataChars == 2 ? (quad & 0xFFFF) : dataChars == 3 ? (quad & 0xFF) : 0;
            if (unused) NotBase64("stray bits in the last character before the padding");
            quad = 0;
            inQuad = 0;
            if (padding) {
                // Padding ends the text.
                for (size_t j = i + 1; j < text.size(); ++j)
                    if (!IsBase64Space(static_cast<unsigned char>(text[j])))
                        NotBase64("data after '=' padding at offset " + std::to_string(j));
                break;
            }
        }
    }
    // An incomplete last group is an error, so text with its padding stripped is refused: "/w"
    // stops here with two characters. Empty or all-space text passes and gives no bytes.
    if (inQuad != 0)
        NotBase64("the length (" + std::to_string(symbols) + " characters) is not a multiple of 4" +
                  (padding ? ", the padding ends at offset " + std::to_string(lastOffset) : std::string()));
    return out;
}

// Accepts any bytes and puts U+FFFD in place of malformed parts. The output can be longer than the
// input, since one bad byte becomes three.
std::string DecodeUtf8(std::span<const uint8_t> b) {
    static constexpr char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(b.size());
    const size_t n = b.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t c = b[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte, which rules out overlong forms,
        // surrogates and values beyond U+10FFFF.
        int len = 0;
        uint8_t lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        }
        // No length was assigned: a stray continuation byte, 0xC0 or 0xC1, which could only begin
        // overlong forms, or 0xF5 and above. One byte is replaced and skipped.
        if (len == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        // Take continuation bytes as long as they fit; a sequence cut short is one
        // maximal ill-formed subpart and gets one replacement.
        int taken = 1;
        while (taken < len && i + taken < n) {
            const uint8_t t = b[i + taken];
            // Only the second byte has the narrowed range. E2 82 41 stops after two bytes, giving
            // one replacement, and 41 is then read as "A". E0 80 80 fails at its second byte, and
            // each of the three bytes ends up as its own replacement.
            const bool fits = taken == 1 ? (t >= lo && t <= hi) : (t >= 0x80 && t <= 0xBF);
            if (!fits) break;
            ++taken;
        }
        if (taken == len)
            out.append(reinterpret_cast<const char*>(&b[i]), len);
        else
            out += kReplacement;
        i += taken;
    }
    return out;
}

std::string Base64Encrypt(std::string_view str) {
    return ToBase64(Bytes(str));
}

// Malformed Base64 throws std::invalid_argument here, unlike in the decompressing functions, while
// bytes that are not UTF-8 are replaced.
std::string Base64Decrypt(std::string_view str) {
    return DecodeUtf8(FromBase64(str));
}

std::string GzipEncrypt(std::string_view text) {
    return ToBase64(Gzip(Bytes(text)));
}

// Returns the gzip bytes that GzipEncrypt would wrap in Base64; the span overload of GzipDecrypt
// reads them back.
std::vector<uint8_t> GzipEncryptByte(std::string_view text) {
    return Gzip(Bytes(text));
}

// An empty result can mean bad Base64, a damaged stream, too much output, lack of memory or text
// that was empty to begin with; the caller cannot tell these apart.
std::string GzipDecrypt(std::string_view text, size_t maxOutput) {
    try {
        const auto bytes = TryFromBase64(text);
        if (!bytes) return {};
        return GzipDecrypt(std::span<const uint8_t>(*bytes), maxOutput);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::string GzipDecrypt(std::span<const uint8_t> gZipBuffer, size_t maxOutput) {
    // Out of memory below the limit fails as a damaged stream does.
    try {
        const auto plain = Gunzip(gZipBuffer, maxOutput);
        // The limit applied to the decompressed bytes; replacements made here can take the
        // returned text beyond it.
        return plain ? DecodeUtf8(*plain) : std::string();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::string CompressBrotliString(std::string_view text) {
    return ToBase64(Brotli(Bytes(text)));
}

std::string DecompressBrotliString(std::string_view text, size_t maxOutput) {
    try {
        const auto bytes = TryFromBase64(text);
        if (!bytes) return {};
        // Brotli data carries no checksum of its content, so damage is noticed only where it
        // breaks the stream's structure or length.
        const auto plain = Unbrotli(*bytes, maxOutput);
        return plain ? DecodeUtf8(*plain) : std::string();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

// Gives 64 hex digits, or an empty string after printing the error to standard output. Failures
// are collected in a string instead of thrown, so that every OpenSSL outcome passes the two frees
// at the end.
std::string Sha256Hmac(std::string_view message, std::string_view secret) {
    static const unsigned char kNoKey = 0;
    std::string error;
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
    EVP_MAC_CTX* ctx = mac ? EVP_MAC_CTX_new(mac) : nullptr;
    std::string hex;
    if (!mac) {
        error = OpenSslError("EVP_MAC_fetch(HMAC)");
    } else if (!ctx) {
        error = OpenSslError("EVP_MAC_CTX_new");
    } else {
        // A writable array because the parameter constructor takes a non-const pointer; the length
        // 0 passed with it tells OpenSSL to measure the string.
        char digest[] = "SHA256";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                     OSSL_PARAM_construct_end()};
        // An empty key is a valid HMAC key; it still needs a pointer, or the call would
        // mean "keep the previous key".
        const unsigned char* key =
            secret.empty() ? &kNoKey : reinterpret_cast<const unsigned char*>(secret.data());
        unsigned char out[EVP_MAX_MD_SIZE];
        size_t outLen = 0;
        if (EVP_MAC_init(ctx, key, secret.size(), params) != 1) {
            error = OpenSslError("HMAC init");
        } else if (!message.empty() &&
                   EVP_MAC_update(ctx, reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size()) != 1) {
            error = OpenSslError("HMAC update");
        } else if (EVP_MAC_final(ctx, out, &outLen, sizeof out) != 1) {
            error = OpenSslError("HMAC final");
        } else {
            hex = Hex(out, outLen);
        }
    }
    // Both calls accept null, so this also covers a failed fetch or a failed context.
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    if (!error.empty()) {
        std::fprintf(stdout, "sha256Hmac exception: %s\n", error.c_str());
        std::fflush(stdout);
        return {};
    }
    return hex;
}

}  // namespace VeskoFramework::Utility::Ecryption
