/*
 * Turns the filter panel's texts into the values a read uses. The keyword text becomes a trimmed
 * list. A length rule becomes low and high bounds, scaled by unit or rounded to whole counts. Time
 * texts and time bounds are checked before any file is tested. ParseLengthRule picks its form by
 * the first mark it finds, in the order -, =, >, <, and otherwise treats the text as an
 * approximate value. TimeBoundMode decides how much of a bound takes part in a comparison, and
 * CheckTimeRule and TimeWithinBounds both rely on it in automatic mode.
 */
#include "mainwindow/detail/ReaderSettings.h"

#include "base/NumberText.h"
#include "base/OleDate.h"

#include <cmath>
#include <vector>

namespace reader_detail {

namespace {

// Leading blanks skipped, the longest decimal number at the start; 0 when none.
double ReadNumber(const CWString& text) {
    return TextToReal(text.View());
}

CWString Without(const CWString& text, std::u16string_view mark) {
    CWString out = text;
    out.Replace(mark, u"");
    return out;
}

} // namespace

void SplitKeywords(const CWString& text, rg_WenBenShuZuLei& keywords) {
    // The list is cleared first, so a text with no keywords leaves it empty instead of holding the
    // last read's words.
    keywords.RemoveAll();
    const std::u16string_view all = text.View();
    std::size_t start = 0;
    // The bound is <= so the part after the last break is read too; a CR LF pair leaves an empty
    // part between the two, which is dropped below.
    while (start <= all.size()) {
        std::size_t end = all.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) {
            end = all.size();
        }
        CWString part(all.substr(start, end - start));
        part.Trim();
        if (!part.IsEmpty()) {
            keywords.Add(part);
        }
        start = end + 1;
    }
}

LengthBounds ParseLengthRule(const CWString& text, std::int32_t lengthKind, std::int32_t unitIndex) {
    LengthBounds b;
    if (text.Contains(u"-")) {
        std::vector<CWString> parts;
        std::size_t start = 0;
        const std::u16string_view all = text.View();
        while (start <= all.size()) {
            std::size_t end = all.find(u'-', start);
            if (end == std::u16string_view::npos) {
                end = all.size();
            }
            CWString part(all.substr(start, end - start));
            part.Trim();
            if (!part.IsEmpty()) {
                parts.push_back(part);
            }
            start = end + 1;
        }
        // Empty parts are dropped before counting, so "-5" gives one part and is refused, while
        // "10--20" still gives 10 and 20.
        if (parts.size() == 2) {
            b.Low = ReadNumber(parts[0]);
            b.High = ReadNumber(parts[1]);
        } else {
            b.Message = CWString(u"长度筛选的范围设置错误，出现多个-符号：") + text;
        }
    } else if (text.Contains(u"=")) {
        b.Low = b.High = ReadNumber(Without(text, u"="));
    } else if (text.Contains(u">")) {
        b.Low = ReadNumber(Without(text, u">"));
        // Only this form leaves High at kNoUpperBound, which the unit scaling and rounding below
        // both leave as it is.
        b.High = kNoUpperBound;
    } else if (text.Contains(u"<")) {
        b.Low = 0.0;
        b.High = ReadNumber(Without(text, u"<"));
    } else {
        // A text with no mark uses the default 10 percent: "100" gives d = 100 / 100 * 10 * 0.5 =
        // 5, so the bounds are 95 to 105.
        std::int32_t percent = 10;
        double value = 0.0;
        const int mark = text.Find(u'%');
        if (mark >= 0) {
            // "20%100" reads percent 20 and value 100: d = 100 / 100 * 20 * 0.5 = 10, giving 90 to
            // 110; an out-of-range percent still yields bounds along with the message.
            percent = TextToInt(text.Left(mark).View());
            value = ReadNumber(text.Mid(mark + 1));
            if (percent < 1 || percent > 100) {
                b.Message = CWString(u"长度筛选的约等百分比设置有误，百分之为%1到%100：") + text;
            }
        } else {
            value = ReadNumber(text);
        }
        const double d = value / 100.0 * percent * 0.5;
        b.Low = value - d;
        b.High = value + d;
    }
    // Unit index 2 scales by 1024^2 = 1048576, so 1-2 becomes 1048576 to 2097152; index 0 and -1
    // leave the numbers as typed.
    if (lengthKind == 1) {
        if (unitIndex >= 1 && unitIndex <= 4) {
            const double factor = std::pow(1024.0, unitIndex);
            b.Low *= factor;
            if (b.High != kNoUpperBound) {
                b.High *= factor;
            }
        }
    } else if (lengthKind == 2 || lengthKind == 3) {
        // Counts are whole numbers: a low of 9.5 becomes 9 and a high of 10.5 becomes 11, so
        // rounding widens the range and never drops an edge count.
        b.Low = std::trunc(b.Low);
        if (b.High != kNoUpperBound && b.High != std::trunc(b.High)) {
            b.High = std::trunc(b.High + 1.0);
        }
    }
    return b;
}

