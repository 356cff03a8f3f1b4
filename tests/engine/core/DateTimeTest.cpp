// The calendar date-time and time span: calendar arithmetic, the text forms, local-time
// conversion in the process time zone, and the replaceable clock.

#include "ScopedTimeZone.h"
#include "TestRuntime.h"
#include "engine/core/DateTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/core/Runtime.h"

namespace engine {
namespace {

using ScopedTz = vesko::test::ScopedTimeZone;

// Each row is checked in both directions: the constructor from fields must give the listed ticks,
// and the constructor from ticks must give the fields back. A tick is 100 ns counted from
// 0001-01-01, so one millisecond is 10,000 ticks.
TEST(DateTime, CalendarFieldsAndTicks) {
    struct Case {
        int y, mo, d, h, mi, s, ms;
        int64_t ticks;
        DayOfWeek dow;
        int dayOfYear;
    };
    // The rows sit on edges of the calendar. 2000 is a leap year because 400 divides it, so
    // February 29 is day 31 + 29 = 60. In 2100 there is no such day and March 1 takes number 60
    // instead. The last row stops at .999, which leaves 9999 ticks before the end of the range.
    const Case cases[] = {
        {1, 1, 1, 0, 0, 0, 0, 0, DayOfWeek::Monday, 1},
        {1970, 1, 1, 0, 0, 0, 0, DateTime::UnixEpochTicks, DayOfWeek::Thursday, 1},
        {2000, 2, 29, 12, 0, 0, 0, 630874224000000000, DayOfWeek::Tuesday, 60},
        {2024, 12, 31, 23, 59, 59, 999, 638712863999990000, DayOfWeek::Tuesday, 366},
        {2100, 3, 1, 0, 0, 0, 0, 662431392000000000, DayOfWeek::Monday, 60},  // 2100 is not leap
        {9999, 12, 31, 23, 59, 59, 999, DateTime::MaxTicks - 9999, DayOfWeek::Friday, 365},
    };
    for (const Case& c : cases) {
        const DateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms);
        SCOPED_TRACE(t.ToString("o"));
        EXPECT_EQ(t.Ticks(), c.ticks);
        EXPECT_EQ(t.Year(), c.y);
        EXPECT_EQ(t.Month(), c.mo);
        EXPECT_EQ(t.Day(), c.d);
        EXPECT_EQ(t.Hour(), c.h);
        EXPECT_EQ(t.Minute(), c.mi);
        EXPECT_EQ(t.Second(), c.s);
        EXPECT_EQ(t.Millisecond(), c.ms);
        EXPECT_EQ(t.DayOfWeek(), c.dow);
        EXPECT_EQ(t.DayOfYear(), c.dayOfYear);
        // Back from the ticks alone.
        const DateTime back(c.ticks);
        EXPECT_EQ(back.Year(), c.y);
        EXPECT_EQ(back.Day(), c.d);
    }
}

// Fields out of range throw and are not carried over: hour 24 does not become midnight of the next
// day, nor 1000 ms the next second. 1900 fails because a century year is leap only when 400
// divides it.
TEST(DateTime, RejectsDatesThatDoNotExist) {
    EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime(1900, 2, 29), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 13, 1), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 4, 31), std::out_of_range);
    EXPECT_THROW(DateTime(0, 1, 1), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 1, 1, 24, 0, 0), std::out_of_range);
    EXPECT_THROW(DateTime(2024, 1, 1, 0, 0, 0, 1000), std::out_of_range);
    // The valid tick range is 0 to MaxTicks with both ends included, so one step outside on either
    // side must throw.
    EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), std::out_of_range);
    EXPECT_THROW(DateTime(-1), std::out_of_range);
    // The counterpart of the 2023 and 1900 cases: it shows that February 29 as such is not
    // refused.
    EXPECT_NO_THROW(DateTime(2024, 2, 29));
}

