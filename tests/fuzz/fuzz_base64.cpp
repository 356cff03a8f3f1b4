// Base64 text: strict decoding accepts or throws std::invalid_argument; what it accepts
// encodes back to the same text (white space aside), and every byte string round-trips.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/utility/UtilityEcryption.h"

namespace E = VeskoFramework::Utility::Ecryption;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        std::vector<uint8_t> decoded = E::FromBase64(text);
        std::string compact;
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') compact += c;
        if (E::ToBase64(decoded) != compact) __builtin_trap();
    } catch (const std::invalid_argument&) {
    }
    std::span<const uint8_t> bytes(data, size);
    std::vector<uint8_t> back = E::FromBase64(E::ToBase64(bytes));
    if (!std::equal(back.begin(), back.end(), bytes.begin(), bytes.end())) __builtin_trap();
    (void)E::Base64Decrypt(E::Base64Encrypt(text));
    return 0;
}
