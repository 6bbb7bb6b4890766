/*
 * Turns numbers into the texts the user sees and reads numbers back out of texts. The size,
 * duration and count formatters divide the value down a fixed ladder of units until it falls below
 * the next step; RoundedWithUnit then rounds it half away from zero to two decimals and appends
 * the unit. The readers strip or scan for number characters and hand each piece to TextToInt or
 * TextToReal.
 */
#include "text/NumberTexts.h"

#include "base/NumberText.h"
#include "base/TextSplit.h"

#include <charconv>
#include <utility>

CWString DoubleToText(double value) {
    // 15 decimals always fit: the longest finite double has 309 integer digits.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 15);
    // A failed conversion leaves the view empty, so the result is an empty text. Example: 3.0
    // gives "3.000000000000000", trimmed to "3." and then "3"; 2.5 ends as "2.5".
    std::string_view text(buffer, result.ec == std::errc() ? static_cast<size_t>(result.ptr - buffer) : 0);
    if (text.find('.') != std::string_view::npos) {
        while (text.ends_with('0')) {
            text.remove_suffix(1);
        }
        if (text.ends_with('.')) {
            text.remove_suffix(1);
        }
    }
    return CWString::FromUtf8(text);
}

std::int32_t DecimalDigitCount(std::int64_t value) {
    if (value <= 0) {
        return 1;
    }
    std::int32_t digits = 0;
    while (value != 0) {
        value /= 10;
        ++digits;
    }
    return digits;
}

void KeepNumberCharacters(CWString& text) {
    CWString kept;
    kept.Reserve(text.GetLength());
    for (const char16_t c : text.View()) {
        if ((c >= u'0' && c <= u'9') || c == u',' || c == u'-' || c == u'.') {
            kept.Append(c);
        }
    }
    text = std::move(kept);
}

void ParseNumberRange(const CWString& text, std::int32_t& first, std::int32_t& second, const CWString& separator,
                      std::int32_t /*unused*/) {
    CWString numbers = text;
    KeepNumberCharacters(numbers);
    CMStringArray items;
    // Non-number characters are already gone, so "10 - 3" with separator "-" splits into "10" and
    // "3", which the swap below turns into first 3 and second 10; items past the second are
    // ignored.
    SplitText(numbers.View(), separator.View(), items, true, false);
    if (items.GetCount() == 0) {
        first = second = 0;
    } else {
        first = TextToInt(items.GetAt(0).View());
        second = items.GetCount() == 1 ? first : TextToInt(items.GetAt(1).View());
    }
    if (second < first) {
        std::swap(first, second);
    }
}

double NumberFromText(const CWString& text, std::int32_t index) {
    const std::u16string_view view = text.View();
    double wanted = 0.0;
    double sum = 0.0;
    std::int32_t found = 0;
    size_t i = 0;
    while (i < view.size()) {
        // A run is digits and points only; a minus sign ends it, so "-5" is read as 5.
        const auto inRun = [&](size_t k) { return (view[k] >= u'0' && view[k] <= u'9') || view[k] == u'.'; };
        if (!inRun(i)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < view.size() && inRun(end)) {
            ++end;
        }
        const double value = TextToReal(view.substr(i, end - i));
        ++found;
        sum += value;
        if (found == index) {
            wanted = value;
        }
        i = end;
    }
    // Example: for "a1.5b2", index 2 gives 2, while index 0 or 3 gives the sum 3.5.
    return index >= 1 && index <= found ? wanted : sum;
}

namespace {

CWString RoundedWithUnit(double value, std::u16string_view unit) {
    return RealToText(RoundHalfAway(value, 2)) + unit;
}

} // namespace

CWString FormatByteSize(std::int64_t bytes) {
    double x = static_cast<double>(bytes);
    if (x < 1024.0) {
        return RealToText(x) + u" B";
    }
    static constexpr std::u16string_view kUnits[] = {u" KB", u" MB", u" GB", u" TB", u" PB"};
    // Each step divides by 1024 and stops at the first unit where the value is below 1024: 1536
    // becomes 1.5, shown with " KB". Past PB the value is divided once more and shown as EB.
    for (const std::u16string_view unit : kUnits) {
        x /= 1024.0;
        if (x < 1024.0) {
            return RoundedWithUnit(x, unit);
        }
    }
    return RoundedWithUnit(x / 1024.0, u" EB");
}

CWString FormatDuration(double milliseconds) {
    if (milliseconds < 1000.0) {
        return RoundedWithUnit(milliseconds, u" 毫秒");
    }
    struct Step {
        double divisor;
        double limit;
        std::u16string_view unit;
    };
    // A month is 30 days and a year twelve such months.
    static constexpr Step kSteps[] = {
        {1000.0, 60.0, u" 秒"}, {60.0, 60.0, u" 分"}, {60.0, 24.0, u" 小时"},
        {24.0, 30.0, u" 天"},   {30.0, 12.0, u" 月"},
    };
    double value = milliseconds;
    // Each divisor converts to the step's unit, and the limit is how many of it make the next
    // unit: 90000 ms becomes 90 seconds, not below 60, then 1.5, shown as "1.5 分". Past twelve
    // months the value is divided by 12 into years.
    for (const Step& step : kSteps) {
        value /= step.divisor;
        if (value < step.limit) {
            return RoundedWithUnit(value, step.unit);
        }
    }
    return RoundedWithUnit(value / 12.0, u" 年");
}

CWString FormatLargeCount(std::int64_t count) {
    const double x = static_cast<double>(count);
    if (x < 10000.0) {
        return RealToText(x);
    }
    // Example: 123456 gives 12.3456, rounded to "12.35 万"; from 10000 万 on the unit is 亿.
    if (x / 10000.0 < 10000.0) {
        return RoundedWithUnit(x / 10000.0, u" 万");
    }
    return RoundedWithUnit(x / 100000000.0, u" 亿");
}

CWString TwoDigitText(std::int32_t value) {
    if (value < 0) {
        return CWString::Const(u"x");
    }
    if (value < 10) {
        return u"0" + IntToText(value);
    }
    return IntToText(value);
}

CWString ZeroPadNumber(std::int32_t value, std::int32_t width) {
    // Example: value 7, width 3 gives "007"; -5, width 3 gets two zeros, "00-5"; a width not above
    // the digit count adds none.
    const std::int32_t zeros = width - DecimalDigitCount(value);
    CWString text = zeros > 0 ? CWString::Repeat(u'0', zeros) : CWString();
    text += IntToText(value);
    return text;
}
