/*
 * Implements calendar date-times held as a count of 100 ns ticks: conversion to and from year,
 * month and day, time zone shifts, arithmetic, formatting and parsing. DaysFromCivil and
 * CivilFromDays translate between dates and days since 1970, and kEpochDays moves those days to
 * the year 1 origin of the ticks. Readings of the current time start in UtcNow, which prefers a
 * clock installed in the current runtime to the system clock. Arithmetic throws when it leaves the
 * calendar, zone conversions clamp instead, and TryParse returns false. Stored ticks are never
 * negative, so plain division and remainder split them into day and time of day.
 */
#include "engine/core/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <ostream>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

constexpr int64_t kTicksPerDay = TimeSpan::TicksPerDay;
constexpr int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;
// Days from 0001-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = DateTime::UnixEpochTicks / kTicksPerDay;

// Per runtime, so that a clock a test installs ends with its runtime.
struct ClockState {
    DateTime::Clock clock;
};

// Rounds towards negative infinity, where plain C++ division rounds towards zero. One tick before
// 1970 is -1 / 10,000,000, which must land in second -1; truncation would put it in second 0,
// after the instant it belongs to.
int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil-date algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    // Counts years from March, so that January and February belong to the year before and the leap
    // day is the last day of its year. No later month then depends on whether the year is leap.
    y -= m <= 2;
    // An era is 400 years, or 146097 days, after which the calendar repeats. The -399 makes the
    // division round down for negative years, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // The day within the March-based year, from 0. The factor 153 / 5 follows the 31, 30, 31, 30,
    // 31 day pattern of the months: January gives (153 * 10 + 2) / 5 = 306 days before its first.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Subtracting 719468 makes 1970-01-01 day 0: year 1969 of the March count gives era 4, yoe
    // 369, doy 306 and doe 135080, and 4 * 146097 + 135080 is 719468.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and eras. Day 0 gives doe 135080,
// yoe 369, doy 306 and mp 10, which come out as 1 January 1970.
void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out of the day count before dividing by 365. The last term keeps the
    // final day of an era, 146096, in year 399 rather than opening a year 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted with the year before, so they get their year back here;
    // month must already be set.
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// The process time zone's UTC offset, in seconds, at a Unix time.
int64_t LocalOffsetSeconds(int64_t unixSeconds) {
    // The offset depends on the instant, not just on the zone, since daylight saving changes it.
    // If the time cannot be broken down the result is 0, so the reading is treated as UTC.
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    return tm.tm_gmtoff;
}

// Keeps zone conversions from throwing at the ends of the calendar: MaxValue shifted eight hours
// ahead stays at MaxTicks, where the DateTime constructor would refuse the sum.
int64_t ClampTicks(int64_t ticks) {
    return ticks < DateTime::MinTicks   ? DateTime::MinTicks
           : ticks > DateTime::MaxTicks ? DateTime::MaxTicks
                                        : ticks;
}

int64_t AddChecked(int64_t ticks, int64_t delta) {
    int64_t r;
    // The overflow test has to come first, because r holds the true sum only when the addition did
    // not wrap.
    if (__builtin_add_overflow(ticks, delta, &r) || r < DateTime::MinTicks || r > DateTime::MaxTicks)
        throw std::out_of_range("DateTime arithmetic left the representable range");
    return r;
}

int64_t ScaledTicks(double value, int64_t scale) {
    // Rounds to a whole tick under the current floating-point rounding mode, which by default
    // sends halves to the even neighbour. A value of 1.5 seconds becomes 15,000,000 ticks.
    const double ticks = std::nearbyint(value * static_cast<double>(scale));
    // Anything beyond the whole calendar's span is out of range whatever it is added to.
    constexpr double kSpan = static_cast<double>(DateTime::MaxTicks);
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    // It must precede the cast, since converting a double that does not fit int64_t is undefined.
    // The exact limit is left to AddChecked, as a double cannot hold MaxTicks to the last tick.
    if (!(ticks >= -kSpan && ticks <= kSpan))
        throw std::out_of_range("DateTime arithmetic left the representable range");
    return static_cast<int64_t>(ticks);
}

