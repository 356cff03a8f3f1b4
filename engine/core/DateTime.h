#pragma once
// A calendar date-time: ticks of 100 ns since 0001-01-01 00:00:00 in the proleptic Gregorian
// calendar, plus whether the clock reading is UTC, local time or unspecified. Local time is
// the process time zone, as tzset() last read it from TZ.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/TimeSpan.h"

namespace engine {

enum class DateTimeKind { Unspecified, Utc, Local };

enum class DayOfWeek { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

class DateTime {
public:
    static constexpr int64_t MinTicks = 0;
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;      // 9999-12-31 23:59:59.9999999
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 00:00:00

    // 0001-01-01 00:00:00, unspecified.
    constexpr DateTime() = default;
    // Throws std::out_of_range for ticks outside [MinTicks, MaxTicks].
    constexpr explicit DateTime(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified)
        : ticks_(ticks), kind_(kind) {
        if (ticks < MinTicks || ticks > MaxTicks) throw std::out_of_range("DateTime ticks out of range");
    }
    // Throws std::out_of_range for a date or time that does not exist.
    DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
             DateTimeKind kind = DateTimeKind::Unspecified);

    static const DateTime MinValue;
    static const DateTime MaxValue;
    static const DateTime UnixEpoch;  // 1970-01-01 00:00:00 UTC

    // The current time, read from UtcClock().
    static DateTime UtcNow();
    static DateTime Now();    // local
    static DateTime Today();  // local midnight

    // The source of UtcNow() in the current runtime. Empty (the default, and outside any
    // runtime) reads the system clock; tests set a fixed or stepping clock. It must return
    // a UTC reading.
    using Clock = std::function<DateTime()>;
    static Clock& UtcClock();

    int64_t Ticks() const { return ticks_; }
    DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(ticks_ / TimeSpan::TicksPerMillisecond % 1000); }
    engine::DayOfWeek DayOfWeek() const;
    int DayOfYear() const;
    DateTime Date() const;  // midnight of the same day, same kind
    TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);

    // Kind conversions. An unspecified reading counts as UTC for ToLocalTime and as local
    // time for ToUniversalTime. Results outside the range clamp to MinValue/MaxValue.
    DateTime ToLocalTime() const;
    DateTime ToUniversalTime() const;
    DateTime SpecifyKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }

    // Arithmetic keeps the kind. Fractions round to the nearest tick. Throw
    // std::out_of_range when the result leaves [MinValue, MaxValue].
    DateTime Add(TimeSpan span) const;
    DateTime AddTicks(int64_t ticks) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // Calendar months and years; the day clamps to the end of a shorter month.
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;

    DateTime operator+(TimeSpan span) const { return Add(span); }
    DateTime operator-(TimeSpan span) const { return Add(-span); }
    // The difference of the clock readings; kinds are not looked at.
    TimeSpan operator-(const DateTime& other) const { return TimeSpan(ticks_ - other.ticks_); }

    // Comparison is by clock reading only, as with the platform type this stands for.
    bool operator==(const DateTime& other) const { return ticks_ == other.ticks_; }
    auto operator<=>(const DateTime& other) const { return ticks_ <=> other.ticks_; }

    // The device culture's general date and time, "yyyy/M/d H:mm:ss".
    std::string ToString() const;
    // A one-letter standard format (d D f F g G M o s t T u Y) or a custom one: yyyy yy y,
    // MMMM MMM MM M, dddd ddd dd d, HH H, hh h, mm m, ss s, f..fffffff, F..FFFFFFF, tt t, K;
    // names in the zh-CN forms. 'quoted' and "quoted" text, \x and every other character
    // are literal; "%K" is a custom one-field format. std::invalid_argument for an unknown
    // standard format or a malformed custom one.
    std::string ToString(std::string_view format) const;

    // Accepts the general form "yyyy/M/d H:mm[:ss]" (or the date alone) and ISO 8601
    // "yyyy-MM-dd[THH:mm[:ss[.fffffff]]][Z]", with surrounding white space. "Z" gives a
    // UTC reading, everything else an unspecified one. Returns false and leaves `result`
    // alone for anything else, including dates that do not exist.
    static bool TryParse(std::string_view text, DateTime& result);
    // As TryParse, throwing std::invalid_argument on failure.
    static DateTime Parse(std::string_view text);

private:
    struct Civil {
        int year, month, day;
    };
    Civil ToCivil() const;

    int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

inline constexpr DateTime DateTime::MinValue{DateTime::MinTicks};
inline constexpr DateTime DateTime::MaxValue{DateTime::MaxTicks};
inline constexpr DateTime DateTime::UnixEpoch{DateTime::UnixEpochTicks, DateTimeKind::Utc};

// The general text, as ToString().
std::ostream& operator<<(std::ostream& os, const DateTime& t);

}  // namespace engine
