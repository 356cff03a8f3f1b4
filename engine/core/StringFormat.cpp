/*
 * Expands a composite format string in one left-to-right scan, copying literal text and handing
 * each item's argument and format code to FormatValue. That picks between the argument's own text,
 * a one-letter standard format and a custom pattern. Fixed-point, D and custom output go through
 * Decimal, which holds the exact decimal digits, so rounding works on digits and not on binary
 * fractions. No state is kept between calls, and a rejected format leaves through Fail as an
 * exception, so the caller gets no partial text.
 */
#include "engine/core/StringFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

// Being noreturn, this lets switch cases and value-returning functions end in a call to it without
// a break or a return.
[[noreturn]] void Fail(const std::string& what) {
    throw std::invalid_argument("StringFormat: " + what);
}

// A non-negative decimal number: digits without leading zeros (empty for zero) with the
// decimal point after the first `intCount` of them (intCount may be negative or beyond the
// digits: 0.005 is {"5", -2}, 500 is {"5", 3}).
struct Decimal {
    bool negative = false;
    std::string digits;
    int intCount = 0;

    bool IsZero() const { return digits.empty(); }
    // The digit at a position counted from the decimal point: 0 is the units, -1 tenths.
    char DigitAt(int pos) const {
        // For 0.005, stored as {"5", -2}, position -3 gives index -2 - 1 + 3 = 0 and so '5'.
        // Positions outside the stored digits read as '0', so callers can ask for padding places
        // freely.
        const int index = intCount - 1 - pos;
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[index] : '0';
    }
    int IntegerDigits() const { return intCount > 0 ? intCount : 0; }
};

// Restores the form that IsZero and Round rely on: no zeros at either end, and zero as empty
// digits.
void Normalise(Decimal& d) {
    size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    d.digits.erase(0, lead);
    // Leading zeros were counted as digits before the point, so dropping them moves the point:
    // {"0005", 1} becomes {"5", -2}. Trailing zeros can go without touching intCount.
    d.intCount -= static_cast<int>(lead);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) d.intCount = 0;
}

Decimal FromUnsigned(uint64_t v, bool negative) {
    Decimal d;
    d.negative = negative;
    if (v) {
        d.digits = std::to_string(v);
        // Every digit stands before the point at first; Normalise then turns {"500", 3} into {"5",
        // 3}.
        d.intCount = static_cast<int>(d.digits.size());
        Normalise(d);
    }
    return d;
}

// The exact value of a finite double.
Decimal FromDouble(double v) {
    Decimal d;
    d.negative = std::signbit(v);
    // 1074 decimals hold every double exactly; 309 integer digits the largest.
    char buf[1500];
    // The sign is already stored, so only the magnitude is printed. At most 309 + 1 + 1074 = 1384
    // characters are written, which fits the buffer, so the error code needs no check.
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, 1074);
    const std::string_view s(buf, res.ptr - buf);
    const size_t dot = s.find('.');
    d.digits.reserve(s.size());
    for (char c : s)
        if (c != '.') d.digits += c;
    // The leading "0" of a value below one counts here as an integer digit; 0.5 gives {"05", 1},
    // which Normalise makes {"5", 0}.
    d.intCount = static_cast<int>(dot == std::string_view::npos ? s.size() : dot);
    Normalise(d);
    return d;
}

// Rounds to `decimals` places, midpoints away from zero.
void Round(Decimal& d, int decimals) {
    // For 1.25 to one place, {"125", 1} keeps 1 + 1 = 2 digits; the next one is '5', so "12" goes
    // up to "13", which is 1.3.
    const int keep = d.intCount + decimals;  // digits kept
    if (keep >= static_cast<int>(d.digits.size())) return;
    // The first significant digit lies beyond the place that decides the rounding, so the result
    // is zero: 0.004 to one place has keep = -2 + 1 = -1. With keep = 0 the first digit still
    // decides, and 0.06 becomes 0.1.
    if (keep < 0) {
        d.digits.clear();
        Normalise(d);
        return;
    }
    const bool up = d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (up) {
        // Carries through trailing nines. 9.96 to one place keeps "99", which turns to "00"; with
        // no digit left to raise, a '1' goes in front and intCount grows to 2, giving 10.
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.intCount;
        }
    }
    Normalise(d);
}

