/*
 * Checks conversion between calendar fields and OLE dates, which count days from 1899-12-30 and
 * hold the time of day as the fraction. Before that epoch the integer part counts days back while
 * the fraction still adds time forward, so -1.25 is 1899-12-29 06:00. The tests cover a table read
 * both ways, refusal outside the years 100 to 9999, rounding to the millisecond, fields that roll
 * over, a round trip against std::chrono's calendar, and Unix times turned into local OLE dates.
 */
#include "base/OleDate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

#include <time.h>

namespace {

struct DateRow {
    const char* name;
    DateTimeFields fields;
    double oleDate;
};

// Arguments run year, month, day, hour, minute, second, millisecond, then day of week with Sunday
// as 0, as chrono's c_encoding gives it below.
DateTimeFields Fields(int y, int mo, int d, int h, int mi, int s, int ms, int dow) {
    DateTimeFields f;
    f.year = y;
    f.month = mo;
    f.day = d;
    f.hour = h;
    f.minute = mi;
    f.second = s;
    f.millisecond = ms;
    f.dayOfWeek = dow;
    return f;
}

// kMissingFileTime equals the OLE date of 100-01-01, the first day accepted, and
// UnixTimeToLocalOleDate returns the same value for times out of range.
const DateRow kDates[] = {
    {"epoch", Fields(1899, 12, 30, 0, 0, 0, 0, 6), 0.0},
    {"first of 1900", Fields(1900, 1, 1, 0, 0, 0, 0, 1), 2.0},
    {"noon 2000", Fields(2000, 1, 1, 12, 0, 0, 0, 6), 36526.5},
    {"unix epoch", Fields(1970, 1, 1, 0, 0, 0, 0, 4), 25569.0},
    {"day before epoch, morning", Fields(1899, 12, 29, 6, 0, 0, 0, 5), -1.25},
    {"day before epoch, midnight", Fields(1899, 12, 29, 0, 0, 0, 0, 5), -1.0},
    {"epoch day, evening", Fields(1899, 12, 30, 18, 0, 0, 0, 6), 0.75},
    {"first day", Fields(100, 1, 1, 0, 0, 0, 0, 5), kMissingFileTime},
    {"last day", Fields(9999, 12, 31, 0, 0, 0, 0, 5), 2958465.0},
    {"leap day", Fields(2024, 2, 29, 18, 0, 0, 0, 4), 45351.75},
};

// dayOfWeek is compared too, so OleDateToDateTimeFields must fill in the weekday.
bool SameFields(const DateTimeFields& a, const DateTimeFields& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second && a.millisecond == b.millisecond && a.dayOfWeek == b.dayOfWeek;
}

std::string Describe(const DateTimeFields& f) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d dow %d", f.year, f.month, f.day, f.hour,
                  f.minute, f.second, f.millisecond, f.dayOfWeek);
    return text;
}

} // namespace

TEST(OleDate, TableBothWays) {
    for (const auto& row : kDates) {
        EXPECT_EQ(DateTimeFieldsToOleDate(row.fields), row.oleDate) << row.name;
        DateTimeFields out;
        ASSERT_TRUE(OleDateToDateTimeFields(row.oleDate, out)) << row.name;
        EXPECT_TRUE(SameFields(out, row.fields)) << row.name << ": " << Describe(out);
    }
}

TEST(OleDate, OutsideTheRangeIsRefused) {
    // The last value lies 0.1 ms short of the end of 9999-12-31, so rounding to the millisecond
    // would carry it into the next year.
    const double refused[] = {kMissingFileTime - 1.0,
                              2958466.0,
                              1e9,
                              -1e9,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              2958465.0 + (86400000.0 - 0.1) / 86400000.0}; // rounds into year 10000
    for (double value : refused) {
        DateTimeFields out;
        // A year no refused value could produce, so the check can see that out was left as it was.
        out.year = 1234;
        EXPECT_FALSE(OleDateToDateTimeFields(value, out)) << value;
        EXPECT_EQ(out.year, 1234) << "left untouched";
    }
    DateTimeFields first;
    // kMissingFileTime is negative, so subtracting 0.5 keeps the same day and adds twelve hours.
    ASSERT_TRUE(OleDateToDateTimeFields(kMissingFileTime - 0.5, first));
    EXPECT_EQ(Describe(first), "0100-01-01 12:00:00.000 dow 5");
    DateTimeFields last;
    ASSERT_TRUE(OleDateToDateTimeFields(2958465.0 + 86399999.0 / 86400000.0, last));
    EXPECT_EQ(Describe(last), "9999-12-31 23:59:59.999 dow 5");
}

TEST(OleDate, RoundsToTheNearestMillisecond) {
    DateTimeFields f;
    // 1.6 ms past midnight rounds up to 2 ms, and 1.4 ms rounds down to 1.
    ASSERT_TRUE(OleDateToDateTimeFields(36526.0 + 1.6 / 86400000.0, f));
    EXPECT_EQ(f.millisecond, 2);
    ASSERT_TRUE(OleDateToDateTimeFields(36526.0 + 1.4 / 86400000.0, f));
    EXPECT_EQ(f.millisecond, 1);
    // The last instant of a day before the epoch rounds forward into the next day.
    ASSERT_TRUE(OleDateToDateTimeFields(-1.0 - 86399999.9 / 86400000.0, f));
    EXPECT_EQ(Describe(f), "1899-12-30 00:00:00.000 dow 6");
}

