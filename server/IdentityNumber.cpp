/*
 * Validates resident identity numbers, reads the birth date out of them and screens real-name
 * text. Check tests length, characters, the check character and then the date, and stops at the
 * first problem; AgeOn works on the Result that it filled. PlausibleName stands apart: it decodes
 * UTF-8 and classifies one code point at a time. Nothing is kept between calls.
 */
#include "server/IdentityNumber.h"

#include <cctype>

namespace vesko::server {

namespace {

bool IsLeap(int y) {
    // A century year must divide by 400, so 2000 is a leap year and 1900 is not.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool ValidDate(int y, int m, int d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || m < 1 || m > 12 || d < 1) return false;
    // The month indexes days, so its range has to be checked before this line.
    int limit = days[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
    return d <= limit;
}

int Digits(std::string_view s, std::size_t at, std::size_t n) {
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
    return v;
}

bool AllDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Decodes one UTF-8 code point; returns 0 on malformed input.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    unsigned char c = s[i];
    // The high bits of the lead byte give the number of continuation bytes; a stray continuation
    // byte ends up as -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + extra >= s.size()) return 0;
    // The mask narrows as the sequence grows. For C2 B7, extra is 1, so C2 & 1F = 2, and (2 << 6)
    // | 37 gives B7, the middle dot.
    char32_t cp = extra == 0 ? c : c & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = s[i + k];
        if ((cc >> 6) != 2) return 0;
        cp = (cp << 6) | (cc & 0x3f);
    }
    i += extra + 1;
    return cp;
}

bool IsNameLetter(char32_t cp) {
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) return true;
    if (cp >= 0x3400 && cp <= 0x4DBF) return true;                           // CJK extension A
    if (cp >= 0x4E00 && cp <= 0x9FFF) return true;                           // CJK unified ideographs
    if (cp >= 0x20000 && cp <= 0x3134F) return true;                         // CJK extensions B-G
    if (cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7) return true;  // Latin with diacritics
    return false;
}

bool IsNameSeparator(char32_t cp) {
    return cp == 0xB7 || cp == 0x30FB || cp == 0x2022 || cp == ' ' || cp == '-' || cp == '.';
}

}  // namespace

// Needs 17 decimal digits, which Check verifies before calling. A weighted sum of 167 leaves 167 %
// 11 = 2, and table[2] is 'X'.
char IdentityNumber::CheckCharacter(std::string_view first17) {
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char table[] = "10X98765432";
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (first17[i] - '0') * weights[i];
    return table[sum % 11];
}

IdentityNumber::Result IdentityNumber::Check(std::string_view number, int todayYmd) {
    Result r;
    if (number.size() == 18) {
        std::string_view body = number.substr(0, 17);
        char last = (char)std::toupper((unsigned char)number[17]);
        if (!AllDigits(body) || !(std::isdigit((unsigned char)last) || last == 'X')) {
            r.problem = Problem::Characters;
            return r;
        }
        if (CheckCharacter(body) != last) {
            r.problem = Problem::CheckDigit;
            return r;
        }
        r.birthYear = Digits(number, 6, 4);
        r.birthMonth = Digits(number, 10, 2);
        r.birthDay = Digits(number, 12, 2);
        r.canonical = std::string(body) + last;
    } else if (number.size() == 15) {
        if (!AllDigits(number)) {
            r.problem = Problem::Characters;
            return r;
        }
        // The legacy form has a two-digit year; every such number was issued to someone born in the 1900s.
        r.birthYear = 1900 + Digits(number, 6, 2);
        r.birthMonth = Digits(number, 8, 2);
        r.birthDay = Digits(number, 10, 2);
        // The legacy form has no check character to test and keeps its 15 digits here.
        r.canonical = std::string(number);
    } else {
        r.problem = Problem::Length;
        return r;
    }
    // Packed as yyyymmdd, dates compare as plain integers: 17 May 1990 becomes 19900517.
    if (number[0] == '0' || !ValidDate(r.birthYear, r.birthMonth, r.birthDay) ||
        r.birthYear * 10000 + r.birthMonth * 100 + r.birthDay > todayYmd) {
        // The birth fields keep the rejected values, so callers must look at ok() before using
        // them.
        r.problem = Problem::BirthDate;
        r.canonical.clear();
    }
    return r;
}

int IdentityNumber::AgeOn(const Result& r, int todayYmd) {
    int y = todayYmd / 10000, md = todayYmd % 10000;
    int age = y - r.birthYear;
    // Born 2010-06-15 and asked on 2024-06-14, 614 < 615 turns 14 into 13.
    if (md < r.birthMonth * 100 + r.birthDay) --age;
    return age;
}

bool IdentityNumber::PlausibleName(std::string_view utf8) {
    std::size_t i = 0;
    int count = 0;
    bool lastWasSeparator = true;  // no leading separator
    while (i < utf8.size()) {
        char32_t cp = NextCodePoint(utf8, i);
        if (cp == 0) return false;
        if (IsNameLetter(cp)) {
            lastWasSeparator = false;
        } else if (IsNameSeparator(cp)) {
            // Two separators in a row fail here, and so does a leading one, because the flag
            // starts out true.
            if (lastWasSeparator) return false;
            lastWasSeparator = true;
        } else {
            return false;
        }
        // The limit counts code points, separators included, not bytes.
        if (++count > 30) return false;
    }
    return count > 0 && !lastWasSeparator;
}

}  // namespace vesko::server
