#pragma once
// The one way the engine and the layers above read JSON text they did not write
// themselves (scenes, templates, settings, records, server answers): the text is
// checked for NUL bytes and for nesting deeper than a fixed limit before it is parsed,
// so that a hostile file gives an error naming it instead of overflowing the stack.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// A JSON text that cannot be read; the message starts with the text's origin.
class JsonReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class JsonReader {
public:
    // Far deeper than any file the game ships, far shallower than what the stack holds.
    static constexpr int kMaxDepth = 256;

    // Throw JsonReadError "<origin>: <reason>" on text that is not JSON, holds a NUL byte,
    // nests deeper than maxDepth or has a number out of range. ParseOrdered keeps members
    // in text order, in time linear in the number of members; a repeated key keeps its
    // first place and takes its last value.
    static nlohmann::ordered_json ParseOrdered(std::string_view text, const std::string& origin,
                                               int maxDepth = kMaxDepth);
    static nlohmann::json Parse(std::string_view text, const std::string& origin, int maxDepth = kMaxDepth);

    // The reason the text cannot be parsed safely (empty when it can): a NUL byte or
    // nesting deeper than maxDepth. Does not check the rest of the syntax.
    static std::string CheckShape(std::string_view text, int maxDepth = kMaxDepth);
};

}  // namespace engine
