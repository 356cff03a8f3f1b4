/*
 * Builds, combines and prints spans held as one signed 64-bit tick count. The floating-point
 * factories share one rounding helper, the component constructor sums in 128 bits, and the
 * operators check for overflow. A result outside the tick range throws std::out_of_range instead
 * of wrapping.
 */
#include "engine/core/TimeSpan.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <stdexcept>

namespace engine {
namespace {

TimeSpan FromDoubleTicks(double ticks) {
    // 2^63 is exactly representable; everything at or above it (and NaN) is out of range.
    constexpr double kLimit = 9223372036854775808.0;
    // Under the default rounding mode ties go to the even tick, so 2.5 becomes 2 and 3.5 becomes
    // 4.
    const double rounded = std::nearbyint(ticks);
    // Written as a negated range test because every comparison with NaN is false, which makes NaN
    // throw too. The cast below would be undefined for a value out of range.
    if (!(rounded >= -kLimit && rounded < kLimit)) throw std::out_of_range("TimeSpan overflowed");
    return TimeSpan(static_cast<int64_t>(rounded));
}

}  // namespace

// Only the total has to fit: components may pass their usual range or differ in sign, so 1 day and
// -1 hours give 23 hours.
TimeSpan::TimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds) {
    // The widest input (int32 days) times TicksPerDay still fits a __int128 easily; check the
    // total against the tick range once.
    const __int128 total =
        static_cast<__int128>(days) * TicksPerDay + static_cast<__int128>(hours) * TicksPerHour +
        static_cast<__int128>(minutes) * TicksPerMinute + static_cast<__int128>(seconds) * TicksPerSecond +
        static_cast<__int128>(milliseconds) * TicksPerMillisecond;
    if (total > std::numeric_limits<int64_t>::max() || total < std::numeric_limits<int64_t>::min())
        throw std::out_of_range("TimeSpan overflowed");
    ticks_ = static_cast<int64_t>(total);
}

TimeSpan TimeSpan::FromMilliseconds(double value) {
    return FromDoubleTicks(value * TicksPerMillisecond);
}
TimeSpan TimeSpan::FromSeconds(double value) {
    return FromDoubleTicks(value * TicksPerSecond);
}
TimeSpan TimeSpan::FromMinutes(double value) {
    return FromDoubleTicks(value * TicksPerMinute);
}
TimeSpan TimeSpan::FromHours(double value) {
    return FromDoubleTicks(value * TicksPerHour);
}
TimeSpan TimeSpan::FromDays(double value) {
    return FromDoubleTicks(value * TicksPerDay);
}

TimeSpan TimeSpan::operator+(TimeSpan other) const {
    int64_t r;
    if (__builtin_add_overflow(ticks_, other.ticks_, &r)) throw std::out_of_range("TimeSpan overflowed");
    return TimeSpan(r);
}

TimeSpan TimeSpan::operator-(TimeSpan other) const {
    int64_t r;
    if (__builtin_sub_overflow(ticks_, other.ticks_, &r)) throw std::out_of_range("TimeSpan overflowed");
    return TimeSpan(r);
}

TimeSpan TimeSpan::operator-() const {
    // The minimum has no positive counterpart in 64 bits, so negating it would overflow.
    if (ticks_ == std::numeric_limits<int64_t>::min()) throw std::out_of_range("TimeSpan overflowed");
    return TimeSpan(-ticks_);
}

TimeSpan TimeSpan::Duration() const {
    // MinValue throws here as well, through the unary minus.
    return ticks_ < 0 ? -*this : *this;
}

// For -90061.5 seconds the magnitude splits into 1 day and a rest of 3661.5 seconds, which prints
// as "-1.01:01:01.5000000".
std::string TimeSpan::ToString() const {
    // The magnitude as unsigned, so that MinValue prints too.
    const uint64_t mag = ticks_ < 0 ? 0 - static_cast<uint64_t>(ticks_) : static_cast<uint64_t>(ticks_);
    const uint64_t days = mag / TicksPerDay;
    const uint64_t rest = mag % TicksPerDay;
    const unsigned h = static_cast<unsigned>(rest / TicksPerHour);
    const unsigned m = static_cast<unsigned>(rest / TicksPerMinute % 60);
    const unsigned s = static_cast<unsigned>(rest / TicksPerSecond % 60);
    const unsigned frac = static_cast<unsigned>(rest % TicksPerSecond);
    char buf[64];
    int n = 0;
    if (ticks_ < 0) buf[n++] = '-';
    if (days) n += std::snprintf(buf + n, sizeof buf - n, "%llu.", static_cast<unsigned long long>(days));
    n += std::snprintf(buf + n, sizeof buf - n, "%02u:%02u:%02u", h, m, s);
    // A second has ten million ticks, so seven padded digits keep the place value: 5000 ticks
    // print as ".0005000".
    if (frac) std::snprintf(buf + n, sizeof buf - n, ".%07u", frac);
    return buf;
}

std::ostream& operator<<(std::ostream& os, TimeSpan span) {
    return os << span.ToString();
}

}  // namespace engine