TEST(OleDate, FieldsOutOfRangeRollOver) {
    // Month 13 of 1999 becomes January 2000, second 60 carries into midnight, and minus 21,600,000
    // ms is six hours before the epoch, 1899-12-29 18:00, hence -1.75.
    EXPECT_EQ(DateTimeFieldsToOleDate(Fields(1999, 13, 1, 12, 0, 0, 0, 0)), 36526.5);
    EXPECT_EQ(DateTimeFieldsToOleDate(Fields(1999, 12, 31, 23, 59, 60, 0, 0)), 36526.0);
    EXPECT_EQ(DateTimeFieldsToOleDate(Fields(1899, 12, 30, 0, 0, 0, -21'600'000, 0)), -1.75);
}

TEST(OleDate, RoundTripAgreesWithTheCalendar) {
    using namespace std::chrono;
    const sys_days epoch = year{1899} / December / 30;
    // Steps of 997 days sample the whole range from year 100 to 9999.
    for (int day = static_cast<int>(kMissingFileTime); day <= 2958465; day += 997) {
        const year_month_day ymd{epoch + days{day}};
        DateTimeFields f;
        f.year = static_cast<int>(ymd.year());
        f.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
        f.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
        // A time of day derived from the day number. Adding 86,400,000 before the second modulo
        // keeps it non-negative, since % on a negative day gives a negative remainder.
        const int msOfDay =
            static_cast<int>((static_cast<long long>(day) * 7919 * 1009) % 86'400'000 + 86'400'000) % 86'400'000;
        f.hour = msOfDay / 3'600'000;
        f.minute = msOfDay / 60'000 % 60;
        f.second = msOfDay / 1000 % 60;
        f.millisecond = msOfDay % 1000;
        f.dayOfWeek = static_cast<int>(weekday{sys_days{ymd}}.c_encoding());

        const double ole = DateTimeFieldsToOleDate(f);
        // Truncation toward zero must give the day back on both sides of the epoch, because the
        // integer part names the day.
        ASSERT_EQ(std::trunc(ole), day) << Describe(f);
        DateTimeFields back;
        ASSERT_TRUE(OleDateToDateTimeFields(ole, back)) << ole;
        ASSERT_TRUE(SameFields(back, f)) << Describe(f) << " came back as " << Describe(back);
    }
}

TEST(OleDate, UnixTimeInTheLocalZone) {
    // The test harness pins TZ=CST-8, eight hours east of UTC.
    EXPECT_DOUBLE_EQ(UnixTimeToLocalOleDate(0, 0), 25569.0 + 8.0 / 24.0);
    // One second before 1970 in UTC is 07:59:59 on 1970-01-01 in the pinned zone.
    EXPECT_DOUBLE_EQ(UnixTimeToLocalOleDate(-1, 0), 25569.0 + (8.0 * 3600 - 1) / 86400.0);
    // 999.6 ms gives 999 ms rather than carrying into the next second, and 1.4 ms gives 1 ms.
    EXPECT_DOUBLE_EQ(UnixTimeToLocalOleDate(0, 999'600'000), 25569.0 + (8.0 * 3600 + 0.999) / 86400.0);
    EXPECT_DOUBLE_EQ(UnixTimeToLocalOleDate(0, 1'400'000), 25569.0 + (8.0 * 3600 + 0.001) / 86400.0);
    // INT64_MAX seconds lies far past the year 9999.
    EXPECT_EQ(UnixTimeToLocalOleDate(INT64_MAX, 0), kMissingFileTime);
    EXPECT_EQ(UnixTimeToLocalOleDate(-70'000'000'000LL, 0), kMissingFileTime); // before year 100
}

// A file time is named by the second it lies in, as stat shows it: the
// part below the millisecond never carries into the next second, on either
// side of 1970.
TEST(OleDate, AFileTimeKeepsTheSecondItLiesIn) {
    const struct {
        const char* what;
        std::int64_t seconds;
        std::int32_t nanoseconds;
        int second, millisecond;
    } rows[] = {
        {"an exact second", 0, 0, 0, 0},
        {"999.5 ms", 0, 999'500'000, 0, 999},
        {"999.9999 ms", 0, 999'999'900, 0, 999},
        {"a nanosecond short", 59, 999'999'999, 59, 999},
        {"just past a second", 1, 1, 1, 0},
        {"999.5 ms before 1970", -2, 999'500'000, 58, 999},
        {"a nanosecond short of 1970", -1, 999'999'999, 59, 999},
    };
    for (const auto& row : rows) {
        DateTimeFields f;
        ASSERT_TRUE(OleDateToDateTimeFields(UnixTimeToLocalOleDate(row.seconds, row.nanoseconds), f)) << row.what;
        EXPECT_EQ(f.second, row.second) << row.what;
        EXPECT_EQ(f.millisecond, row.millisecond) << row.what;
        // Negative rows fall in the last minute before 1970, which is 07:59 in local time.
        EXPECT_EQ(f.minute, row.seconds < 0 ? 59 : 0) << row.what;
    }
}

TEST(OleDate, NowLiesBetweenTwoReadingsOfTheClock) {
    // The same clock on both sides: std::time reads a coarse clock that can
    // still show the last second just after a new one began.
    timespec before{}, after{};
    clock_gettime(CLOCK_REALTIME, &before);
    const double now = LocalNowOleDate();
    clock_gettime(CLOCK_REALTIME, &after);
    EXPECT_GE(now, UnixTimeToLocalOleDate(before.tv_sec, 0));
    // The upper bound adds a second because the result may include the fraction of the second that
    // after.tv_sec drops.
    EXPECT_LE(now, UnixTimeToLocalOleDate(after.tv_sec + 1, 0));
}
