/*
 * Turns a bracketed template into text from one moment per row. ApplyTimeRule picks that moment
 * with TakeRowTime: a file time looked up through ListedEntryLook, or the computer clock, which
 * tests can swap through the static function in ComputerClock. BuildTimeText then scans the
 * template and replaces each known variable found in the kVariables table. WriteNumber chooses how
 * numbers read: Chinese numerals when ChineseFormat is set, otherwise zero-filled to the table's
 * width when ZeroFill is set, otherwise plain decimal. Weekdays come from two fixed name arrays
 * indexed by dayOfWeek.
 */
#include "rename/RuleLogic_Time.h"

#include "base/NumberText.h"
#include "rename/NumberingTexts.h"
#include "text/NumberTexts.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

std::function<double()>& ComputerClock() {
    // This is a function-local static built on first use. While it is empty, the real clock is
    // used.
    static std::function<double()> clock;
    return clock;
}

enum class TimeVariable {
    None,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    Quarter,
    Week,
    Weekday,
    EnglishWeekday,
    FileName
};

struct VariableRow {
    std::u16string_view Name;
    TimeVariable Variable;
    std::int32_t Width; // zero-fill width of numbers
};

// Width reaches ZeroPadNumber only when ZeroFill is on. Rows that are not written through
// WriteNumber carry 0.
constexpr std::array<VariableRow, 11> kVariables{{
    {u"年", TimeVariable::Year, 4},
    {u"月", TimeVariable::Month, 2},
    {u"日", TimeVariable::Day, 2},
    {u"时", TimeVariable::Hour, 2},
    {u"分", TimeVariable::Minute, 2},
    {u"秒", TimeVariable::Second, 2},
    {u"季", TimeVariable::Quarter, 1},
    {u"周", TimeVariable::Week, 1},
    {u"星期", TimeVariable::Weekday, 0},
    {u"英文星期", TimeVariable::EnglishWeekday, 0},
    {u"文件名", TimeVariable::FileName, 0},
}};

// Both arrays start at the same day and are indexed by dayOfWeek % 7.
constexpr std::array<std::u16string_view, 7> kChineseWeekdays{u"日", u"一", u"二", u"三", u"四", u"五", u"六"};
constexpr std::array<std::u16string_view, 7> kEnglishWeekdays{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
constexpr std::u16string_view kChineseDigits = u"零一二三四五六七八九";

// The comparison is exact and case-sensitive, so a name with an extra space matches nothing and
// stays as typed.
const VariableRow* FindVariable(std::u16string_view name) {
    for (const VariableRow& row : kVariables) {
        if (row.Name == name) {
            return &row;
        }
    }
    return nullptr;
}

CWString WriteNumber(const TimeRuleSettings& settings, TimeVariable variable, std::int32_t value, std::int32_t width) {
    if (settings.ChineseFormat) {
        if (variable == TimeVariable::Year) {
            // A year reads digit by digit: 2024 is 二零二四.
            const CWString decimal = IntToText(value);
            CWString digits;
            for (char16_t unit : decimal.View()) {
                // Only decimal digits are mapped, so the minus sign of a negative value is
                // dropped.
                if (unit >= u'0' && unit <= u'9') {
                    digits += kChineseDigits.substr(static_cast<std::size_t>(unit - u'0'), 1);
                }
            }
            return digits;
        }
        CWString numeral = NumberToChineseNumerals(value, true);
        // Only this exact result is shortened. Any other numeral, such as the one for 11 or 20, is
        // returned as NumberToChineseNumerals gives it.
        if (numeral == u"一十") {
            numeral = CWString(u"十");
        }
        return numeral;
    }
    // Zero filling applies only with ChineseFormat off; Chinese numerals are never padded.
    if (settings.ZeroFill) {
        return ZeroPadNumber(value, width);
    }
    return IntToText(value);
}

// The fields of `time`; a time outside the calendar reads as the time of a
// missing file.
DateTimeFields FieldsOf(double time) {
    DateTimeFields fields;
    // A failed conversion falls back to kMissingFileTime, so every variable still gets a value.
    if (!OleDateToDateTimeFields(time, fields)) {
        OleDateToDateTimeFields(kMissingFileTime, fields);
    }
    return fields;
}

} // namespace

double ComputerTimeNow() {
    const auto& clock = ComputerClock();
    return clock ? clock() : LocalNowOleDate();
}

void SetComputerTimeForTests(std::function<double()> now) {
    ComputerClock() = std::move(now);
}

double TakeRowTime(std::int32_t source, const CWString& folder, const CWString& name, ListedEntryLook& entries) {
    // Any source other than the three file times, including -1 for nothing selected, uses the
    // computer clock and looks at no file.
    if (source != TimeOfCreation && source != TimeOfLastWrite && source != TimeOfLastAccess) {
        return ComputerTimeNow();
    }
    std::int64_t size = 0;
    // times is zero-initialized, so any field that Look does not set reads as 0.
    FileTimes times{};
    entries.Look(folder, name, size, times);
    return source == TimeOfCreation ? times.creation : source == TimeOfLastWrite ? times.write : times.access;
}