// --- formatting -------------------------------------------------------------------------

// The device culture is fixed as zh-CN.
constexpr const char* kDayNamesFull[] = {"星期日", "星期一", "星期二", "星期三",
                                         "星期四", "星期五", "星期六"};
constexpr const char* kDayNamesShort[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
constexpr const char* kMonthNamesFull[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                           "七月", "八月", "九月", "十月", "十一月", "十二月"};
constexpr const char* kAm = "上午";
constexpr const char* kPm = "下午";

// Pads with zeros to minDigits but never cuts: 5 at two digits gives 05, and 2024 at three digits
// stays 2024. A minus sign is not counted as a digit.
void AppendNumber(std::string& out, int64_t value, int minDigits) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (value < 0) out += '-';
    if (static_cast<int>(digits.size()) < minDigits) out.append(minDigits - digits.size(), '0');
    out += digits;
}

size_t RepeatCount(std::string_view f, size_t i) {
    size_t n = 1;
    while (i + n < f.size() && f[i + n] == f[i]) ++n;
    return n;
}

// The first UTF-8 sequence of a text.
std::string_view FirstCodePoint(std::string_view s) {
    // The lead byte alone tells how long the sequence is, and std::min keeps a cut-off sequence
    // inside the text. The morning designator, two characters of three bytes each, yields its
    // first three bytes.
    if (s.empty()) return s;
    const unsigned char c = static_cast<unsigned char>(s[0]);
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    return s.substr(0, std::min(n, s.size()));
}

// Standard formats are shorthand for custom patterns, which ToString then runs through its
// ordinary loop. An empty result means the letter is unknown. Quoted parts are copied as they
// stand, so the Z of 'u' is written for every kind and converts nothing.
std::string_view StandardPattern(char c) {
    switch (c) {
        case 'd':
            return "yyyy/M/d";
        case 'D':
            return "yyyy'年'M'月'd'日'";
        case 'f':
            return "yyyy'年'M'月'd'日' H:mm";
        case 'F':
            return "yyyy'年'M'月'd'日' H:mm:ss";
        case 'g':
            return "yyyy/M/d H:mm";
        case 'G':
            return "yyyy/M/d H:mm:ss";
        case 'm':
        case 'M':
            return "M'月'd'日'";
        case 'o':
        case 'O':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK";
        case 's':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't':
            return "H:mm";
        case 'T':
            return "H:mm:ss";
        case 'u':
            return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'y':
        case 'Y':
            return "yyyy'年'M'月'";
        default:
            return {};
    }
}

// --- parsing ----------------------------------------------------------------------------

struct Scanner {
    std::string_view s;
    size_t i = 0;

