// gzip streams: decoded within a small output limit; and what is encoded decodes back.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "framework/utility/UtilityEcryption.h"

namespace E = VeskoFramework::Utility::Ecryption;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    std::string plain = E::GzipDecrypt(bytes, 1 << 20);
    if (plain.size() > 3 * (1 << 20)) __builtin_trap();  // U+FFFD is three bytes per bad one
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (E::GzipDecrypt(std::span<const uint8_t>(E::GzipEncryptByte(text))) != E::DecodeUtf8(bytes))
        __builtin_trap();
    return 0;
}
