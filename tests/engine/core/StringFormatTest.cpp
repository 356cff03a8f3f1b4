// Composite formatting: placeholders, alignment, numeric formats, escapes and the
// errors a malformed format raises.

#include "engine/core/StringFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

#include "engine/core/DateTime.h"

namespace engine {
namespace {

// Has a stream operator but no ToString, so it shows that a value of such a type is formatted
// through operator<<.
struct Point {
    int x, y;
};
std::ostream& operator<<(std::ostream& os, const Point& p) {
    return os << "(" << p.x << "," << p.y << ")";
}

// Digit placeholders fill from the right: 125 with 00:00 puts 25 after the literal colon and pads
// the rest to 01. A # shows nothing for an insignificant zero, so 0 becomes empty text with # but
// 0 with #0. The sign is dropped when 0.00 rounds -0.001 to zero, while plain {0} keeps the sign
// of -0.0. Hexadecimal uses the argument's width: -1 gives 8 digits as an int and 16 as an
// int64_t.
TEST(StringFormat, FormatsPlaceholdersAlignmentAndNumbers) {
    // The StringFormat calls run while the table is built, so one that throws ends the test before
    // the results are compared.
    const struct {
        std::string got, want;
    } cases[] = {
        // placeholders, reuse, order, escapes
        {StringFormat("{0}:{1}", 2, 5), "2:5"},
        {StringFormat("{1}-{0}-{1}", "a", "b"), "b-a-b"},
        {StringFormat("{{{0}}} {{}}", 7), "{7} {}"},
        {StringFormat("no items"), "no items"},
        // alignment counts characters, not bytes
        {StringFormat("[{0,5}]", 42), "[   42]"},
        {StringFormat("[{0,-5}]", 42), "[42   ]"},
        {StringFormat("[{0,4}]", "中文"), "[  中文]"},
        {StringFormat("[{0,2}]", "long"), "[long]"},
        {StringFormat("[{0 , -3 :00}]", 5), "[05 ]"},
        // zero padding
        {StringFormat("{0:00}:{1:00}", 2, 5), "02:05"},
        {StringFormat("{0:D2}:{1:d3}", 2, 5), "02:005"},
        {StringFormat("{0:00}", 125), "125"},
        {StringFormat("{0:D2}", -5), "-05"},
        {StringFormat("{0:00}", -5), "-05"},
        {StringFormat("{0:00:00}", 125), "01:25"},
        {StringFormat("{0:#}", 0), ""},
        {StringFormat("{0:#0}", 0), "0"},
        {StringFormat("{0:0#}", 5), "05"},
        {StringFormat("{0:D}", std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {StringFormat("{0:D}", std::numeric_limits<uint64_t>::max()), "18446744073709551615"},
        // hexadecimal, two's complement of the argument's own width
        {StringFormat("{0:X}", 255), "FF"},
        {StringFormat("{0:x4}", 255), "00ff"},
        {StringFormat("{0:X}", -1), "FFFFFFFF"},
        {StringFormat("{0:X}", int64_t{-1}), "FFFFFFFFFFFFFFFF"},
        // fixed point, grouping, custom decimals; midpoints away from zero
        {StringFormat("{0:F}", 1.005), "1.00"},  // 1.005 is a little below the midpoint
        {StringFormat("{0:F2}", 0.125), "0.13"},
        {StringFormat("{0:F0}", 2.5), "3"},
        {StringFormat("{0:F0}", -2.5), "-3"},
        {StringFormat("{0:F1}", 7), "7.0"},
        {StringFormat("{0:N}", 1234567.891), "1,234,567.89"},
        {StringFormat("{0:N0}", -1234), "-1,234"},
        {StringFormat("{0:#,##0}", 1234567), "1,234,567"},
        {StringFormat("{0:0.00}", 3.14159), "3.14"},
        {StringFormat("{0:0.0#}", 1.5), "1.5"},
        {StringFormat("{0:0.##}", 1.0), "1"},
        {StringFormat("{0:.00}", 0.5), ".50"},
        {StringFormat("{0:0.00}", -0.001), "0.00"},
        {StringFormat("{0:0'%'}", 50), "50%"},
        {StringFormat("{0:0\\#}", 3), "3#"},
        {StringFormat("{0:0.0}", 99.96), "100.0"},
        // the values' own text
        {StringFormat("{0}", 1.5), "1.5"},
        {StringFormat("{0}", 0.1), "0.1"},
        {StringFormat("{0}", 0.1f), "0.1"},
        {StringFormat("{0}", 1e15), "1E+15"},
        {StringFormat("{0}", 123456789012345.0), "123456789012345"},
        {StringFormat("{0}", 1e-5), "1E-05"},
        {StringFormat("{0}", 0.0001), "0.0001"},
        {StringFormat("{0}", 1e7f), "1E+07"},
        {StringFormat("{0}", -0.0), "-0"},
        {StringFormat("{0}", std::nan("")), "NaN"},
        {StringFormat("{0}", -std::numeric_limits<double>::infinity()), "-∞"},
        {StringFormat("{0} {1}", true, false), "True False"},
        {StringFormat("{0}{1}", 'x', std::string("yz")), "xyz"},
        {StringFormat("[{0}]", nullptr), "[]"},
        {StringFormat("[{0}]", static_cast<const char*>(nullptr)), "[]"},
        {StringFormat("{0}", Point{1, 2}), "(1,2)"},
        {StringFormat("{0:00}", "text"), "text"},  // format strings of text are ignored
        {StringFormat("{0:G}", 2.5), "2.5"},
        // values with their own ToString, and ToString(format)
        {StringFormat("{0}", DateTime(2024, 3, 5, 7, 8, 9)), "2024/3/5 7:08:09"},
        {StringFormat("{0:yyyy-MM-dd}|{0:HH:mm}", DateTime(2024, 3, 5, 7, 8, 9)), "2024-03-05|07:08"},
        {StringFormat("{0,10}", TimeSpan::FromSeconds(90)), "  00:01:30"},
    };
    // EXPECT_EQ lets the loop go on, so one run reports every mismatch.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(StringFormat, MalformedFormatsThrow) {
    // Each format gets the single argument 5, so {1} and {1000000} fail on the index alone. A
    // space before the index is refused although spaces after it are accepted, as in {0 , -3 :00}.
    // G is valid but G5 is not, and custom formats with a second section, a bare percent sign, an
    // exponent or a trailing comma are refused rather than partly applied.
    const char* bad[] = {
        "{",      "}",        "{0",      "{0}}",      "{x}",    "{ 0}",      "{-1}",
        "{0,}",   "{0,x}",    "{1}",     "{0:{}",     "a } b",  "{0:Q}",     "{0:0;0}",
        "{0:0%}", "{0:0E+0}", "{0:00,}", "{0:'open}", "{0:G5}", "{1000000}",
    };
    for (const char* f : bad) {
        // Adds the format to a failure message, which would otherwise show only the variable f.
        SCOPED_TRACE(f);
        EXPECT_THROW(StringFormat(f, 5), std::invalid_argument);
    }
    // Integer-only formats on a floating-point value.
    EXPECT_THROW(StringFormat("{0:D2}", 1.5), std::invalid_argument);
    // The same {0:X} accepts 255, so it is the argument's type that is refused.
    EXPECT_THROW(StringFormat("{0:X}", 1.5), std::invalid_argument);
    // The message names the problem and the format.
    try {
        // Two arguments make 0 and 1 the valid indexes, so 2 is the first one past the end. FAIL
        // is reached only if nothing was thrown.
        StringFormat("{2}", 1, 2);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("index 2"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace engine
