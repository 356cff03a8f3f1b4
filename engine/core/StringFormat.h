#pragma once
// Composite formatting as the platform does it: "{0}", "{1,-8}", "{2:00}", "{3:D2}", "{4:F1}",
// with "{{" and "}}" for literal braces, over numbers, text and anything streamable.
//
// Format items: {index[,alignment][:format]}. A positive alignment right-aligns the text in
// that many characters (code points), a negative one left-aligns it. Numeric formats:
//   D[n]  integers, at least n digits            X[n], x[n]  integers in hexadecimal
//   F[n]  fixed point, n decimals (default 2)    N[n]        F with thousands separators
//   G     the value's own text
//   custom patterns of 0 and # placeholders, '.', ',' grouping, quoted or \-escaped
//   literals and any other literal character ("00", "#,##0.0", "00:00").
// Midpoints round away from zero. A value with ToString(format) (a DateTime) gets the
// item's format string; other text ignores it.
// A malformed format, an index without an argument or a numeric format that does not fit the
// argument throws std::invalid_argument.

#include <concepts>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// One argument, reduced to the kinds the formatter distinguishes. `bytes` keeps the
// width of an integer for hexadecimal output of negative values; `formatted` is the
// value's own ToString(format), for types that have one. It refers to the argument, so a
// FormatArg lives no longer than the call it is made for.
struct FormatArg {
    enum class Kind { Signed, Unsigned, Double, Float, Text };
    Kind kind = Kind::Text;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    int bytes = 0;
    std::string text;
    std::function<std::string(std::string_view)> formatted;
};

template <class T>
concept Streamable = requires(std::ostream& os, const T& v) {
    os << v;
};

// Types modelled on the platform's value types carry their own text conversion.
template <class T>
concept HasToString = requires(const T& v) {
    { v.ToString() } -> std::convertible_to<std::string>;
};
template <class T>
concept HasFormattedToString = requires(const T& v, std::string_view f) {
    { v.ToString(f) } -> std::convertible_to<std::string>;
};

template <class T>
FormatArg MakeFormatArg(const T& value) {
    using U = std::remove_cvref_t<T>;
    FormatArg a;
    if constexpr (std::is_same_v<U, bool>) {
        a.text = value ? "True" : "False";
    } else if constexpr (std::is_same_v<U, char>) {
        a.text = std::string(1, value);
    } else if constexpr (std::is_enum_v<U> && !Streamable<U>) {
        return MakeFormatArg(static_cast<std::underlying_type_t<U>>(value));
    } else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>) {
        a.kind = FormatArg::Kind::Signed;
        a.i = value;
        a.bytes = sizeof(U);
    } else if constexpr (std::is_integral_v<U>) {
        a.kind = FormatArg::Kind::Unsigned;
        a.u = value;
        a.bytes = sizeof(U);
    } else if constexpr (std::is_same_v<U, float>) {
        a.kind = FormatArg::Kind::Float;
        a.d = value;
    } else if constexpr (std::is_floating_point_v<U>) {
        a.kind = FormatArg::Kind::Double;
        a.d = static_cast<double>(value);
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        // A null argument formats as empty text.
    } else if constexpr (std::is_convertible_v<const U&, const char*>) {
        const char* p = value;
        if (p) a.text = p;
    } else if constexpr (std::is_convertible_v<const U&, std::string_view>) {
        a.text = std::string(std::string_view(value));
    } else if constexpr (HasToString<U>) {
        a.text = value.ToString();
        if constexpr (HasFormattedToString<U>)
            a.formatted = [p = &value](std::string_view f) { return std::string(p->ToString(f)); };
    } else {
        static_assert(Streamable<U>, "a format argument needs ToString() or an operator<<");
        std::ostringstream os;
        os << value;
        a.text = std::move(os).str();
    }
    return a;
}

// The argument's own text, as "{0}" shows it.
std::string FormatArgText(const FormatArg& arg);

// The value's own text: numbers as the platform prints them (shortest round-trip form,
// "True"/"False"), text as is, anything else through operator<<.
template <class T>
std::string ToText(const T& value) {
    return FormatArgText(MakeFormatArg(value));
}

std::string StringFormatArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string StringFormat(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return StringFormatArgs(format, {});
    } else {
        const FormatArg list[] = {MakeFormatArg(args)...};
        return StringFormatArgs(format, list);
    }
}

}  // namespace engine
