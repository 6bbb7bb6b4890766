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
// false outside 100-01-01 .. 9999-12-31 (and for NaN); out is then left untouched.
bool OleDateToDateTimeFields(double oleDate, DateTimeFields& out);
double UnixTimeToLocalOleDate(std::int64_t seconds, std::int32_t nanoseconds); // local time (TZ honoured)
double LocalNowOleDate();
