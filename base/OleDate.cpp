#include "base/OleDate.h"

#include <cmath>
#include <ctime>

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr std::int64_t kFirstDay = -657434; // 0100-01-01
constexpr std::int64_t kLastDay = 2958465;  // 9999-12-31

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Days of the proleptic Gregorian calendar relative to 1899-12-30 (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) noexcept {
    y -= m <= 2;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 + 25569; // 25569 = 1970-01-01 as an OLE day
}

constexpr void CivilFromDays(std::int64_t oleDay, int& year, int& month, int& day) noexcept {
    const std::int64_t z = oleDay - 25569 + 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400 + (m <= 2));
    month = static_cast<int>(m);
    day = static_cast<int>(d);
}

static_assert(DaysFromCivil(1899, 12, 30) == 0);
static_assert(DaysFromCivil(100, 1, 1) == kFirstDay);
static_assert(DaysFromCivil(9999, 12, 31) == kLastDay);

// A point in time as milliseconds on a straight line from 1899-12-30 00:00 to an OLE date, whose
// negative values keep the time of day as a positive fraction.
double LinearMsToOleDate(std::int64_t linearMs) noexcept {
    const std::int64_t days = FloorDiv(linearMs, kMsPerDay);
    const double fraction = static_cast<double>(linearMs - days * kMsPerDay) / kMsPerDay;
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

std::int64_t FieldsToLinearMs(const DateTimeFields& f) noexcept {
    std::int64_t days = CalendarDayNumber(f.year, f.month, f.day);
    // Absurd field values must not overflow; anything this far out is unusable anyway.
    days = days < -10'000'000'000 ? -10'000'000'000 : days > 10'000'000'000 ? 10'000'000'000 : days;
    const std::int64_t ms = static_cast<std::int64_t>(f.hour) * 3'600'000 +
                            static_cast<std::int64_t>(f.minute) * 60'000 + static_cast<std::int64_t>(f.second) * 1000 +
                            f.millisecond;
    return days * kMsPerDay + ms;
}

} // namespace

std::int64_t CalendarDayNumber(std::int64_t year, std::int64_t month, std::int64_t day) noexcept {
    const std::int64_t monthIndex = month - 1;
    const std::int64_t wholeYears = FloorDiv(monthIndex, 12);
    return DaysFromCivil(year + wholeYears, monthIndex - wholeYears * 12 + 1, 1) + day - 1;
}

double DateTimeFieldsToOleDate(const DateTimeFields& f) {
    return LinearMsToOleDate(FieldsToLinearMs(f));
}

bool OleDateToDateTimeFields(double oleDate, DateTimeFields& out) {
    // The day is the integer part, so -657434.5 (0100-01-01 12:00) is still inside.
    if (!(oleDate > static_cast<double>(kFirstDay - 1) && oleDate < static_cast<double>(kLastDay + 1))) {
        return false; // also NaN
    }
    // The integer part is the day, both sides of zero; the fraction is always the time of day.
    const double whole = std::trunc(oleDate);
    const double fraction = std::fabs(oleDate - whole);
    const auto msOfDay = static_cast<std::int64_t>(std::llround(fraction * kMsPerDay));
    const std::int64_t linearMs = static_cast<std::int64_t>(whole) * kMsPerDay + msOfDay;
    const std::int64_t day = FloorDiv(linearMs, kMsPerDay);
    if (day > kLastDay) {
        return false; // the last millisecond of 9999-12-31 rounded up into year 10000
    }
    std::int64_t rest = linearMs - day * kMsPerDay;
    DateTimeFields f;
    CivilFromDays(day, f.year, f.month, f.day);
    f.hour = static_cast<int>(rest / 3'600'000);
    rest %= 3'600'000;
    f.minute = static_cast<int>(rest / 60'000);
    rest %= 60'000;
    f.second = static_cast<int>(rest / 1000);
    f.millisecond = static_cast<int>(rest % 1000);
    f.dayOfWeek = static_cast<int>(day - FloorDiv(day + 6, 7) * 7 + 6); // 1899-12-30 was a Saturday
    out = f;
    return true;
}

double UnixTimeToLocalOleDate(std::int64_t seconds, std::int32_t nanoseconds) {
    // The millisecond the time lies in, never the nearest: 08:00:00.9995 is
    // still second 0 of the minute, as stat and every other tool show it.
    std::int64_t ms = FloorDiv(static_cast<std::int64_t>(nanoseconds), 1'000'000);
    seconds += FloorDiv(ms, 1000);
    ms -= FloorDiv(ms, 1000) * 1000;
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (static_cast<std::int64_t>(t) != seconds || localtime_r(&t, &local) == nullptr) {
        return kMissingFileTime;
    }
    DateTimeFields f;
    if (local.tm_year < 100 - 1900 || local.tm_year > 9999 - 1900) {
        return kMissingFileTime;
    }
    f.year = local.tm_year + 1900;
    f.month = local.tm_mon + 1;
    f.day = local.tm_mday;
    f.hour = local.tm_hour;
    f.minute = local.tm_min;
    f.second = local.tm_sec; // a leap second 60 rolls into the next minute
    f.millisecond = static_cast<int>(ms);
    const std::int64_t linearMs = FieldsToLinearMs(f);
    if (linearMs < kFirstDay * kMsPerDay || linearMs >= (kLastDay + 1) * kMsPerDay) {
        return kMissingFileTime;
    }
    return LinearMsToOleDate(linearMs);
}

double LocalNowOleDate() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return UnixTimeToLocalOleDate(now.tv_sec, static_cast<std::int32_t>(now.tv_nsec));
}