Decimal ToDecimal(const FormatArg& a) {
    switch (a.kind) {
        case FormatArg::Kind::Signed:
            // The subtraction is done unsigned because negating the smallest int64_t as a signed
            // value would overflow.
            return FromUnsigned(a.i < 0 ? 0 - static_cast<uint64_t>(a.i) : static_cast<uint64_t>(a.i),
                                a.i < 0);
        case FormatArg::Kind::Unsigned:
            return FromUnsigned(a.u, false);
        // Float and Double both land here, a float having been widened without loss. Text must not
        // reach this point; FormatValue returns before that.
        default:
            return FromDouble(a.d);
    }
}

bool IsInteger(const FormatArg& a) {
    return a.kind == FormatArg::Kind::Signed || a.kind == FormatArg::Kind::Unsigned;
}
bool IsNumber(const FormatArg& a) {
    return a.kind != FormatArg::Kind::Text;
}

// NaN and the infinities, which every numeric format shows the same way.
bool NonFinite(const FormatArg& a, std::string& out) {
    // On false, `out` is left untouched and the caller goes on to format the number.
    if (IsInteger(a) || std::isfinite(a.d)) return false;
    out = std::isnan(a.d) ? "NaN" : a.d < 0 ? "-∞" : "∞";
    return true;
}

// The shortest text that reads back as the same value; scientific from 1E+15 (1E+07 for
// float) and below 0.0001, as the platform prints it.
std::string ShortestText(const FormatArg& a) {
    std::string nf;
    if (NonFinite(a, nf)) return nf;
    char buf[64];
    const bool isFloat = a.kind == FormatArg::Kind::Float;
    // A float is printed through the float overload, since the shortest digits depend on the type:
    // 0.1f gives "0.1", while the same value taken as a double would need many more digits.
    const auto res =
        isFloat ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(a.d), std::chars_format::scientific)
                : std::to_chars(buf, buf + sizeof buf, a.d, std::chars_format::scientific);
    const std::string_view s(buf, res.ptr - buf);
    const size_t e = s.find('e');
    std::string mantissa;
    for (char c : s.substr(0, e))
        if (c != '.' && c != '-') mantissa += c;
    // The exponent text has a sign, as in "e+03", which atoi accepts.
    const int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
    // The sign bit is used instead of a comparison, so negative zero prints as "-0".
    const bool negative = std::signbit(a.d);
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    std::string out = negative ? "-" : "";
    // The exponent is that of the first mantissa digit and decides where the point goes. 1234.5
    // has mantissa "12345" and exponent 3, so the point follows four digits; 0.00012 has "12" and
    // -4, so three zeros follow "0."; 1500 has "15" and 3, so two zeros are appended.
    if (exponent >= (isFloat ? 7 : 15) || exponent < -4) {
        out += mantissa[0];
        if (mantissa.size() > 1) out += "." + mantissa.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        const int mag = std::abs(exponent);
        if (mag < 10) out += '0';
        out += std::to_string(mag);
    } else if (exponent < 0) {
        out += "0." + std::string(-exponent - 1, '0') + mantissa;
    } else if (static_cast<int>(mantissa.size()) <= exponent + 1) {
        out += mantissa + std::string(exponent + 1 - mantissa.size(), '0');
    } else {
        out += mantissa.substr(0, exponent + 1) + "." + mantissa.substr(exponent + 1);
    }
    return out;
}

// Fixed-point text of a rounded decimal, optionally grouped by thousands.
std::string FixedText(Decimal d, int decimals, bool group) {
    // Rounding comes before the integer digits are counted because a carry can add one: 999.96
    // with one decimal and grouping becomes "1,000.0".
    Round(d, decimals);
    std::string out;
    // A negative value that rounds to zero loses its sign, so -0.04 with one decimal is "0.0".
    if (d.negative && !d.IsZero()) out += '-';
    // At least one integer digit is shown, which gives "0.50" and not ".50".
    const int intDigits = std::max(d.IntegerDigits(), 1);
    for (int pos = intDigits - 1; pos >= 0; --pos) {
        out += d.DigitAt(pos);
        if (group && pos > 0 && pos % 3 == 0) out += ',';
    }
    if (decimals > 0) {
        out += '.';
        for (int pos = -1; pos >= -decimals; --pos) out += d.DigitAt(pos);
    }
    return out;
}

