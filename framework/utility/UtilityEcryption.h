#pragma once
// Digests (MD5, HMAC-SHA256), Base64, and gzip and Brotli compression over UTF-8 text.
// "Hex" is lower-case hexadecimal without separators; "bytes" are std::vector<uint8_t>.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace VeskoFramework::Utility::Ecryption {

// Hex MD5 of the text's bytes (32 characters).
std::string MD5HashString(std::string_view str);
// Hex MD5 of the bytes; empty text for a null array.
std::string MD5HashBytes(std::span<const uint8_t> bytes);
std::string MD5HashBytes(const std::vector<uint8_t>* bytes);
// Hex MD5 of a file's contents. When it cannot be opened or read: "File is Error:" + path
// on the game channel, and empty text.
std::string MD5HashFile(const std::filesystem::path& path);

// Standard Base64 ("+", "/", "=" padding) of the text's bytes.
std::string Base64Encrypt(std::string_view str);
// The text of Base64-decoded bytes (invalid UTF-8 becomes U+FFFD). Text that is not
// Base64 throws std::invalid_argument.
std::string Base64Decrypt(std::string_view str);

// What the gzip and Brotli decoders give out at most unless told otherwise: far above any
// archive the game writes, far below what would exhaust a phone's memory.
inline constexpr size_t kMaxDecodedBytes = size_t{64} << 20;

// Base64 of the gzip stream (RFC 1952) of the text.
std::string GzipEncrypt(std::string_view text);
// The gzip stream of the text.
std::vector<uint8_t> GzipEncryptByte(std::string_view text);
// Base64-decode, gunzip, decode UTF-8 (invalid sequences become U+FFFD). Empty text on
// any failure: bad Base64, a damaged or truncated stream, more than maxOutput bytes
// decoded.
std::string GzipDecrypt(std::string_view text, size_t maxOutput = kMaxDecodedBytes);
// Gunzip and decode UTF-8; empty text on any failure (as above). Concatenated members are
// read as one stream, as gunzip does.
std::string GzipDecrypt(std::span<const uint8_t> gZipBuffer, size_t maxOutput = kMaxDecodedBytes);

// Base64 of the Brotli stream (RFC 7932) of the text.
std::string CompressBrotliString(std::string_view text);
// Base64-decode, Brotli-decode, decode UTF-8; empty text on any failure, more than
// maxOutput bytes decoded among them.
std::string DecompressBrotliString(std::string_view text, size_t maxOutput = kMaxDecodedBytes);

// Hex HMAC-SHA256 (RFC 2104) of the message with the secret as key (64 characters). On a
// failure of the digest library: "sha256Hmac exception: " + its message on standard output,
// and empty text.
std::string Sha256Hmac(std::string_view message, std::string_view secret);

// The Base64 codec underneath. Decoding is strict: the standard alphabet only, the length
// a multiple of four, "=" only as the last one or two characters, and no stray bits in
// the last character; ASCII white space is skipped. Anything else throws
// std::invalid_argument naming the fault and its offset.
std::string ToBase64(std::span<const uint8_t> bytes);
std::vector<uint8_t> FromBase64(std::string_view text);

// Bytes as UTF-8 text: every ill-formed sequence (each maximal ill-formed subpart) becomes
// U+FFFD.
std::string DecodeUtf8(std::span<const uint8_t> bytes);

}  // namespace VeskoFramework::Utility::Ecryption
