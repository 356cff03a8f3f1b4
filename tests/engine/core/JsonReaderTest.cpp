// Reading outside JSON text with member order kept: the documents are those the JSON
// library's own parser builds, repeated keys included, and bad text is refused with the
// library's reason after the origin.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/core/JsonReader.h"

using engine::JsonReader;
using engine::JsonReadError;

namespace {

// An object of `n` members whose keys are out of sorted order, so that a reader that
// sorted them or lost their order would show.
std::string WideObject(int n, const std::string& tail = "") {
    std::string text = "{";
    for (int i = 0; i < n; ++i)
        text += "\"k" + std::to_string((i * 7919) % n) + "\":" + std::to_string(i) + ",";
    return text + "\"last\":true" + tail + "}";
}

}  // namespace

TEST(JsonReaderTest, OrderedDocumentsAreTheLibraryParsersMemberForMember) {
    const std::vector<std::string> texts = {
        R"({"b":1,"a":2,"b":3})",
        R"({"a":{"x":1},"b":[{"c":1,"c":2},{}],"a":[true,null,"s"],"z":-0.5})",
        R"({"k":{"deep":{"er":[1,2,{"x":"y","x":{"y":1}}]}},"k":1})",
        R"([{"\u00e9t\u00e9":1},{"\ud83d\ude00":2,"":3,"":4}])",
        R"("just text")",
        "18446744073709551615",
        "[]",
        "{}",
        // Large enough for the member index; the repeats come after it is built.
        WideObject(2000, R"(,"k5":"again","last":{"nested":1},"k1999":[1])"),
        "[" + WideObject(40) + "," + WideObject(17, R"(,"k3":"x")") + "]",
        // Indented as people write it: the whitespace inside strings is the strings'.
        " {\n \"a b\" : [ 1 , -2.5e3 ,\ttrue , false , null ] ,\r\n  \" x \\\" [ { \" : \"\\\\\" } \n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 80));
        nlohmann::ordered_json got = JsonReader::ParseOrdered(text, "test");
        EXPECT_EQ(got.dump(), nlohmann::ordered_json::parse(text).dump());
    }
    auto repeated = JsonReader::ParseOrdered(R"({"b":1,"a":2,"b":3})", "test");
    EXPECT_EQ(repeated.dump(), R"({"b":3,"a":2})") << "first place, last value";
    auto wide = JsonReader::ParseOrdered(WideObject(2000, R"(,"k5":"again")"), "test");
    EXPECT_EQ(wide.size(), 2001u);
    EXPECT_EQ(wide.begin().key(), "k0");
    EXPECT_EQ(std::next(wide.begin()).key(), "k1919");
    EXPECT_EQ(wide["k5"], "again");
}

TEST(JsonReaderTest, BadTextIsRefusedWithTheOriginAndTheReason) {
    struct Case {
        std::string text;
        const char* reason;  // empty: the library's own message
    } cases[] = {
        {R"({"a":)", ""},
        {"[1,]", ""},
        {R"({"a":1}x)", ""},
        {"", ""},
        {R"({"a":1,"a":)", ""},
        {"[1e400]", ""},
        {WideObject(100, R"(,"k3":)"), ""},
        {std::string(300, '[') + std::string(300, ']'), "nested deeper than 256 levels at byte 256"},
        {std::string(R"({"a":1})") + '\0' + R"({"b":2})", "a NUL byte at byte 7 (JSON text has none)"},
        {std::string(R"({"a":"x)") + '\0' + R"("})", "a NUL byte at byte 7 (JSON text has none)"},
        // Tokens that whitespace keeps apart stay apart, and the place is the text's.
        {"[1 2]", ""},
        {"[true false]", ""},
        {"[- 1]", ""},
        {R"(["a" "b"])", ""},
        {"{\n  \"a\": 1\n\n  x }", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        std::string expected = "origin.json: ";
        if (*c.reason) {
            expected += c.reason;
        } else {
            try {
                nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(c.text);
                ADD_FAILURE() << "the library reads it";
            } catch (const nlohmann::json::exception& e) {
                expected += e.what();
            }
        }
        try {
            JsonReader::ParseOrdered(c.text, "origin.json");
            ADD_FAILURE() << "no error";
        } catch (const JsonReadError& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
}
