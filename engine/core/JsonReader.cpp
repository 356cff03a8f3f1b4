/*
 * Checks JSON text with one linear scan, then hands it to the nlohmann parser, turning a failure
 * of either into a JsonReadError that starts with the origin. Parse and ParseOrdered differ only
 * in the document type they ask ParseChecked for.
 */
#include "engine/core/JsonReader.h"

namespace engine {

namespace {
template <class J>
J ParseChecked(std::string_view text, const std::string& origin, int maxDepth) {
    std::string why = JsonReader::CheckShape(text, maxDepth);
    if (!why.empty()) throw JsonReadError(origin + ": " + why);
    // Both document types throw the same library exception class, so one handler serves both.
    try {
        return J::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // parse_error for bad syntax, out_of_range for a number too large for a double.
        throw JsonReadError(origin + ": " + e.what());
    }
}
}  // namespace

std::string JsonReader::CheckShape(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // The parser takes a NUL for the end of the text and would ignore what follows.
        if (c == '\0') return "a NUL byte at byte " + std::to_string(i) + " (JSON text has none)";
        // Brackets inside a string do not nest, and an escaped quote does not end it.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, the text "[[[" fails at byte 2, its third bracket.
            if (++depth > maxDepth)
                return "nested deeper than " + std::to_string(maxDepth) + " levels at byte " +
                       std::to_string(i);
        } else if (c == ']' || c == '}') {
            // A stray closer must not take the depth below zero, which would let later text nest
            // deeper than the limit; the parser reports the closer itself.
            if (depth > 0) --depth;
        }
    }
    return {};
}

nlohmann::ordered_json JsonReader::ParseOrdered(std::string_view text, const std::string& origin,
                                                int maxDepth) {
    return ParseChecked<nlohmann::ordered_json>(text, origin, maxDepth);
}

nlohmann::json JsonReader::Parse(std::string_view text, const std::string& origin, int maxDepth) {
    return ParseChecked<nlohmann::json>(text, origin, maxDepth);
}

}  // namespace engine