TEST(DateTime, ArithmeticAndDifference) {
    // The value is Local while the expected values below have the default kind. They can be
    // compared because equality looks at the ticks alone.
    const DateTime t(2024, 1, 31, 10, 0, 0, 0, DateTimeKind::Local);
    EXPECT_EQ(t.AddMonths(1), DateTime(2024, 2, 29, 10, 0, 0));  // clamps to the month's end
    // Two months back from January 31 would be November 31, so the day clamps to 30.
    EXPECT_EQ(t.AddMonths(-2), DateTime(2023, 11, 30, 10, 0, 0));
    // Each step clamps on its own: 2025-01-31 comes first, then February of a year that is not
    // leap gives the 28th.
    EXPECT_EQ(t.AddYears(1).AddMonths(1), DateTime(2025, 2, 28, 10, 0, 0));
    // Fractions of a day count: 1.5 days are 36 hours, from January 31 10:00 to February 1 22:00.
    EXPECT_EQ(t.AddDays(1.5), DateTime(2024, 2, 1, 22, 0, 0));
    EXPECT_EQ(t.AddSeconds(-36000), DateTime(2024, 1, 31));
    // The fraction must survive down to the tick: half a millisecond is 5000 ticks. Rounding to
    // whole milliseconds first would lose it.
    EXPECT_EQ(t.AddMilliseconds(0.5).Ticks() - t.Ticks(), 5000);
    // Equality ignores the kind, so that arithmetic keeps it has to be checked separately.
    EXPECT_EQ(t.AddDays(1).Kind(), DateTimeKind::Local);

    // The span crosses February 29, hence two whole days plus 1.5 s. Days, Seconds and
    // Milliseconds return one component each, while the Total forms express the whole span in one
    // unit: 172,801.5 s.
    const TimeSpan d = DateTime(2024, 3, 1, 0, 0, 1, 500) - DateTime(2024, 2, 28);
    EXPECT_EQ(d.Days(), 2);
    EXPECT_EQ(d.Seconds(), 1);
    EXPECT_EQ(d.Milliseconds(), 500);
    EXPECT_DOUBLE_EQ(d.TotalSeconds(), 2 * 86400 + 1.5);
    EXPECT_DOUBLE_EQ(d.TotalMilliseconds(), (2 * 86400 + 1.5) * 1000);
    EXPECT_EQ((DateTime(2024, 2, 28) - DateTime(2024, 3, 1)).Days(), -2);

    // Arithmetic that leaves the calendar throws at both ends; it neither wraps nor clamps.
    EXPECT_THROW(DateTime::MaxValue.AddTicks(1), std::out_of_range);
    EXPECT_THROW(DateTime::MinValue.AddMilliseconds(-1), std::out_of_range);
    // A double this large does not fit in 64-bit ticks, and converting it to an integer is
    // undefined in C++. The range has to be checked before the conversion.
    EXPECT_THROW(t.AddDays(1e300), std::out_of_range);
    EXPECT_THROW(t.AddYears(8000), std::out_of_range);

    // Comparison is by clock reading; the kind does not take part.
    EXPECT_EQ(DateTime(2024, 1, 1, 0, 0, 0, 0, DateTimeKind::Utc), DateTime(2024, 1, 1));
    EXPECT_LT(DateTime(2024, 1, 1), DateTime(2024, 1, 1, 0, 0, 0, 1));
}

// The default form pads the year to four digits and minutes and seconds to two, but leaves month,
// day and hour unpadded. A single letter such as "d" or "s" selects a whole predefined form, while
// longer patterns are read piece by piece. Quotes and the backslash make text literal. The
// day-part, weekday and month names are Chinese.
TEST(DateTime, TextForms) {
    const DateTime t(2024, 3, 5, 7, 8, 9, 45);
    const struct {
        std::string got, want;
    } cases[] = {
        {t.ToString(), "2024/3/5 7:08:09"},
        {DateTime(2024, 12, 25, 23, 59, 0).ToString(), "2024/12/25 23:59:00"},
        {DateTime::MinValue.ToString(), "0001/1/1 0:00:00"},
        {t.ToString("yyyy-MM-dd HH:mm:ss.fff"), "2024-03-05 07:08:09.045"},
        {t.ToString("yyyyMMdd"), "20240305"},
        {t.ToString("yy/M/d h:m:s tt"), "24/3/5 7:8:9 上午"},
        {DateTime(2024, 3, 5, 19, 0, 0).ToString("hh tt"), "07 下午"},
        {t.ToString("ss.FFF"), "09.045"},
        {DateTime(2024, 3, 5, 7, 8, 9).ToString("ss.FFF"), "09"},
        {t.ToString("dddd MMM"), "星期二 3月"},
        {t.ToString("'at' HH\\h"), "at 07h"},
        {t.ToString("d"), "2024/3/5"},
        {t.ToString("s"), "2024-03-05T07:08:09"},
        {DateTime(2024, 3, 5, 7, 8, 9, 45, DateTimeKind::Utc).ToString("o"), "2024-03-05T07:08:09.0450000Z"},
    };
    // With "FFF" trailing zeros disappear, and if nothing is left the point goes too: 45 ms gives
    // "09.045", but 0 ms gives "09" and not "09.".
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    // An unknown single letter, an unclosed quote and more than seven fraction digits are errors.
    // Seven is the limit because a tick is the seventh decimal of a second.
    EXPECT_THROW(t.ToString("Q"), std::invalid_argument);
    EXPECT_THROW(t.ToString("'open"), std::invalid_argument);
    EXPECT_THROW(t.ToString("ffffffff"), std::invalid_argument);
}

