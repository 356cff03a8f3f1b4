#pragma once
// A signed length of time in ticks of 100 ns: the difference of two date-times, and what
// date-time arithmetic adds.

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace engine {

class TimeSpan {
public:
    static constexpr int64_t TicksPerMillisecond = 10'000;
    static constexpr int64_t TicksPerSecond = 1'000 * TicksPerMillisecond;
    static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
    static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
    static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
    // Throws std::out_of_range when the total does not fit the tick range.
    TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds = 0);

    static constexpr TimeSpan FromTicks(int64_t ticks) { return TimeSpan(ticks); }
    // These round to the nearest tick; std::out_of_range when the value is outside the
    // tick range or not a number.
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromDays(double value);

    static const TimeSpan Zero;
    static const TimeSpan MinValue;
    static const TimeSpan MaxValue;

    constexpr int64_t Ticks() const { return ticks_; }
    // Components, truncated toward zero and carrying the sign of the whole span.
    int32_t Days() const { return static_cast<int32_t>(ticks_ / TicksPerDay); }
    int32_t Hours() const { return static_cast<int32_t>(ticks_ / TicksPerHour % 24); }
    int32_t Minutes() const { return static_cast<int32_t>(ticks_ / TicksPerMinute % 60); }
    int32_t Seconds() const { return static_cast<int32_t>(ticks_ / TicksPerSecond % 60); }
    int32_t Milliseconds() const { return static_cast<int32_t>(ticks_ / TicksPerMillisecond % 1000); }

    double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
    double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
    double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
    double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
    double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }

    // Throw std::out_of_range on overflow.
    TimeSpan operator+(TimeSpan other) const;
    TimeSpan operator-(TimeSpan other) const;
    TimeSpan operator-() const;
    TimeSpan& operator+=(TimeSpan other) { return *this = *this + other; }
    TimeSpan& operator-=(TimeSpan other) { return *this = *this - other; }
    TimeSpan Duration() const;

    constexpr auto operator<=>(const TimeSpan&) const = default;

    // "[-][d.]hh:mm:ss[.fffffff]", the constant form of the platform.
    std::string ToString() const;

private:
    int64_t ticks_ = 0;
};

std::ostream& operator<<(std::ostream& os, TimeSpan span);

inline constexpr TimeSpan TimeSpan::Zero{0};
inline constexpr TimeSpan TimeSpan::MinValue{INT64_MIN};
inline constexpr TimeSpan TimeSpan::MaxValue{INT64_MAX};

}  // namespace engine