std::int32_t TimeBoundMode(const rg_QiaolunRiJiShiJianLei& bound) {
    if (bound.Year == -1) {
        return 2;
    }
    return bound.Hour == -1 ? 1 : 0;
}

CWString CheckTimeText(const CWString& text, const CWString& label) {
    if (text.IsEmpty()) {
        return {};
    }
    rg_QiaolunRiJiShiJianLei t;
    t.Parse(text);
    const auto inRange = [](std::int32_t value, std::int32_t low, std::int32_t high) {
        return value == -1 || (value >= low && value <= high);
    };
    // A text that parsed to neither a year nor an hour is refused outright.
    bool valid = t.Year != -1 || t.Hour != -1;
    if (t.Year != -1) {
        // The month's length is the distance from its first day to the next month's first day, so
        // 2023/02 has 28 days and day 29 is refused.
        const std::int64_t days = CalendarDayNumber(t.Year, t.Month + 1, 1) - CalendarDayNumber(t.Year, t.Month, 1);
        valid = valid && t.Year >= 1 && t.Month >= 1 && t.Month <= 12 && t.Day >= 1 && t.Day <= days;
    }
    valid = valid && inRange(t.Hour, 0, 23) && inRange(t.Minute, 0, 59) && inRange(t.Second, 0, 59);
    if (valid) {
        return {};
    }
    return CWString(u"时间筛选的“") + label + u"”不是有效的日期或时间：" + text;
}

CWString CheckTimeRule(const rg_QiaolunRiJiShiJianLei& from, const rg_QiaolunRiJiShiJianLei& to,
                       std::int32_t compareIndex) {
    switch (compareIndex) {
    case 0:
        // Automatic mode takes the comparison mode from the start bound alone.
        return from.Compare(to, TimeBoundMode(from)) > 0 ? CWString(u"开始时间不能大于结束时间！") : CWString();
    case 1:
        return from.Compare(to, 1) > 0 ? CWString(u"开始年月日不能大于结束年月日！") : CWString();
    case 2:
        return from.Compare(to, 2) > 0 ? CWString(u"开始时分秒不能大于结束时分秒！") : CWString();
    default:
        return CWString(u"时间筛选的比较选项必须设置！");
    }
}

bool TimeWithinBounds(double oleDate, const rg_QiaolunRiJiShiJianLei& from, const rg_QiaolunRiJiShiJianLei& to,
                      std::int32_t compareIndex) {
    if (compareIndex < 0 || compareIndex > 2) {
        return false;
    }
    rg_QiaolunRiJiShiJianLei time;
    time.FromOleDate(oleDate);
    // Here each bound keeps its own mode in automatic mode, so a date-only start and a full end
    // each compare by what they hold; both ends are inclusive.
    const std::int32_t fromMode = compareIndex == 0 ? TimeBoundMode(from) : compareIndex;
    const std::int32_t toMode = compareIndex == 0 ? TimeBoundMode(to) : compareIndex;
    return time.Compare(from, fromMode) >= 0 && time.Compare(to, toMode) <= 0;
}

} // namespace reader_detail