std::string HexText(const FormatArg& a, bool upper, int minDigits) {
    uint64_t v = a.kind == FormatArg::Kind::Signed ? static_cast<uint64_t>(a.i) : a.u;
    // An int of -1 has 4 bytes, so the mask leaves FFFFFFFF. Eight-byte values skip it, as
    // shifting a 64-bit value by 64 is undefined.
    if (a.bytes < 8) v &= (uint64_t{1} << (8 * a.bytes)) - 1;  // two's complement of the type's width
    static constexpr char kUpper[] = "0123456789ABCDEF";
    static constexpr char kLower[] = "0123456789abcdef";
    std::string digits;
    // The body runs once even for zero, which therefore yields "0".
    do {
        digits.insert(digits.begin(), (upper ? kUpper : kLower)[v & 15]);
        v >>= 4;
    } while (v);
    // Without a precision minDigits is -1, so nothing is padded.
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    return digits;
}

// A custom numeric pattern such as "00", "#,##0.00" or "00:00".
std::string CustomText(const FormatArg& a, std::string_view f) {
    struct Token {
        enum Type { Zero, Hash, Point, Literal } type;
        std::string text;
    };
    std::vector<Token> tokens;
    // firstIntZero is the index of the leftmost '0' among the integer placeholders, or -1;
    // lastFracZero is the 1-based place of the last '0' after the point, or 0.
    int intPlaces = 0, fracPlaces = 0, firstIntZero = -1, lastFracZero = 0;
    bool seenPoint = false, group = false, seenIntPlace = false;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        switch (c) {
            case '0':
            case '#':
                if (seenPoint) {
                    ++fracPlaces;
                    if (c == '0') lastFracZero = fracPlaces;
                } else {
                    if (c == '0' && firstIntZero < 0) firstIntZero = intPlaces;
                    ++intPlaces;
                    seenIntPlace = true;
                }
                tokens.push_back({c == '0' ? Token::Zero : Token::Hash, {}});
                break;
            case '.':
                if (!seenPoint) {
                    seenPoint = true;
                    tokens.push_back({Token::Point, {}});
                } else {
                    tokens.push_back({Token::Literal, "."});
                }
                break;
            case ',': {
                // A separator between integer placeholders turns on grouping; one at the end
                // of them would scale by 1000, which this formatter does not do.
                const size_t next = f.find_first_not_of(',', i);
                // The search above skips a run of commas, so the character after the run decides.
                // A comma before the first integer placeholder or after the point is plain text.
                const bool placeAfter = next != std::string_view::npos && (f[next] == '0' || f[next] == '#');
                if (!seenPoint && seenIntPlace && placeAfter)
                    group = true;
                else if (!seenPoint && seenIntPlace)
                    Fail("scaling commas in \"" + std::string(f) + "\" are not supported");
                else
                    tokens.push_back({Token::Literal, ","});
                break;
            }
            case '\'':
            case '"': {
                const size_t end = f.find(c, i + 1);
                if (end == std::string_view::npos)
                    Fail("unterminated quoted text in \"" + std::string(f) + "\"");
                tokens.push_back({Token::Literal, std::string(f.substr(i + 1, end - i - 1))});
                i = end;
                break;
            }
            case '\\':
                if (i + 1 >= f.size()) Fail("format \"" + std::string(f) + "\" ends with an escape");
                // Takes the character after the backslash as it stands, so "\\0" in source code
                // shows a 0 and is not a placeholder.
                tokens.push_back({Token::Literal, std::string(1, f[++i])});
                break;
            case ';':
            case '%':
                Fail(std::string("'") + c + "' in numeric format \"" + std::string(f) +
                     "\" is not supported");
            case 'E':
            case 'e':
                // Only an E that looks like the start of an exponent is refused; elsewhere the
                // letter is literal text.
                if (i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-' || f[i + 1] == '0'))
                    Fail("exponents in numeric format \"" + std::string(f) + "\" are not supported");
                tokens.push_back({Token::Literal, std::string(1, c)});
                break;
            default:
                tokens.push_back({Token::Literal, std::string(1, c)});
        }
    }

    Decimal d = ToDecimal(a);
    // Rounding to the number of fraction placeholders must come before the digit counts below,
    // since a carry can lengthen the integer part.
    Round(d, fracPlaces);
    // Integer positions shown: every digit of the value, and zeros from the leftmost '0'.
    const int zeroPad = firstIntZero < 0 ? 0 : intPlaces - firstIntZero;
    // "#,##0.00" has 4 integer places with the first '0' at index 3, so zeroPad is 1 and 0.5 shows
    // as "0.50"; "#.00" pads nothing and shows ".50".
    const int shownInt = std::max(d.IntegerDigits(), zeroPad);
    // Fraction positions shown: through the last '0', or the last significant digit.
    int lastDigit = 0;
    for (int k = 1; k <= fracPlaces; ++k)
        if (d.DigitAt(-k) != '0') lastDigit = k;
    // For "0.0##", 1.5 shows one decimal and 1.25 two; the remaining '#' places emit nothing.
    const int shownFrac = std::max(lastFracZero, lastDigit);

    std::string body;
    bool anyDigit = false;
    // Both '0' and '#' come through here: shownInt already covers the zero padding, so positions
    // at or above it are simply skipped. The comma follows the digit and therefore appears only
    // after a shown one.
    auto emitInt = [&](int pos) {
        if (pos >= shownInt) return;
        const char digit = d.DigitAt(pos);
        body += digit;
        anyDigit = anyDigit || digit != '0';
        if (group && pos > 0 && pos % 3 == 0) body += ',';
    };
    int intIndex = 0, fracIndex = 0;
    bool overflowDone = false;
    for (const Token& t : tokens) {
        switch (t.type) {
            case Token::Zero:
            case Token::Hash:
                if (intIndex < intPlaces) {
                    const int pos = intPlaces - 1 - intIndex;
                    // With "00:00" and 12345, the first placeholder stands for position 3, so
                    // position 4 is emitted ahead of it and the result is "123:45".
                    if (!overflowDone) {
                        // Digits beyond the placeholders all go where the first one stands.
                        for (int p = shownInt - 1; p > pos; --p) emitInt(p);
                        overflowDone = true;
                    }
                    emitInt(pos);
                    ++intIndex;
                } else {
                    ++fracIndex;
                    if (fracIndex <= shownFrac) {
                        const char digit = d.DigitAt(-fracIndex);
                        body += digit;
                        anyDigit = anyDigit || digit != '0';
                    }
                }
                break;
            case Token::Point:
                // This also keeps the digits from being lost in a pattern such as ".00", where
                // 12.5 gives "12.50".
                if (!overflowDone) {
                    // No integer placeholders: the integer digits stand before the point.
                    for (int p = shownInt - 1; p >= 0; --p) emitInt(p);
                    overflowDone = true;
                }
                // The point is dropped when no decimals follow, so 5 under "0.##" is "5".
                if (shownFrac > 0) body += '.';
                break;
            case Token::Literal:
                body += t.text;
                break;
        }
    }
    // The minus goes before everything, literals included: -5 under "$0" is "-$5". If only zeros
    // were shown, there is no sign.
    if (d.negative && anyDigit) body.insert(0, "-");
    return body;
}