    bool AtEnd() const { return i == s.size(); }
    bool Eat(char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Between minDigits and maxDigits decimal digits.
    bool Number(int minDigits, int maxDigits, int& value, int* count = nullptr) {
        int n = 0;
        value = 0;
        // Stops at maxDigits and leaves further digits for the next step to refuse: in 20245/1/1
        // the year reads as 2024, and the 5 is then no separator. The cap of seven digits used
        // here also keeps value within int.
        while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
            value = value * 10 + (s[i] - '0');
            ++i;
            ++n;
        }
        if (count) *count = n;
        return n >= minDigits;
    }
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The last second of a day is 23:59:59; neither 24:00 nor a leap second 60 is accepted.
bool ValidTime(int h, int m, int s) {
    return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind)
    : kind_(kind) {
    // The order matters: DaysInMonth is asked only once the month is known to be 1 to 12. 29
    // February 2023 stops here because that month has 28 days.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        throw std::out_of_range("DateTime: the date does not exist");
    if (!ValidTime(hour, minute, second) || millisecond < 0 || millisecond > 999)
        throw std::out_of_range("DateTime: the time of day does not exist");
    // kEpochDays is 719162, so 1970-01-01 is day 719162 and 0001-01-01 is day 0.
    const int64_t days = DaysFromCivil(year, month, day) + kEpochDays;
    ticks_ = days * kTicksPerDay + hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
             second * kTicksPerSecond + millisecond * TimeSpan::TicksPerMillisecond;
}

DateTime::Clock& DateTime::UtcClock() {
    return Runtime::Current().Singleton<ClockState>().clock;
}

DateTime DateTime::UtcNow() {
    // Looks for a runtime and for clock state without requiring either, so the time can be read
    // outside any runtime and before a clock has been installed.
    if (Runtime* rt = Runtime::CurrentOrNull()) {
        if (ClockState* state = rt->FindSingleton<ClockState>(); state && state->clock)
            return state->clock().SpecifyKind(DateTimeKind::Utc);
    }
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
    // Floor rounds to the earlier tick on both sides of 1970, whatever the resolution of the
    // system clock.
    const auto since = std::chrono::floor<Ticks>(std::chrono::system_clock::now().time_since_epoch());
    return DateTime(ClampTicks(UnixEpochTicks + since.count()), DateTimeKind::Utc);
}

DateTime DateTime::Now() {
    // Going through UtcNow makes an installed clock govern Now and Today as well.
    return UtcNow().ToLocalTime();
}

DateTime DateTime::Today() {
    return Now().Date();
}

DateTime::Civil DateTime::ToCivil() const {
    Civil c{};
    CivilFromDays(ticks_ / kTicksPerDay - kEpochDays, c.year, c.month, c.day);
    return c;
}

int DateTime::Year() const {
    return ToCivil().year;
}
int DateTime::Month() const {
    return ToCivil().month;
}
int DateTime::Day() const {
    return ToCivil().day;
}

// Adding 1 matches the enum, where Sunday is 0. For 1970-01-01, (719162 + 1) % 7 is 4, a Thursday.
engine::DayOfWeek DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<engine::DayOfWeek>((ticks_ / kTicksPerDay + 1) % 7);
}

// Measures the distance from 1 January of the same year, so leap days need no case of their own: 1
// March 2024 is day 61, and 1 March 2023 is day 60.
int DateTime::DayOfYear() const {
    const Civil c = ToCivil();
    return static_cast<int>(DaysFromCivil(c.year, c.month, c.day) - DaysFromCivil(c.year, 1, 1)) + 1;
}

DateTime DateTime::Date() const {
    return DateTime(ticks_ - ticks_ % kTicksPerDay, kind_);
}

bool DateTime::IsLeapYear(int year) {
    // Century years are leap only when 400 divides them: 2000 is, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) throw std::out_of_range("DateTime: month must be 1-12");
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime DateTime::ToLocalTime() const {
    if (kind_ == DateTimeKind::Local) return *this;
    // The offset lookup works in whole Unix seconds, while the shift is applied to the full tick
    // count, so the fraction of a second survives.
    const int64_t offset = LocalOffsetSeconds(FloorDiv(ticks_ - UnixEpochTicks, kTicksPerSecond));
    return DateTime(ClampTicks(ticks_ + offset * kTicksPerSecond), DateTimeKind::Local);
}

DateTime DateTime::ToUniversalTime() const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // The offset that applies at the reading taken as UTC, corrected once by the offset
    // that applies at the first guess; this settles every zone whose offset changes by
    // less than a day at a time.
    const int64_t localSeconds = FloorDiv(ticks_ - UnixEpochTicks, kTicksPerSecond);
    int64_t offset = LocalOffsetSeconds(localSeconds);
    // Take a zone going from -5 to -4 hours at 07:00 UTC, and a local reading of 03:30 that day.
    // Read as UTC, 03:30 gives -5, so the first guess is 08:30 UTC; there the offset is -4, and
    // the result becomes 07:30 UTC.
    const int64_t second = LocalOffsetSeconds(localSeconds - offset);
    if (second != offset) offset = second;
    return DateTime(ClampTicks(ticks_ - offset * kTicksPerSecond), DateTimeKind::Utc);
}

