/*
 * Keeps a date and time as six integer fields and converts them to and from OLE dates, texts and
 * templates. Parse turns each built-in template into a mask pattern once and tries them in
 * kParseOrder until MatchMaskPattern captures one text per field. FromFieldTexts then pads the
 * missing date or time fields with "-1" and reads all six. Format and FormatDateTimeText go the
 * other way and fill a template's placeholders, while ToSeconds builds the keys that Compare
 * orders by. The cached patterns are the only state shared between calls.
 */
#include "text/DateTimeFields.h"

#include "base/NumberText.h"
#include "base/ObjectStream.h"
#include "base/OleDate.h"
#include "text/NumberTexts.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kLastOleDay = 2958465.0;  // 9999-12-31
constexpr double kFirstOleDay = -657434.0; // 0100-01-01

// Parse's order of templates and how many unset fields each leaves: the
// positive ones at the end (dates), the negative ones at the front (times).
struct ParseTemplate {
    // index picks an entry of DateTimeTemplates; entries 1, 13 and 14 are never tried.
    int index;
    std::int32_t fillCount;
};
// Matching never backtracks, so the first pattern that covers the text wins and the row order is
// the order of attempts.
constexpr ParseTemplate kParseOrder[] = {
    {0, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 3}, {8, 3}, {9, 3}, {10, -3}, {11, -3}, {12, -3},
};

bool MatchesClass(char16_t token, char16_t c) {
    switch (token) {
    case u'd':
        return c >= u'0' && c <= u'9';
    case u'a':
        return c >= u'a' && c <= u'z';
    case u'A':
        return c >= u'A' && c <= u'Z';
    default:
        return c == token; // an escaped literal
    }
}

} // namespace

void rg_QiaolunRiJiShiJianLei::FromOleDate(double date) {
    // A NaN fails both comparisons and reaches the conversion unclamped; a failed conversion
    // unsets all six fields.
    if (date > kLastOleDay) {
        date = kLastOleDay;
    } else if (date < kFirstOleDay) {
        date = kFirstOleDay;
    }
    DateTimeFields fields;
    if (!OleDateToDateTimeFields(date, fields)) {
        Year = Month = Day = Hour = Minute = Second = -1;
        return;
    }
    Year = fields.year;
    Month = fields.month;
    Day = fields.day;
    Hour = fields.hour;
    Minute = fields.minute;
    Second = fields.second;
}

void rg_QiaolunRiJiShiJianLei::Parse(const CWString& text) {
    if (text.IsEmpty()) {
        FromOleDate(LocalNowOleDate());
        return;
    }
    // Built once, on the first non-empty call, in kParseOrder's order so that patterns[i] pairs
    // with kParseOrder[i].
    static const std::vector<CWString> patterns = [] {
        std::vector<CWString> list;
        for (const ParseTemplate& entry : kParseOrder) {
            list.push_back(TemplateToMaskPattern(DateTimeTemplates[static_cast<std::size_t>(entry.index)]));
        }
        return list;
    }();
    rg_WenBenShuZuLei parts;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (MatchMaskPattern(text, patterns[i], nullptr, &parts)) {
            // For "2024/01/05", templates 0 and 2 to 6 fail and 7 matches, giving 2024, 01 and 05
            // plus three "-1" entries for the time.
            FromFieldTexts(parts, kParseOrder[i].fillCount);
            return;
        }
    }
}

void rg_QiaolunRiJiShiJianLei::FromFieldTexts(rg_WenBenShuZuLei& list, std::int32_t fillCount) {
    // Widened so that negating the smallest int32 cannot overflow.
    const std::int64_t fill = fillCount;
    if (fill > 0) {
        for (std::int64_t i = 0; i < fill; ++i) {
            list.Add(CWString::Const(u"-1"));
        }
    } else if (fill < 0) {
        auto& items = list.Items();
        items.insert(items.begin(), static_cast<std::size_t>(-fill), CWString::Const(u"-1"));
    }
    if (list.GetCount() != 6) {
        return;
    }
    Year = TextToInt(list.GetAt(0).View());
    Month = TextToInt(list.GetAt(1).View());
    Day = TextToInt(list.GetAt(2).View());
    Hour = TextToInt(list.GetAt(3).View());
    Minute = TextToInt(list.GetAt(4).View());
    Second = TextToInt(list.GetAt(5).View());
}

