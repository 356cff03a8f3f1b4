#include "framework/utility/UtilityDateTime.h"

#include <stdexcept>

#include "engine/core/Runtime.h"
#include "engine/core/StringFormat.h"

namespace VeskoFramework::Utility::DateTime {
namespace {

struct State {
    engine::DateTime s_startTime{1970, 1, 1};
};

// ticks / unit rounded to the nearest integer, a midpoint to the even one; exact, where
// going through a double would lose the last bits of a present-day tick count.
int64_t RoundHalfEven(int64_t ticks, int64_t unit) {
    int64_t q = ticks / unit;
    int64_t r = ticks % unit;
    if (r < 0) {
        --q;
        r += unit;
    }
    if (2 * r > unit || (2 * r == unit && (q & 1))) ++q;
    return q;
}

// In integers: a present-day stamp times 10^4 no longer fits a double's mantissa.
int64_t ToTicks(int64_t stamp, int64_t unit) {
    int64_t ticks;
    if (__builtin_mul_overflow(stamp, unit, &ticks))
        throw std::out_of_range("time stamp " + std::to_string(stamp) + " is beyond the calendar");
    return ticks;
}

int64_t SinceEpochTicks() {
    return engine::DateTime::UtcNow().Ticks() - engine::DateTime::UnixEpochTicks;
}

}  // namespace

engine::DateTime& s_startTime() {
    return engine::Runtime::Current().Singleton<State>().s_startTime;
}

int64_t GetTimeStamp() {
    return RoundHalfEven(SinceEpochTicks(), engine::TimeSpan::TicksPerMillisecond);
}

int64_t GetTimeStampSecond() {
    return RoundHalfEven(SinceEpochTicks(), engine::TimeSpan::TicksPerSecond);
}

int64_t GetTimeStamp(const engine::DateTime& time) {
    return RoundHalfEven((time - s_startTime()).Ticks(), engine::TimeSpan::TicksPerMillisecond);
}

int64_t GetTimeStampSecond(const engine::DateTime& time) {
    return RoundHalfEven((time - s_startTime()).Ticks(), engine::TimeSpan::TicksPerSecond);
}

engine::DateTime TimeStampToTime(int64_t timeStamp) {
    return engine::DateTime::UnixEpoch.AddTicks(ToTicks(timeStamp, engine::TimeSpan::TicksPerMillisecond))
        .ToLocalTime();
}

engine::DateTime TimeStampToTimeSecond(int64_t timeStamp) {
    return engine::DateTime::UnixEpoch.AddTicks(ToTicks(timeStamp, engine::TimeSpan::TicksPerSecond))
        .ToLocalTime();
}

std::string FormatLeftTimeToMinutes(int32_t left, std::string_view format) {
    return engine::StringFormat(format, left / 60, left % 60);
}

std::string FormatLeftTimeToHoure(int32_t left, std::string_view format) {
    return engine::StringFormat(format, left / 3600, left % 3600 / 60, left % 60);
}

}  // namespace VeskoFramework::Utility::DateTime
