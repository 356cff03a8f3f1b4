#pragma once
// Unix time stamps in milliseconds and seconds, their local date-time, and count-down
// texts.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/DateTime.h"

namespace VeskoFramework::Utility::DateTime {

// The origin of the stamps of a given date-time: 1970-01-01 00:00:00, unspecified kind.
engine::DateTime& s_startTime();

// Milliseconds (seconds) from 1970-01-01 00:00:00 UTC to now, rounded to the nearest
// integer, a midpoint to the even one.
int64_t GetTimeStamp();
int64_t GetTimeStampSecond();
// Milliseconds (seconds) from s_startTime() to the clock reading of `time`, which is taken
// as it is: a local reading carries the device's UTC offset.
int64_t GetTimeStamp(const engine::DateTime& time);
int64_t GetTimeStampSecond(const engine::DateTime& time);

// The local date-time of a Unix time stamp. Throw std::out_of_range beyond the calendar.
engine::DateTime TimeStampToTime(int64_t timeStamp);
engine::DateTime TimeStampToTimeSecond(int64_t timeStamp);

// `format` (composite format, see engine/core/StringFormat.h) with {0} = minutes and
// {1} = seconds of `left` seconds.
std::string FormatLeftTimeToMinutes(int32_t left, std::string_view format);
// `format` with {0} = hours, {1} = minutes and {2} = seconds of `left` seconds.
std::string FormatLeftTimeToHoure(int32_t left, std::string_view format);

}  // namespace VeskoFramework::Utility::DateTime