TEST(DateTime, ParsesTheGeneralAndIsoForms) {
    // Two grammars are accepted. The slash form is loose: one or two digits for month and day,
    // spaces around the text, and seconds or the whole time may be absent. The dash form wants two
    // digits in each part and takes up to seven fraction digits and a zone mark. A trailing Z
    // makes the result Utc.
    const struct {
        const char* text;
        DateTime want;
        DateTimeKind kind;
    } good[] = {
        {"2024/3/5 7:08:09", DateTime(2024, 3, 5, 7, 8, 9), DateTimeKind::Unspecified},
        {"2024/12/25 23:59:00", DateTime(2024, 12, 25, 23, 59, 0), DateTimeKind::Unspecified},
        {"  2024/03/05 07:08 ", DateTime(2024, 3, 5, 7, 8, 0), DateTimeKind::Unspecified},
        {"2024/2/29", DateTime(2024, 2, 29), DateTimeKind::Unspecified},
        {"0001/1/1 0:00:00", DateTime::MinValue, DateTimeKind::Unspecified},
        {"2024-03-05T07:08:09", DateTime(2024, 3, 5, 7, 8, 9), DateTimeKind::Unspecified},
        {"2024-03-05T07:08:09.045", DateTime(2024, 3, 5, 7, 8, 9, 45), DateTimeKind::Unspecified},
        {"2024-03-05T07:08:09.0450001Z", DateTime(2024, 3, 5, 7, 8, 9, 45).AddTicks(1), DateTimeKind::Utc},
        {"2024-03-05", DateTime(2024, 3, 5), DateTimeKind::Unspecified},
        {"9999-12-31T23:59:59.9999999", DateTime::MaxValue, DateTimeKind::Unspecified},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        DateTime got;
        ASSERT_TRUE(DateTime::TryParse(c.text, got));
        // Ticks and kind are compared apart, since == on the values would pass with a wrong kind.
        EXPECT_EQ(got.Ticks(), c.want.Ticks());
        EXPECT_EQ(got.Kind(), c.kind);
    }
    // Besides impossible dates and times, the list holds near misses of the two grammars: a slash
    // date joined with T, a dash date without padding, a point with no digits after it, an eighth
    // fraction digit and an offset beyond a day.
    const char* bad[] = {"",
                         "2024/2/30 1:00:00",
                         "2023/2/29",
                         "2024/13/1",
                         "2024/3/5 24:00:00",
                         "2024/3/5 7:60:00",
                         "2024/3/5 7:08:09 PM",
                         "24/3/5",
                         "2024/3/5T07:08:09",
                         "2024-3-5",
                         "2024-03-05T7:08:09",
                         "2024-03-05T07:08:09.",
                         "2024-03-05T07:08:09.12345678",
                         "2024-03-05T07:08:09+25:00",
                         "0000-01-01",
                         "yesterday"};
    // A recognizable value put in before each call, which shows that a failed TryParse leaves its
    // output argument as it was.
    const DateTime sentinel(2001, 1, 1);
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        DateTime got = sentinel;
        EXPECT_FALSE(DateTime::TryParse(text, got));
        EXPECT_EQ(got, sentinel);
    }
    // Parse reports by exception what TryParse reports by returning false.
    EXPECT_THROW(DateTime::Parse("nope"), std::invalid_argument);
}

