// Time stamps against a fixed clock (rounding of halves to even), stamps of given
// date-times against the unconverted origin, back to local time, and count-down texts.

#include "ScopedTimeZone.h"
#include "TestRuntime.h"
#include "framework/utility/UtilityDateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/core/Runtime.h"

namespace VeskoFramework {
namespace {

namespace T = Utility::DateTime;
using engine::DateTime;
using engine::DateTimeKind;

using ScopedTz = vesko::test::ScopedTimeZone;

class UtilityDateTime : public ::testing::Test {
protected:
    // Stops the clock at `ticks` after 1970-01-01 00:00:00 UTC.
    void ClockAt(int64_t ticksSinceEpoch) {
        const DateTime at(DateTime::UnixEpochTicks + ticksSinceEpoch, DateTimeKind::Utc);
        DateTime::UtcClock() = [at] { return at; };
    }

    ScopedTz tz_{"CST-8"};  // UTC+8, the device zone of these tests
    engine::Runtime rt_{vesko::test::QuietOptions()};
};

TEST_F(UtilityDateTime, CurrentStampsRoundHalvesToEven) {
    constexpr int64_t ms = 10'000, s = 10'000'000;
    const struct {
        int64_t ticks;  // after the epoch
        int64_t stamp, stampSecond;
    } cases[] = {
        {1 * s + 500 * ms, 1500, 2},  // 00:00:01.5
        {2 * s + 500 * ms, 2500, 2},  // 00:00:02.5
        {3 * s + 500 * ms, 3500, 4},
        {2 * s + 499 * ms, 2499, 2},
        {2 * s + 501 * ms, 2501, 3},
        {5000, 0, 0},   // 0.5 ms
        {15000, 2, 0},  // 1.5 ms
        {14999, 1, 0},
        {-5000, 0, 0},  // before the epoch: -0.5 ms
        {-15000, -2, 0},
        {-(1 * s + 500 * ms), -1500, -2},
        // A present-day clock reading: exact, where a double of the ticks would not be.
        {(DateTime(2024, 5, 6, 12, 34, 56, 789) - DateTime(1970, 1, 1)).Ticks() + 5000, 1714998896790,
         1714998897},
        {(DateTime(2024, 5, 6, 12, 34, 56, 789) - DateTime(1970, 1, 1)).Ticks() + 4999, 1714998896789,
         1714998897},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        ClockAt(c.ticks);
        EXPECT_EQ(T::GetTimeStamp(), c.stamp);
        EXPECT_EQ(T::GetTimeStampSecond(), c.stampSecond);
    }
}

TEST_F(UtilityDateTime, StampsOfGivenTimesTakeTheReadingUnconverted) {
    EXPECT_EQ(T::GetTimeStamp(DateTime(1970, 1, 1, 0, 0, 1, 500)), 1500);
    EXPECT_EQ(T::GetTimeStampSecond(DateTime(1970, 1, 1, 0, 0, 2, 500)), 2);
    EXPECT_EQ(T::GetTimeStampSecond(DateTime(1970, 1, 1, 0, 0, 3, 500)), 4);
    EXPECT_EQ(T::GetTimeStamp(DateTime(1969, 12, 31, 23, 59, 59)), -1000);
    // A local reading carries the device's offset: eight hours here.
    const DateTime local = T::TimeStampToTime(1500);
    EXPECT_EQ(local.Kind(), DateTimeKind::Local);
    EXPECT_EQ(T::GetTimeStamp(local), 1500 + 8 * 3600 * 1000);
    EXPECT_EQ(T::GetTimeStamp(local.ToUniversalTime()), 1500);
    // The origin is a setting of the process.
    T::s_startTime() = DateTime(2000, 1, 1);
    EXPECT_EQ(T::GetTimeStampSecond(DateTime(2000, 1, 1, 0, 1, 0)), 60);
}

TEST_F(UtilityDateTime, OriginStartsOverWithEachRuntime) {
    EXPECT_EQ(T::s_startTime(), DateTime(1970, 1, 1));
    EXPECT_EQ(T::s_startTime().Kind(), DateTimeKind::Unspecified);
    T::s_startTime() = DateTime(2000, 1, 1);
    engine::Runtime next(vesko::test::QuietOptions());
    EXPECT_EQ(T::s_startTime(), DateTime(1970, 1, 1));
}

TEST_F(UtilityDateTime, StampsBackToLocalTime) {
    EXPECT_EQ(T::TimeStampToTime(0).ToString(), "1970/1/1 8:00:00");
    EXPECT_EQ(T::TimeStampToTime(1714998896789).ToString("yyyy/M/d H:mm:ss.fff"), "2024/5/6 20:34:56.789");
    EXPECT_EQ(T::TimeStampToTimeSecond(1714998896).ToString(), "2024/5/6 20:34:56");
    EXPECT_EQ(T::TimeStampToTimeSecond(1714998896).Kind(), DateTimeKind::Local);
    EXPECT_EQ(T::TimeStampToTime(-1000).ToString(), "1970/1/1 7:59:59");
    // Round trip through the current stamp.
    ClockAt((DateTime(2031, 2, 3, 4, 5, 6, 7) - DateTime(1970, 1, 1)).Ticks());
    EXPECT_EQ(T::TimeStampToTime(T::GetTimeStamp()), DateTime::Now());
    EXPECT_THROW(T::TimeStampToTime(std::numeric_limits<int64_t>::max()), std::out_of_range);
    EXPECT_THROW(T::TimeStampToTimeSecond(400'000'000'000), std::out_of_range);
}

TEST_F(UtilityDateTime, CountDownTexts) {
    const struct {
        std::string got, want;
    } cases[] = {
        {T::FormatLeftTimeToHoure(3725, "{0}:{1}:{2}"), "1:2:5"},
        {T::FormatLeftTimeToHoure(3725, "{0:00}:{1:00}:{2:00}"), "01:02:05"},
        {T::FormatLeftTimeToHoure(360000, "{0:D2}h{1:D2}m"), "100h00m"},
        {T::FormatLeftTimeToHoure(59, "{2}秒"), "59秒"},
        {T::FormatLeftTimeToMinutes(125, "{0}:{1}"), "2:5"},
        {T::FormatLeftTimeToMinutes(125, "{0:00}:{1:00}"), "02:05"},
        {T::FormatLeftTimeToMinutes(0, "{0:D2}:{1:D2}"), "00:00"},
        {T::FormatLeftTimeToMinutes(3600, "{0}分{1}秒"), "60分0秒"},
        // Integer division and remainder truncate toward zero.
        {T::FormatLeftTimeToMinutes(-125, "{0}:{1}"), "-2:-5"},
        {T::FormatLeftTimeToHoure(-3725, "{0}:{1}:{2}"), "-1:-2:-5"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_THROW(T::FormatLeftTimeToMinutes(125, "{0}:{2}"), std::invalid_argument);
    EXPECT_THROW(T::FormatLeftTimeToHoure(125, "{0"), std::invalid_argument);
}

}  // namespace
}  // namespace VeskoFramework