std::int64_t rg_QiaolunRiJiShiJianLei::ToSeconds(std::int32_t mode) const {
    // Whole dates count calendar days, so the 31st comes before the next 1st
    // whatever the time of day; single fields keep their own scale.
    const auto date = [this] { return CalendarDayNumber(Year, Month, Day) * 86'400; };
    // Fields are widened before scaling so large values cannot overflow 32 bits. The date lambda
    // runs only for the two modes that need it.
    const std::int64_t hour = std::int64_t(Hour) * 3'600;
    const std::int64_t minute = std::int64_t(Minute) * 60;
    const std::int64_t second = Second;
    switch (mode) {
    case CompareAll:
        return date() + hour + minute + second;
    case CompareDate:
        return date();
    case CompareTime:
        return hour + minute + second;
    case CompareYear:
        return std::int64_t(Year) * 31'536'000;
    case CompareMonth:
        return std::int64_t(Month) * 2'592'000;
    case CompareDay:
        return std::int64_t(Day) * 86'400;
    case CompareHour:
        return hour;
    case CompareMinute:
        return minute;
    case CompareSecond:
        return second;
    default:
        return 0;
    }
}

std::int32_t rg_QiaolunRiJiShiJianLei::Compare(const rg_QiaolunRiJiShiJianLei& other, std::int32_t mode) const {
    const std::int64_t mine = ToSeconds(mode);
    const std::int64_t theirs = other.ToSeconds(mode);
    // Compares the keys instead of subtracting them, so the result stays in -1..1 whatever their
    // size.
    return mine < theirs ? -1 : mine > theirs ? 1 : 0;
}

CWString rg_QiaolunRiJiShiJianLei::Format(const CWString& templateText) const {
    // One pass gives what six successive replacements would: no replacement
    // text holds a bracket, so none can form a new placeholder. The file list
    // formats every row's time with it.
    static constexpr std::u16string_view kPlaceholders[] = {u"[年]", u"[月]", u"[日]", u"[时]", u"[分]", u"[秒]"};
    const std::int32_t values[] = {Year, Month, Day, Hour, Minute, Second};
    const std::u16string_view source = templateText.View();
    CWString result;
    // A small margin over the template's length covers values longer than their three-unit
    // placeholders, such as a four-digit year.
    result.Reserve(source.size() > 0 ? static_cast<int>(source.size()) + 8 : 0);
    std::size_t done = 0;
    std::size_t open = source.find(u'[');
    while (open != std::u16string_view::npos) {
        int which = -1;
        // A placeholder is exactly three units with "]" two after "[". Any other bracket is
        // skipped over and stays in the output, because done is not advanced.
        if (open + 2 < source.size() && source[open + 2] == u']') {
            for (int k = 0; k < 6; ++k) {
                if (source.substr(open, 3) == kPlaceholders[k]) {
                    which = k;
                    break;
                }
            }
        }
        if (which < 0) {
            open = source.find(u'[', open + 1);
            continue;
        }
        // For "[x][年]" the first "[" is skipped and the second matches, so "[x]" is copied before
        // the year's digits and done moves past "[年]".
        result.Append(source.substr(done, open - done));
        result += TwoDigitText(values[which]);
        done = open + 3;
        open = source.find(u'[', done);
    }
    // The text after the last placeholder, or the whole template when it has none.
    result.Append(source.substr(done));
    return result;
}

void rg_QiaolunRiJiShiJianLei::CopyFrom(const rg_QiaolunRiJiShiJianLei& other) {
    CBaseObject::CopyFrom(other);
    Year = other.Year;
    Month = other.Month;
    Day = other.Day;
    Hour = other.Hour;
    Minute = other.Minute;
    Second = other.Second;
}

bool rg_QiaolunRiJiShiJianLei::Equals(const CBaseObject* other) const {
    const rg_QiaolunRiJiShiJianLei* o = SameClass(this, other);
    return o && HeaderEquals(*o) && Year == o->Year && Month == o->Month && Day == o->Day && Hour == o->Hour &&
           Minute == o->Minute && Second == o->Second;
}

// Six int32 values in a fixed order that LoadFromStream reads back the same way; the base object's
// header is not written here.
void rg_QiaolunRiJiShiJianLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(Year);
    stream.WriteInt32(Month);
    stream.WriteInt32(Day);
    stream.WriteInt32(Hour);
    stream.WriteInt32(Minute);
    stream.WriteInt32(Second);
}

void rg_QiaolunRiJiShiJianLei::LoadFromStream(ObjectStream& stream) {
    stream.ReadInt32(Year);
    stream.ReadInt32(Month);
    stream.ReadInt32(Day);
    stream.ReadInt32(Hour);
    stream.ReadInt32(Minute);
    stream.ReadInt32(Second);
}

