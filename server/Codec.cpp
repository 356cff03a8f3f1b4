/*
 * Turns bytes into the text and compressed forms the server exchanges and back, on top of zlib and
 * OpenSSL. The functions keep no state between calls. Both decoders report malformed input as
 * nullopt, whereas Gzip, the digests and RandomHex throw std::runtime_error when their library
 * call fails. Digests and random tokens leave through the same Hex helper, so they share one
 * lower-case form.
 */
#include "server/Codec.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <zlib.h>

#include <stdexcept>
#include <vector>

namespace vesko::server {

namespace {

std::string Hex(const unsigned char* data, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out(n * 2, '0');
    for (std::size_t i = 0; i < n; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 15];
    }
    return out;
}

// Accepts the standard and the URL-safe alphabet alike, even mixed in one text. The padding sign
// gives -1 here, so the decoder has to handle it before calling.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

}  // namespace

std::string Codec::Base64Encode(std::string_view bytes) {
    static const char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Adding to i, rather than subtracting from the unsigned size, keeps the bound correct for
    // inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v =
            (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    // One byte left over fills two digits: "M" is 77, giving 77 >> 2 = 19 (T) and (77 & 3) << 4 =
    // 16 (Q), so "TQ==".
    if (i + 1 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> Codec::Base64Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned acc = 0;
    int bits = 0;
    std::size_t padding = 0;
    for (char c : text) {
        if (c == '=') {
            ++padding;
            continue;
        }
        if (c == '\r' || c == '\n') continue;
        int v = Base64Value(c);
        // Once a padding sign has been seen, only more padding or line breaks may follow.
        if (v < 0 || padding > 0) return std::nullopt;
        acc = (acc << 6) | (unsigned)v;
        bits += 6;
        // acc collects six bits per digit and gives up a byte as soon as eight are waiting. For
        // "TQ==", 19 and 16 make 1232 in 12 bits; 1232 >> 4 is 77, "M", with 4 bits left over.
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xff);
        }
    }
    // Six bits left over mean a lone final digit, which cannot hold a byte. Padding itself is
    // optional, so "TQ" decodes like "TQ==".
    if (padding > 2 || bits >= 6) return std::nullopt;
    return out;
}

std::string Codec::Gzip(std::string_view bytes) {
    z_stream zs{};
    // Adding 16 to the 15 window bits makes zlib write a gzip header and trailer instead of its
    // own.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // The buffer must hold the whole result, because deflate is called just once with Z_FINISH and
    // anything but Z_STREAM_END is an error.
    std::string out(deflateBound(&zs, bytes.size()) + 32, '\0');
    zs.next_in = (Bytef*)bytes.data();
    zs.avail_in = (uInt)bytes.size();
    zs.next_out = (Bytef*)out.data();
    zs.avail_out = (uInt)out.size();
    int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

std::optional<std::string> Codec::Gunzip(std::string_view bytes, std::size_t maxBytes, bool* tooLarge) {
    if (tooLarge) *tooLarge = false;
    z_stream zs{};
    // 15 + 32: accept both gzip and zlib headers.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return std::nullopt;
    zs.next_in = (Bytef*)bytes.data();
    zs.avail_in = (uInt)bytes.size();
    std::string out;
    char buf[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = (Bytef*)buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(buf, sizeof buf - zs.avail_out);
        // Checked after each chunk, so a small input that inflates enormously is stopped at most
        // one buffer past the limit.
        if (out.size() > maxBytes) {
            if (tooLarge) *tooLarge = true;
            inflateEnd(&zs);
            return std::nullopt;
        }
        // Input used up with room left in the buffer means the stream ends early. With a full
        // buffer, more output may be pending, so the loop goes round again.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) break;  // truncated input
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

std::string Codec::Md5Hex(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_md5(), nullptr))
        throw std::runtime_error("MD5 failed");
    return Hex(md, n);
}

std::string Codec::HmacSha256Hex(std::string_view key, std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!HMAC(EVP_sha256(), key.data(), (int)key.size(), (const unsigned char*)bytes.data(), bytes.size(), md,
              &n))
        throw std::runtime_error("HMAC failed");
    return Hex(md, n);
}

std::string Codec::RandomHex(std::size_t n) {
    std::vector<unsigned char> buf(n);
    // Throws rather than return a token built from a buffer the generator did not fill.
    if (RAND_bytes(buf.data(), (int)n) != 1) throw std::runtime_error("no random bytes");
    return Hex(buf.data(), n);
}

bool Codec::SafeEquals(std::string_view a, std::string_view b) {
    // Differing lengths return at once; for equal lengths the time does not depend on where the
    // bytes differ.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace vesko::server