std::int32_t SundaysSinceNewYear(const DateTimeFields& date) {
    DateTimeFields day;
    day.year = date.year;
    day.month = date.month;
    day.day = date.day;
    DateTimeFields newYear;
    newYear.year = date.year;
    newYear.month = 1;
    newYear.day = 1;
    DateTimeFields newYearFields;
    // 1 January is converted to an OLE date and back to learn its day of the week.
    OleDateToDateTimeFields(DateTimeFieldsToOleDate(newYear), newYearFields);
    // Both at midnight, so the difference is a whole number of days.
    const auto days =
        static_cast<std::int32_t>(std::llround(DateTimeFieldsToOleDate(day) - DateTimeFieldsToOleDate(newYear)));
    // Example: 1 January on weekday 3 and 9 January on weekday 4 give 8 days, so 8 / 7 = 1. Since
    // 4 < 3 is false, nothing is added and the result is 1.
    return days / 7 + (date.dayOfWeek < newYearFields.dayOfWeek ? 1 : 0);
}

CWString BuildTimeText(const TimeRuleSettings& settings, double time, const CWString& fileName) {
    const std::u16string_view text = settings.TimeTemplate.View();
    const DateTimeFields t = FieldsOf(time);
    CWString result;
    std::size_t copied = 0;
    std::size_t open = text.find(u'[');
    // Left to right: each "[" pairs with the first "]" after it, and the
    // search goes on after that "]".
    while (open != std::u16string_view::npos) {
        // A "[" with no "]" after it ends the scan, and the rest of the template is copied as
        // typed.
        const std::size_t close = text.find(u']', open + 1);
        if (close == std::u16string_view::npos) {
            break;
        }
        // Text between brackets that is not a variable leaves copied where it was, so that
        // bracketed text is later copied verbatim.
        const VariableRow* row = FindVariable(text.substr(open + 1, close - open - 1));
        if (row != nullptr) {
            // The literal text since the last replaced variable is flushed before the variable's
            // value.
            result += text.substr(copied, open - copied);
            switch (row->Variable) {
            case TimeVariable::Year:
                result += WriteNumber(settings, row->Variable, t.year, row->Width);
                break;
            case TimeVariable::Month:
                result += WriteNumber(settings, row->Variable, t.month, row->Width);
                break;
            case TimeVariable::Day:
                result += WriteNumber(settings, row->Variable, t.day, row->Width);
                break;
            case TimeVariable::Hour:
                result += WriteNumber(settings, row->Variable, t.hour, row->Width);
                break;
            case TimeVariable::Minute:
                result += WriteNumber(settings, row->Variable, t.minute, row->Width);
                break;
            case TimeVariable::Second:
                result += WriteNumber(settings, row->Variable, t.second, row->Width);
                break;
            case TimeVariable::Quarter:
                // Example: month 8 gives (8 - 1) / 3 + 1 = 3.
                result += WriteNumber(settings, row->Variable, (t.month - 1) / 3 + 1, row->Width);
                break;
            case TimeVariable::Week:
                result += WriteNumber(settings, row->Variable, SundaysSinceNewYear(t), row->Width);
                break;
            case TimeVariable::Weekday:
                result += kChineseWeekdays[static_cast<std::size_t>(t.dayOfWeek % 7)];
                break;
            case TimeVariable::EnglishWeekday:
                result += kEnglishWeekdays[static_cast<std::size_t>(t.dayOfWeek % 7)];
                break;
            case TimeVariable::FileName:
                result += fileName;
                break;
            case TimeVariable::None:
                break;
            }
            copied = close + 1;
        }
        // The search goes on after close even for an unknown name. So in "[a[年]", the inner "[" is
        // passed over and "[年]" is not replaced.
        open = text.find(u'[', close + 1);
    }
    // The tail after the last replaced variable is appended unchanged, including any unmatched
    // brackets.
    result += text.substr(copied);
    return result;
}

std::int32_t ApplyTimeRule(const TimeRuleSettings& settings, rg_WenJianGaiMingChuanCanLei& record,
                           ListedEntryLook* entries) {
    // The stem as it stands on entry is captured before NameStem is overwritten below. Without
    // HasFileName, the captured name stays empty.
    const CWString fileName = settings.HasFileName ? record.NameStem : CWString();
    // This local look stands in when the caller passes none, so TakeRowTime always receives one.
    ListedEntryLook rowOnly;
    // One moment per row, so every variable of a name shows the same time.
    const double time =
        TakeRowTime(settings.Source, record.FolderPath, record.OriginalName, entries ? *entries : rowOnly);
    record.NameStem = BuildTimeText(settings, time, fileName);
    return 0;
}