DateTime DateTime::Add(TimeSpan span) const {
    return DateTime(AddChecked(ticks_, span.Ticks()), kind_);
}
DateTime DateTime::AddTicks(int64_t ticks) const {
    return DateTime(AddChecked(ticks_, ticks), kind_);
}
DateTime DateTime::AddMilliseconds(double value) const {
    return AddTicks(ScaledTicks(value, TimeSpan::TicksPerMillisecond));
}
DateTime DateTime::AddSeconds(double value) const {
    return AddTicks(ScaledTicks(value, kTicksPerSecond));
}
DateTime DateTime::AddMinutes(double value) const {
    return AddTicks(ScaledTicks(value, TimeSpan::TicksPerMinute));
}
DateTime DateTime::AddHours(double value) const {
    return AddTicks(ScaledTicks(value, TimeSpan::TicksPerHour));
}
DateTime DateTime::AddDays(double value) const {
    return AddTicks(ScaledTicks(value, kTicksPerDay));
}

DateTime DateTime::AddMonths(int months) const {
    const Civil c = ToCivil();
    // Counts months from year 0 in 64 bits, so no int argument can overflow. 2024-01-31 plus one
    // month is 24289, which splits into year 2024 and month 2, and the day drops from 31 to 29.
    const int64_t total = static_cast<int64_t>(c.year) * 12 + (c.month - 1) + months;
    const int64_t year = FloorDiv(total, 12);
    // Must come before the narrowing cast and the DaysInMonth call below, which need a real
    // calendar year.
    if (year < 1 || year > 9999) throw std::out_of_range("DateTime arithmetic left the representable range");
    const int month = static_cast<int>(total - year * 12) + 1;
    const int day = std::min(c.day, DaysInMonth(static_cast<int>(year), month));
    const int64_t days = DaysFromCivil(year, month, day) + kEpochDays;
    // The time of day is carried over untouched; only the date part is rebuilt.
    return DateTime(days * kTicksPerDay + ticks_ % kTicksPerDay, kind_);
}

DateTime DateTime::AddYears(int years) const {
    // Keeps years * 12 within int. A step of more than 10000 years leaves the calendar from any
    // starting point, so nothing valid is refused.
    if (years < -10000 || years > 10000)
        throw std::out_of_range("DateTime arithmetic left the representable range");
    // Inherits the clamping of AddMonths: 29 February 2024 plus one year is 28 February 2025.
    return AddMonths(years * 12);
}

std::string DateTime::ToString() const {
    return ToString("G");
}

