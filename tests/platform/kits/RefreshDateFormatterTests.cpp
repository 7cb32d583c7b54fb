/*
 * Checks the refresh date formatter's relative day labels, its pattern formatting in a chosen time
 * zone and its replaceable clock. The fixture sets the zone to Shanghai before each test and
 * clears it afterwards, and shanghai() builds the instants that the cases compare.
 */
#include "platform/kits/RefreshDateFormatter.h"

#include <gtest/gtest.h>

#include <ctime>

using foundation::Date;
using kits::RefreshDateFormatter;

namespace {

// A wall-clock time in Shanghai (UTC+8, no daylight saving).
Date shanghai(int year, int month, int day, int hour, int minute)
{
    std::tm tm {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // timegm reads the fields as UTC, and subtracting eight hours gives the instant that shows
    // these fields in Shanghai, so 10:30 local is 02:30 UTC.
    return { static_cast<double>(timegm(&tm) - 8 * 3600) };
}

class RefreshDateFormatterTest : public testing::Test {
protected:
    void SetUp() override { RefreshDateFormatter::setTimeZone("Asia/Shanghai"); }
    void TearDown() override { RefreshDateFormatter::setTimeZone({}); }
};

TEST_F(RefreshDateFormatterTest, NamesTheLastThreeDaysByWholeCalendarDays)
{
    // The label follows whole days elapsed, not the change of date: 23:00 the evening before is
    // under a day before 08:00 and reads as today, while 10:31 two dates back is 47 h 59 min, one
    // whole day, and reads as yesterday. Three whole days or more, any gap of a whole month or
    // year, and any time after now all give the full date.
    struct Case {
        Date time;
        Date now;
        const char* expected;
    } cases[] = {
        { shanghai(2024, 3, 10, 9, 5), shanghai(2024, 3, 10, 10, 30), "今天 09:05" },
        // Less than one whole day, though the date changed.
        { shanghai(2024, 3, 9, 23, 0), shanghai(2024, 3, 10, 8, 0), "今天 23:00" },
        { shanghai(2024, 3, 9, 10, 0), shanghai(2024, 3, 10, 10, 30), "昨天 10:00" },
        { shanghai(2024, 3, 8, 10, 31), shanghai(2024, 3, 10, 10, 30), "昨天 10:31" },
        { shanghai(2024, 3, 8, 10, 0), shanghai(2024, 3, 10, 10, 30), "前天 10:00" },
        { shanghai(2024, 2, 29, 10, 0), shanghai(2024, 3, 1, 10, 30), "昨天 10:00" },
        { shanghai(2024, 3, 7, 10, 0), shanghai(2024, 3, 10, 10, 30), "2024-03-07 10:00" },
        // A whole month and one day, a whole year: the date, though the day count alone would be small.
        { shanghai(2024, 2, 9, 10, 0), shanghai(2024, 3, 10, 10, 30), "2024-02-09 10:00" },
        { shanghai(2023, 3, 10, 10, 0), shanghai(2024, 3, 10, 10, 30), "2023-03-10 10:00" },
        // A time after now (the clock was set back).
        { shanghai(2024, 3, 11, 9, 0), shanghai(2024, 3, 10, 10, 30), "2024-03-11 09:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefreshDateFormatter::relativeText(c.time, c.now), c.expected);
}

TEST_F(RefreshDateFormatterTest, FormatsPatternsInTheChosenZone)
{
    Date afternoon = shanghai(2024, 3, 10, 14, 5);
    // hh is the 12-hour hour and HH the 24-hour one, so the same 14:05 prints as 02:05 and as
    // 14:05.
    EXPECT_EQ(RefreshDateFormatter::format(afternoon, "MM月dd hh:mm"), "03月10 02:05");
    EXPECT_EQ(RefreshDateFormatter::format(afternoon, "yyyy-MM-dd HH:mm"), "2024-03-10 14:05");
    RefreshDateFormatter::setTimeZone("UTC");
    // The new zone applies to later calls: the same instant in UTC is eight hours earlier, 06:05.
    EXPECT_EQ(RefreshDateFormatter::format(afternoon, "HH:mm"), "06:05");
}

TEST_F(RefreshDateFormatterTest, TheClockCanBeReplacedAndRestored)
{
    RefreshDateFormatter::setNowFunction([] { return Date { 42 }; });
    EXPECT_EQ(RefreshDateFormatter::now().timeIntervalSince1970, 42);
    // A null function restores the real clock, which this check bounds only from below.
    RefreshDateFormatter::setNowFunction(nullptr);
    EXPECT_GT(RefreshDateFormatter::now().timeIntervalSince1970, shanghai(2024, 1, 1, 0, 0).timeIntervalSince1970);
}

}