TEST(DateTime, GeneralTextRoundTrips) {
    // The values are whole seconds because the default text carries no fraction; with one, the
    // first comparison would fail. Tick 0 and the last second of 9999 cover both ends of the
    // range.
    for (int64_t ticks :
         {int64_t{0}, DateTime(1999, 12, 31, 23, 59, 59).Ticks(), DateTime(2024, 7, 1, 0, 0, 5).Ticks(),
          DateTime(9999, 12, 31, 23, 59, 59).Ticks()}) {
        const DateTime t(ticks);
        DateTime back;
        ASSERT_TRUE(DateTime::TryParse(t.ToString(), back)) << t.ToString();
        EXPECT_EQ(back, t);
        ASSERT_TRUE(DateTime::TryParse(t.ToString("o"), back)) << t.ToString("o");
        EXPECT_EQ(back, t);
    }
}

TEST(DateTime, LocalTimeFollowsTheProcessZone) {
    {
        // POSIX zone strings count hours west of Greenwich as positive, so "-8" lies east of it.
        ScopedTz tz("CST-8");  // UTC+8, no daylight saving
        const DateTime utc(2024, 1, 1, 20, 30, 0, 0, DateTimeKind::Utc);
        const DateTime local = utc.ToLocalTime();
        EXPECT_EQ(local.Kind(), DateTimeKind::Local);
        // 20:30 UTC plus eight hours is 4:30 on the next day, so the date has to carry as well.
        EXPECT_EQ(local.ToString(), "2024/1/2 4:30:00");
        // The percent sign makes the single letter a pattern of its own, where a lone letter would
        // be looked up as a predefined form.
        EXPECT_EQ(local.ToString("%K"), "+08:00");
        EXPECT_EQ(local.ToUniversalTime().Ticks(), utc.Ticks());
        EXPECT_EQ(local.ToUniversalTime().Kind(), DateTimeKind::Utc);
        // An unspecified reading counts as UTC one way and as local time the other.
        EXPECT_EQ(DateTime(2024, 1, 1).ToLocalTime(), DateTime(2024, 1, 1, 8, 0, 0));
        EXPECT_EQ(DateTime(2024, 1, 1, 8, 0, 0).ToUniversalTime(), DateTime(2024, 1, 1));
        // With an offset, the parsed instant comes back as local time.
        DateTime parsed;
        // Midnight at -02:00 is 02:00 UTC, which reads 10:00 in this zone.
        ASSERT_TRUE(DateTime::TryParse("2024-01-01T00:00:00-02:00", parsed));
        EXPECT_EQ(parsed.Kind(), DateTimeKind::Local);
        EXPECT_EQ(parsed, DateTime(2024, 1, 1, 10, 0, 0));
        // Conversions clamp at the ends of the calendar.
        EXPECT_EQ(DateTime::MaxValue.ToLocalTime(), DateTime::MaxValue);
        // Local tick 0 would lie eight hours before the calendar starts in UTC. The conversion
        // stays at the limit where the arithmetic functions would throw.
        EXPECT_EQ(DateTime::MinValue.ToUniversalTime(), DateTime::MinValue);
    }
    {
        // Daylight saving runs from the second Sunday in March to the first Sunday in November.
        // Each block sets its own zone, so an offset remembered from the first block would give
        // wrong hours here.
        ScopedTz tz("EST5EDT,M3.2.0,M11.1.0");  // UTC-5, daylight saving UTC-4
        const DateTime winter(2024, 1, 15, 12, 0, 0, 0, DateTimeKind::Utc);
        const DateTime summer(2024, 7, 15, 12, 0, 0, 0, DateTimeKind::Utc);
        // The same UTC hour gives 12 - 5 = 7 in January and 12 - 4 = 8 in July: the offset must
        // come from the date being converted, not from today's.
        EXPECT_EQ(winter.ToLocalTime().Hour(), 7);
        EXPECT_EQ(summer.ToLocalTime().Hour(), 8);
        EXPECT_EQ(summer.ToLocalTime().ToUniversalTime(), summer);
        EXPECT_EQ(winter.ToLocalTime().ToUniversalTime(), winter);
        // 2024-03-10 01:30 local is still standard time, 03:30 already daylight time.
        EXPECT_EQ(DateTime(2024, 3, 10, 1, 30, 0, 0, DateTimeKind::Local).ToUniversalTime(),
                  DateTime(2024, 3, 10, 6, 30, 0));
        // The two readings are two hours apart on the clock but only one hour apart in time: 1:30
        // + 5 h = 6:30 and 3:30 + 4 h = 7:30.
        EXPECT_EQ(DateTime(2024, 3, 10, 3, 30, 0, 0, DateTimeKind::Local).ToUniversalTime(),
                  DateTime(2024, 3, 10, 7, 30, 0));
    }
}