std::string DateTime::ToString(std::string_view format) const {
    if (format.empty()) format = "G";
    // A single character is always looked up as a standard format, so a lone custom field needs a
    // second character, as in %d.
    if (format.size() == 1) {
        const std::string_view pattern = StandardPattern(format[0]);
        if (pattern.empty())
            throw std::invalid_argument("DateTime::ToString: unknown standard format '" +
                                        std::string(format) + "'");
        format = pattern;
    }
    const Civil c = ToCivil();
    std::string out;
    for (size_t i = 0; i < format.size();) {
        const char ch = format[i];
        // The length of a run of equal letters selects the form of the field. Each case must
        // advance i past what it has used, or the loop would not end.
        const size_t n = RepeatCount(format, i);
        switch (ch) {
            case 'y':
                if (n == 1)
                    AppendNumber(out, c.year % 100, 1);
                else if (n == 2)
                    AppendNumber(out, c.year % 100, 2);
                else
                    AppendNumber(out, c.year, static_cast<int>(n));
                i += n;
                break;
            case 'M':
                if (n <= 2)
                    AppendNumber(out, c.month, static_cast<int>(n));
                else if (n == 3)
                    out += std::to_string(c.month) + "月";
                else
                    out += kMonthNamesFull[c.month - 1];
                i += n;
                break;
            case 'd':
                if (n <= 2)
                    AppendNumber(out, c.day, static_cast<int>(n));
                else if (n == 3)
                    out += kDayNamesShort[static_cast<int>(DayOfWeek())];
                else
                    out += kDayNamesFull[static_cast<int>(DayOfWeek())];
                i += n;
                break;
            case 'H':
                AppendNumber(out, Hour(), n >= 2 ? 2 : 1);
                i += n;
                break;
            case 'h':
                // A twelve-hour clock has no hour 0: midnight and noon both show 12, and 13 shows
                // 1.
                AppendNumber(out, Hour() % 12 == 0 ? 12 : Hour() % 12, n >= 2 ? 2 : 1);
                i += n;
                break;
            case 'm':
                AppendNumber(out, Minute(), n >= 2 ? 2 : 1);
                i += n;
                break;
            case 's':
                AppendNumber(out, Second(), n >= 2 ? 2 : 1);
                i += n;
                break;
            case 'f':
            case 'F': {
                if (n > 7) throw std::invalid_argument("DateTime::ToString: at most 7 fraction digits");
                int64_t frac = ticks_ % kTicksPerSecond;
                // Dividing drops the digits not asked for, so fractions are cut and not rounded:
                // 1234567 ticks with fff leave 123. The padding below matters as well, since 0.05
                // seconds must give 050 and not 50.
                for (size_t k = n; k < 7; ++k) frac /= 10;
                std::string digits;
                AppendNumber(digits, frac, static_cast<int>(n));
                if (ch == 'F') {
                    while (!digits.empty() && digits.back() == '0') digits.pop_back();
                    // An empty fraction takes its decimal point with it.
                    if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
                }
                out += digits;
                i += n;
                break;
            }
            case 't': {
                const char* designator = Hour() < 12 ? kAm : kPm;
                out += n == 1 ? std::string(FirstCodePoint(designator)) : std::string(designator);
                i += n;
                break;
            }
            case 'K': {
                if (kind_ == DateTimeKind::Utc) {
                    out += 'Z';
                } else if (kind_ == DateTimeKind::Local) {
                    // Derives the offset from the same conversion ToUniversalTime makes, so the
                    // suffix agrees with it. An unspecified reading writes nothing for K.
                    const int64_t offset = (ticks_ - ToUniversalTime().ticks_) / TimeSpan::TicksPerMinute;
                    const int64_t mag = offset < 0 ? -offset : offset;
                    // The sign is written apart from the hours because an offset of -30 minutes
                    // has 0 whole hours and would otherwise lose it. An offset of -210 gives
                    // -03:30.
                    out += offset < 0 ? '-' : '+';
                    AppendNumber(out, mag / 60, 2);
                    out += ':';
                    AppendNumber(out, mag % 60, 2);
                }
                i += n;
                break;
            }
            case 'z':
                throw std::invalid_argument("DateTime::ToString: offsets ('z') are not supported, use 'K'");
            case '\'':
            case '"': {
                // Only the same quote character closes the text, so one kind of quote can stand
                // inside the other. Letters in between are not read as fields.
                const size_t end = format.find(ch, i + 1);
                if (end == std::string_view::npos)
                    throw std::invalid_argument("DateTime::ToString: unterminated quoted text in format");
                out += format.substr(i + 1, end - i - 1);
                i = end + 1;
                break;
            }
            case '\\':
                if (i + 1 >= format.size())
                    throw std::invalid_argument("DateTime::ToString: format ends with an escape");
                out += format[i + 1];
                i += 2;
                break;
            case '%':
                // "%d" is the custom field d on its own, not the standard format.
                ++i;
                break;
            // Copies one byte at a time. The bytes of a multi-byte UTF-8 character match none of
            // the cases above, so such characters pass through whole.
            default:
                out += ch;
                ++i;
        }
    }
    return out;
}

