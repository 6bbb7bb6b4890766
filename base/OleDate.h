#pragma once

#include <cstdint>

// Dates as OLE automation doubles: whole days since 1899-12-30 00:00, the fraction is the time of day.
// Before that day the integer part counts backward while the fraction stays the positive time of day,
// so -1.25 is 1899-12-29 06:00.

struct DateTimeFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0,
        dayOfWeek = 0; // dayOfWeek 0 = Sunday
};

constexpr double kMissingFileTime = -657434.0; // 1 January 100

// Fields out of range roll over (month 13 is January of the next year, second 60 the next minute).
double DateTimeFieldsToOleDate(const DateTimeFields& f);
// The day as a count of calendar days since 1899-12-30 (proleptic Gregorian, leap years included), the
// fields rolling over as above: month 0 is December of the year before, day 0 the last day of the month
// before. Exact for every 32-bit field value, so it can order any two dates.
std::int64_t CalendarDayNumber(std::int64_t year, std::int64_t month, std::int64_t day) noexcept;
// false outside 100-01-01 .. 9999-12-31 (and for NaN); out is then left untouched.
bool OleDateToDateTimeFields(double oleDate, DateTimeFields& out);
double UnixTimeToLocalOleDate(std::int64_t seconds, std::int32_t nanoseconds); // local time (TZ honoured)
double LocalNowOleDate();
