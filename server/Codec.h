#pragma once
// Encodings and digests the server's formats need: Base64, gzip, MD5 and HMAC-SHA256
// in lower-case hex, and random tokens.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vesko::server {

class Codec {
public:
    static std::string Base64Encode(std::string_view bytes);
    // nullopt when the text is not Base64.
    static std::optional<std::string> Base64Decode(std::string_view text);
    static std::string Gzip(std::string_view bytes);
    // nullopt when the data is not gzip (or zlib) data, or inflates past `maxBytes`.
    static std::optional<std::string> Gunzip(std::string_view bytes, std::size_t maxBytes,
                                             bool* tooLarge = nullptr);
    static std::string Md5Hex(std::string_view bytes);
    static std::string HmacSha256Hex(std::string_view key, std::string_view bytes);
    // `n` random bytes from the system's generator, in hex.
    static std::string RandomHex(std::size_t n);
    // Constant-time comparison for signatures.
    static bool SafeEquals(std::string_view a, std::string_view b);
};

}  // namespace vesko::server