bool DateTime::TryParse(std::string_view text, DateTime& result) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    Scanner sc{text};
    int year, month, day, hour = 0, minute = 0, second = 0;
    int64_t fraction = 0;  // ticks
    DateTimeKind kind = DateTimeKind::Unspecified;
    int64_t offsetMinutes = 0;
    bool hasOffset = false;
    // The year needs exactly four digits, and the separator after it decides which of the two
    // forms must match to the end.
    if (!sc.Number(4, 4, year)) return false;
    if (sc.Eat('/')) {
        // The general form: yyyy/M/d[ H:mm[:ss]]
        if (!sc.Number(1, 2, month) || !sc.Eat('/') || !sc.Number(1, 2, day)) return false;
        if (!sc.AtEnd()) {
            if (!sc.Eat(' ')) return false;
            while (sc.Eat(' ')) {
            }
            if (!sc.Number(1, 2, hour) || !sc.Eat(':') || !sc.Number(2, 2, minute)) return false;
            // Seconds may be left out, but a colon after the minutes promises them, so 8:05: is
            // refused.
            if (sc.Eat(':') && !sc.Number(2, 2, second)) return false;
        }
    } else if (sc.Eat('-')) {
        // ISO 8601: yyyy-MM-dd[THH:mm[:ss[.f]]][Z|+hh:mm|-hh:mm]
        if (!sc.Number(2, 2, month) || !sc.Eat('-') || !sc.Number(2, 2, day)) return false;
        if (sc.Eat('T')) {
            if (!sc.Number(2, 2, hour) || !sc.Eat(':') || !sc.Number(2, 2, minute)) return false;
            if (sc.Eat(':')) {
                if (!sc.Number(2, 2, second)) return false;
                if (sc.Eat('.')) {
                    int digits = 0, value = 0;
                    if (!sc.Number(1, 7, value, &digits)) return false;
                    fraction = value;
                    // Scales the digits read to ticks: .5 is one digit, and six multiplications by
                    // ten make it 5,000,000.
                    for (int k = digits; k < 7; ++k) fraction *= 10;
                }
            }
            if (sc.Eat('Z')) {
                kind = DateTimeKind::Utc;
            } else if (sc.i < text.size() && (text[sc.i] == '+' || text[sc.i] == '-')) {
                const bool negative = text[sc.i] == '-';
                ++sc.i;
                int oh, om;
                if (!sc.Number(2, 2, oh) || !sc.Eat(':') || !sc.Number(2, 2, om) || oh > 14 || om > 59)
                    return false;
                // The offset is kept as signed minutes east of UTC: -03:30 becomes -210.
                offsetMinutes = (negative ? -1 : 1) * (oh * 60 + om);
                hasOffset = true;
            }
        }
    } else {
        return false;
    }
    // Refuses trailing text, including an eighth fraction digit or a Z directly after a bare date.
    if (!sc.AtEnd()) return false;
    // The month is tested before DaysInMonth, which would throw, while this method has to answer
    // with false.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
    if (!ValidTime(hour, minute, second)) return false;
    const int64_t ticks = (DaysFromCivil(year, month, day) + kEpochDays) * kTicksPerDay +
                          hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute +
                          second * kTicksPerSecond + fraction;
    if (hasOffset) {
        // A reading with an offset names an instant; it comes back as local time.
        const int64_t utc = ticks - offsetMinutes * TimeSpan::TicksPerMinute;
        // Checked here because the DateTime constructor would throw: 0001-01-01T00:00+01:00 names
        // an instant before the calendar begins.
        if (utc < MinTicks || utc > MaxTicks) return false;
        result = DateTime(utc, DateTimeKind::Utc).ToLocalTime();
        return true;
    }
    result = DateTime(ticks, kind);
    return true;
}

DateTime DateTime::Parse(std::string_view text) {
    DateTime result;
    if (!TryParse(text, result))
        throw std::invalid_argument("DateTime::Parse: not a date-time: \"" + std::string(text) + "\"");
    return result;
}

std::ostream& operator<<(std::ostream& os, const DateTime& t) {
    return os << t.ToString();
}

}  // namespace engine