std::string FormatValue(const FormatArg& a, std::string_view code) {
    if (code.empty()) return FormatArgText(a);
    // Text has no numeric formats: its own formatter gets the code if it has one, otherwise the
    // code is ignored.
    if (!IsNumber(a)) return a.formatted ? a.formatted(code) : a.text;
    // A standard format is one letter and an optional precision of up to two digits.
    const bool standard = std::isalpha(static_cast<unsigned char>(code[0])) && code.size() <= 3 &&
                          code.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
    // Codes that are not a letter with at most two digits are patterns, so NaN and the infinities
    // are handled here before ToDecimal, which needs a finite value.
    if (!standard) {
        std::string nf;
        if (NonFinite(a, nf)) return nf;
        return CustomText(a, code);
    }
    const char letter = code[0];
    const bool hasPrecision = code.size() > 1;
    // The -1 for a missing precision makes the padding tests of D and X fail, while F and N check
    // hasPrecision to fall back to 2.
    const int precision = hasPrecision ? std::atoi(std::string(code.substr(1)).c_str()) : -1;
    std::string nf;
    switch (letter) {
        case 'D':
        case 'd': {
            if (!IsInteger(a)) Fail("format '" + std::string(code) + "' needs an integer");
            const Decimal d = ToDecimal(a);
            // Normalise removed the trailing zeros, so they are put back here: 500 is {"5", 3} and
            // gets 3 - 1 = 2 zeros. For an integer intCount is never below the digit count, so the
            // difference cannot go negative.
            std::string digits = d.IsZero() ? "0" : d.digits + std::string(d.intCount - d.digits.size(), '0');
            if (static_cast<int>(digits.size()) < precision) digits.insert(0, precision - digits.size(), '0');
            // The sign is added after padding and does not count towards the precision: -5 with D3
            // is "-005".
            return (d.negative ? "-" : "") + digits;
        }
        case 'X':
        case 'x':
            if (!IsInteger(a)) Fail("format '" + std::string(code) + "' needs an integer");
            return HexText(a, letter == 'X', precision);
        case 'F':
        case 'f':
            if (NonFinite(a, nf)) return nf;
            return FixedText(ToDecimal(a), hasPrecision ? precision : 2, false);
        case 'N':
        case 'n':
            if (NonFinite(a, nf)) return nf;
            return FixedText(ToDecimal(a), hasPrecision ? precision : 2, true);
        case 'G':
        case 'g':
            // "G" and "G0" both mean the argument's own text; other precisions are refused.
            if (hasPrecision && precision != 0)
                Fail("format '" + std::string(code) + "': G takes no precision here");
            return FormatArgText(a);
        default:
            Fail("unknown numeric format '" + std::string(code) + "'");
    }
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts
// once. Invalid UTF-8 is not detected.
size_t CodePoints(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string FormatArgText(const FormatArg& a) {
    switch (a.kind) {
        case FormatArg::Kind::Signed:
            return std::to_string(a.i);
        case FormatArg::Kind::Unsigned:
            return std::to_string(a.u);
        case FormatArg::Kind::Double:
        case FormatArg::Kind::Float:
            return ShortestText(a);
        case FormatArg::Kind::Text:
            return a.text;
    }
    return a.text;
}

std::string StringFormatArgs(std::string_view format, std::span<const FormatArg> args) {
    constexpr int kLimit = 1'000'000;  // the largest index and width the platform accepts
    std::string out;
    // Only a guess at the final size; the string still grows if the arguments are longer.
    out.reserve(format.size() + 16 * args.size());
    const size_t n = format.size();
    for (size_t i = 0; i < n;) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < n && format[i + 1] == '}') {
                out += '}';
                i += 2;
                continue;
            }
            Fail("unmatched '}' at offset " + std::to_string(i) + " in \"" + std::string(format) + "\"");
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // Kept because `i` moves on while the item is parsed, and error messages should point at
        // its opening brace.
        const size_t start = i;
        auto bad = [&](const char* why) {
            Fail(std::string(why) + " in the item at offset " + std::to_string(start) + " of \"" +
                 std::string(format) + "\"");
        };
        ++i;
        if (i >= n || !IsDigit(format[i])) bad("missing index");
        int index = 0;
        while (i < n && IsDigit(format[i])) {
            index = index * 10 + (format[i] - '0');
            // Checking after each digit also prevents overflow: the value is below 1,000,000
            // before each step, so it stays below 10,000,000.
            if (index >= kLimit) bad("index too large");
            ++i;
        }
        while (i < n && format[i] == ' ') ++i;
        int width = 0;
        if (i < n && format[i] == ',') {
            ++i;
            while (i < n && format[i] == ' ') ++i;
            const bool left = i < n && format[i] == '-';
            if (left) ++i;
            if (i >= n || !IsDigit(format[i])) bad("missing alignment");
            while (i < n && IsDigit(format[i])) {
                width = width * 10 + (format[i] - '0');
                if (width >= kLimit) bad("alignment too large");
                ++i;
            }
            // The sign of width carries the side from here on: negative pads on the right,
            // positive on the left.
            if (left) width = -width;
            while (i < n && format[i] == ' ') ++i;
        }
        std::string_view code;
        if (i < n && format[i] == ':') {
            const size_t codeStart = ++i;
            // The first '}' ends the code even inside quotes or after a backslash, so a pattern
            // cannot contain a brace.
            while (i < n && format[i] != '}') {
                if (format[i] == '{') bad("'{' inside an item's format string");
                ++i;
            }
            // "{0:}" leaves the code empty and so formats just like "{0}".
            code = format.substr(codeStart, i - codeStart);
        }
        if (i >= n || format[i] != '}') bad("unterminated format item");
        ++i;
        // Checked after the whole item has been parsed, so a syntax error in the item is reported
        // ahead of a missing argument.
        if (index >= static_cast<int>(args.size()))
            Fail("index " + std::to_string(index) + " has no argument (" + std::to_string(args.size()) +
                 " given) in \"" + std::string(format) + "\"");
        std::string text = FormatValue(args[index], code);
        const size_t len = CodePoints(text);
        const size_t w = static_cast<size_t>(width < 0 ? -width : width);
        // Width is only a minimum: longer text is never cut. Under "{0,4}" the text "42" gets two
        // spaces in front, under "{0,-4}" two behind.
        if (len < w) {
            if (width > 0) out.append(w - len, ' ');
            out += text;
            if (width < 0) out.append(w - len, ' ');
        } else {
            out += text;
        }
    }
    return out;
}

}  // namespace engine