TEST(DateTime, TheClockIsReplaceablePerRuntime) {
    ScopedTz tz("CST-8");
    {
        // The inner scope ends this runtime before the next one is built, which lets the test see
        // whether the replaced clock outlives it.
        Runtime rt(vesko::test::QuietOptions());
        const DateTime fixed(2030, 6, 1, 12, 0, 0, 0, DateTimeKind::Utc);
        // UtcClock returns a reference that can be assigned to. The lambda holds fixed by
        // reference, so it may be called only while this block lasts.
        DateTime::UtcClock() = [&] { return fixed; };
        EXPECT_EQ(DateTime::UtcNow(), fixed);
        EXPECT_EQ(DateTime::UtcNow().Kind(), DateTimeKind::Utc);
        // Now and Today derive from the replaced UTC clock and the zone: 12:00 + 8 h = 20:00, and
        // Today is midnight of that local date.
        EXPECT_EQ(DateTime::Now().ToString(), "2030/6/1 20:00:00");
        EXPECT_EQ(DateTime::Today(), DateTime(2030, 6, 1));
    }
    // A new runtime reads the system clock again.
    Runtime rt(vesko::test::QuietOptions());
    const auto sys =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The system time was cut to whole seconds and read slightly earlier, so a small positive
    // difference is normal. The five seconds leave room for that and for a slow machine.
    const double diff = (DateTime::UtcNow() - DateTime::UnixEpoch).TotalSeconds() - static_cast<double>(sys);
    EXPECT_LT(std::abs(diff), 5.0);
}

TEST(TimeSpan, ComponentsAndText) {
    // The arguments are days, hours, minutes, seconds and milliseconds.
    const TimeSpan span(1, 2, 3, 4, 5);
    EXPECT_EQ(span.ToString(), "1.02:03:04.0050000");
    // The text has one sign in front, whereas the component getters each return a negative number.
    EXPECT_EQ((-span).ToString(), "-1.02:03:04.0050000");
    EXPECT_EQ((-span).Hours(), -2);
    EXPECT_EQ((-span).Milliseconds(), -5);
    // Days and fraction are left out of the text when they are zero.
    EXPECT_EQ(TimeSpan::FromSeconds(90).ToString(), "00:01:30");
    EXPECT_EQ(TimeSpan::FromSeconds(1.5).Ticks(), 15'000'000);
    // This is -0.4 of a tick, which comes out as zero.
    EXPECT_EQ(TimeSpan::FromMilliseconds(-0.00004).Ticks(), 0);
    // The lowest value is -2^63 ticks, whose magnitude has no positive 64-bit counterpart.
    // Formatting therefore cannot simply negate it, and the unary minus below must throw.
    EXPECT_EQ(TimeSpan::MinValue.ToString(), "-10675199.02:48:05.4775808");
    EXPECT_THROW(-TimeSpan::MinValue, std::out_of_range);
    EXPECT_THROW(TimeSpan::MaxValue + TimeSpan(1), std::out_of_range);
    EXPECT_THROW(TimeSpan::FromDays(1e20), std::out_of_range);
    // NaN compares false with any bound, so a check that only asks "too small or too large" would
    // let it through.
    EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), std::out_of_range);
    EXPECT_LT(TimeSpan::FromSeconds(1), TimeSpan::FromMilliseconds(1001));
}

}  // namespace
}  // namespace engine
