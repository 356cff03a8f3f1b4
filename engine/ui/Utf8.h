#pragma once
// UTF-8 to code points and back, for text that is laid out or edited character by
// character. Malformed bytes decode as U+FFFD.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Utf8 {
public:
    static std::u32string Decode(std::string_view text);
    static void Append(std::string& out, char32_t codepoint);
    static std::string Encode(std::u32string_view text);
    static size_t Length(std::string_view text) { return Decode(text).size(); }
};

}  // namespace engine