CWString TemplateToMaskPattern(const CWString& templateText) {
    // Only template 0 has fields with no literal between them, so only its parts need an explicit
    // "\1" end. In the other templates the next literal or the text's end closes each part.
    const bool compact = templateText == DateTimeTemplates[0];
    const std::u16string_view close = compact ? u"\\1" : u"";
    CWString pattern = templateText;
    pattern.Replace(u"[年]", CWString(u"\\d\\d\\d\\d") + close);
    // The optional second digit lets both "1" and "01" read as a field.
    const CWString twoDigits = CWString(u"\\d\\d\\*") + close;
    pattern.Replace(u"[月]", twoDigits);
    pattern.Replace(u"[日]", twoDigits);
    pattern.Replace(u"[时]", twoDigits);
    pattern.Replace(u"[分]", twoDigits);
    // In every template that has seconds, that field is ended by a following literal or by the
    // text's end, so it needs no "\1".
    pattern.Replace(u"[秒]", u"\\d\\d\\*");
    return pattern;
}

bool MatchMaskPattern(const CWString& text, const CWString& pattern, CWString* wholeMatch, rg_WenBenShuZuLei* parts) {
    // A null object is treated like nullptr, so nothing is captured.
    if (parts && parts->IsNullObject()) {
        parts = nullptr;
    }
    if (parts) {
        parts->RemoveAll();
    }
    const std::u16string_view subject = text.View();
    const std::u16string_view mask = pattern.View();
    const std::size_t length = subject.size();
    std::size_t p = 0;
    bool open = false;
    std::size_t partStart = 0;
    auto endPart = [&](std::size_t end) {
        if (parts) {
            parts->Add(CWString(subject.substr(partStart, end - partStart)));
        }
        open = false;
    };
    auto fail = [&] {
        if (parts) {
            parts->RemoveAll();
        }
        return false;
    };

    std::size_t i = 0;
    // Each round reads one token at i, one unit or two when escaped. next is where the following
    // token starts, and optional tells whether that following token is "\*".
    while (i < mask.size()) {
        const bool escaped = mask[i] == u'\\';
        if (escaped && i + 1 >= mask.size()) {
            return fail();
        }
        const char16_t token = escaped ? mask[i + 1] : mask[i];
        const std::size_t next = i + (escaped ? 2 : 1);
        const bool optional = next + 1 < mask.size() && mask[next] == u'\\' && mask[next + 1] == u'*';
        const bool wasOpen = open;
        if (escaped) {
            if (token == u'*') {
                i = next; // after a token that matched: nothing to do
                continue;
            }
            // Any escaped token opens a part at the current position if none is open, so a class
            // run such as \d\d\d\d forms a single part.
            if (!open) {
                open = true;
                partStart = p;
            }
            if (token == u'1') {
                endPart(p);
                i = next;
                continue;
            }
            if (token == u'?') {
                // Any unit, without looking at it; past the end the match
                // could never cover the text exactly.
                if (p >= length) {
                    return fail();
                }
                ++p;
                i = next;
                continue;
            }
        }
        const bool matched = p < length && (escaped ? MatchesClass(token, subject[p]) : subject[p] == token);
        if (!matched) {
            if (!optional) {
                return fail();
            }
            // A part opened by this very token is dropped again; one opened earlier stays open.
            if (!wasOpen) {
                open = false; // a skipped optional token opens no part
            }
            // Skips both the token and its "\*".
            i = next + 2;
            continue;
        }
        ++p;
        // For "\d\d\d\d/\d\d\*" on "2024/1", the four digits form a part from 0 and "/" ends it as
        // "2024". Then "\d" opens a part at 5, the optional second digit meets the end and is
        // skipped, and the final step captures "1".
        if (!escaped && open) {
            endPart(p - 1); // the literal itself belongs to no part
        }
        i = next;
    }
    // The whole subject must be consumed, and an empty mask fails even on an empty text.
    if (mask.empty() || p != length) {
        return fail();
    }
    if (wholeMatch && *wholeMatch == u"-1") {
        *wholeMatch = text;
    }
    // The last part runs to the end of the text.
    if (open) {
        endPart(length);
    }
    return true;
}

CWString FormatDateTimeText(const CWString& templateText, double date) {
    rg_QiaolunRiJiShiJianLei record;
    // OLE day 1.0 is 1899-12-31, so 1899-12-30 and any earlier date are formatted as the current
    // local time.
    record.FromOleDate(date < 1.0 ? LocalNowOleDate() : date);
    return record.Format(templateText);
}
