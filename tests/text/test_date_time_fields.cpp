/*
 * Exercises the rg_QiaolunRiJiShiJianLei record and the free functions around it: parsing text by
 * templates, filling from OLE dates, comparing and keying by mode, formatting, mask patterns and
 * their matcher, filling from field texts, and stream round trips. FieldsOf and Record map between
 * a record and a six-int array ordered year, month, day, hour, minute, second, so each case
 * compares whole records at once. Most cases start from kBefore, so a call that leaves fields
 * untouched shows, and -1 marks an unset field throughout.
 */
#include "text/DateTimeFields.h"

#include "base/CMemBlock.h"
#include "base/ObjectStream.h"
#include "base/OleDate.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

using Fields = std::array<std::int32_t, 6>;

Fields FieldsOf(const rg_QiaolunRiJiShiJianLei& r) {
    return {r.Year, r.Month, r.Day, r.Hour, r.Minute, r.Second};
}

// Field order must match FieldsOf and the Fields literals in the cases below.
rg_QiaolunRiJiShiJianLei Record(const Fields& f) {
    rg_QiaolunRiJiShiJianLei r;
    r.Year = f[0];
    r.Month = f[1];
    r.Day = f[2];
    r.Hour = f[3];
    r.Minute = f[4];
    r.Second = f[5];
    return r;
}

// Joins with | so empty parts stay visible: a list 1, empty, 2 gives 1||2; an empty list and a
// list of one empty part both give empty text.
CWString Joined(const rg_WenBenShuZuLei& parts) {
    CWString text;
    for (int i = 0; i < parts.GetCount(); ++i) {
        if (i > 0) {
            text += u"|";
        }
        text += parts.GetAt(i);
    }
    return text;
}

// Fields a record holds before Parse, to see that a text that fits nothing changes nothing.
constexpr Fields kBefore = {1, 2, 3, 4, 5, 6};

TEST(DateTimeFields, ParseTemplates) {
    const struct {
        const char* name;
        const char16_t* text;
        Fields fields;
    } cases[] = {
        {"template 0", u"20240315103045", {2024, 3, 15, 10, 30, 45}},
        {"template 0, two digits while it can", u"2024031510304", {2024, 3, 15, 10, 30, 4}},
        {"template 2", u"2024/3/5 8:07:09", {2024, 3, 5, 8, 7, 9}},
        {"template 3", u"2024-03-15 10:30:45", {2024, 3, 15, 10, 30, 45}},
        {"template 4", u"2024年3月15日10时30分45秒", {2024, 3, 15, 10, 30, 45}},
        {"template 5", u"2024/03/15/10/30/45", {2024, 3, 15, 10, 30, 45}},
        {"template 6", u"2024-03-15-10-30-45", {2024, 3, 15, 10, 30, 45}},
        {"template 7", u"2024/3/15", {2024, 3, 15, -1, -1, -1}},
        {"template 8", u"2024-3-5", {2024, 3, 5, -1, -1, -1}},
        {"template 9", u"2024年3月5日", {2024, 3, 5, -1, -1, -1}},
        {"template 10", u"9:5:7", {-1, -1, -1, 9, 5, 7}},
        {"template 11", u"10-30-45", {-1, -1, -1, 10, 30, 45}},
        {"template 12", u"9时5分7秒", {-1, -1, -1, 9, 5, 7}},
        {"two-digit year reads as a time", u"24-03-15", {-1, -1, -1, 24, 3, 15}},
        {"no range checks", u"2024-13-45", {2024, 13, 45, -1, -1, -1}},
        {"template 1 is not tried", u"20240315_103045", kBefore},
        {"template 13 is not tried", u"20240315", kBefore},
        {"template 14 is not tried", u"103045", kBefore},
        {"missing seconds", u"2024/03/15 10:30", kBefore},
        {"trailing space", u"2024-03-15 ", kBefore},
        {"no giving back", u"2024-123-4", kBefore},
        {"letters", u"abc", kBefore},
    };
    // Each case starts from kBefore, so a row expecting kBefore shows Parse changed nothing when
    // no template fit, while a date-only or time-only template sets the other three fields to -1.
    // 24-03-15 is read as an hour-minute-second time because the dashed date templates want a
    // four-digit year.
    for (const auto& c : cases) {
        rg_QiaolunRiJiShiJianLei record = Record(kBefore);
        record.Parse(c.text);
        EXPECT_EQ(FieldsOf(record), c.fields) << c.name;
    }
}

// Now is sampled before and after Parse; converted back, the parsed fields must lie between the
// two within a millisecond. The earlier sample drops its milliseconds because the record holds
// whole seconds, so a parse in the same second still compares at or above it.
TEST(DateTimeFields, ParseEmptyIsNow) {
    DateTimeFields before;
    ASSERT_TRUE(OleDateToDateTimeFields(LocalNowOleDate(), before));
    before.millisecond = 0;
    rg_QiaolunRiJiShiJianLei record;
    record.Parse(CWString());
    const double after = LocalNowOleDate();

    DateTimeFields parsed;
    parsed.year = record.Year;
    parsed.month = record.Month;
    parsed.day = record.Day;
    parsed.hour = record.Hour;
    parsed.minute = record.Minute;
    parsed.second = record.Second;
    const double parsedDate = DateTimeFieldsToOleDate(parsed);
    // One millisecond as a fraction of an OLE day.
    const double oneMs = 1.0 / 86'400'000;
    EXPECT_GE(parsedDate, DateTimeFieldsToOleDate(before) - oneMs);
    EXPECT_LE(parsedDate, after + oneMs);
}

// Dates past either end clamp: 1e9, a late hour on the last day and infinity all give 9999-12-31
// at midnight, and -1e9 gives 100-01-01. A negative date counts whole days back and adds the
// fraction forward, so -1.25 is 1899-12-29 plus a quarter day, 06:00. NaN sets every field to -1.
TEST(DateTimeFields, FromOleDate) {
    const struct {
        const char* name;
        double date;
        Fields fields;
    } cases[] = {
        {"a day and time", 45366.4375, {2024, 3, 15, 10, 30, 0}},
        {"day zero", 0.0, {1899, 12, 30, 0, 0, 0}},
        {"day one", 1.0, {1899, 12, 31, 0, 0, 0}},
        {"before day zero", -1.25, {1899, 12, 29, 6, 0, 0}},
        {"far future", 1e9, {9999, 12, 31, 0, 0, 0}},
        {"later on the last day", 2958465.75, {9999, 12, 31, 0, 0, 0}},
        {"infinity", std::numeric_limits<double>::infinity(), {9999, 12, 31, 0, 0, 0}},
        {"far past", -1e9, {100, 1, 1, 0, 0, 0}},
        {"just before the first day", -657434.5, {100, 1, 1, 0, 0, 0}},
        {"not a number", std::nan(""), {-1, -1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        rg_QiaolunRiJiShiJianLei record = Record(kBefore);
        record.FromOleDate(c.date);
        EXPECT_EQ(FieldsOf(record), c.fields) << c.name;
    }
}

TEST(DateTimeFields, UnsetFieldsAndKeys) {
    const rg_QiaolunRiJiShiJianLei unset;
    EXPECT_EQ(FieldsOf(unset), (Fields{-1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(unset.Compare(Record({100, 1, 1, 0, 0, 0}), CompareAll), -1) << "unset is earlier than any date";
    EXPECT_EQ(unset.Format(u"[年]-[月]-[日] [时]:[分]:[秒]"), CWString(u"x-x-x x:x:x"));

    const rg_QiaolunRiJiShiJianLei later = Record({2024, 3, 15, 10, 30, 45});
    const rg_QiaolunRiJiShiJianLei earlier = Record({2023, 12, 20, 11, 0, 0});
    // Seconds since 1899-12-30 00:00: 2024-03-15 is OLE day 45366.
    EXPECT_EQ(later.ToSeconds(CompareAll), 45366LL * 86'400 + 10 * 3'600 + 30 * 60 + 45);
    // later and earlier differ in every field: year 2024 over 2023 and minute 30 over 0 favour
    // later, while month 3 under 12, day 15 under 20 and hour 10 under 11 favour earlier.
    // CompareDate takes the whole date, so later wins; CompareTime the time of day alone, 10:30:45
    // before 11:00:00, so -1. The modes 9 and -1 compare equal.
    const struct {
        std::int32_t mode;
        std::int32_t result;
    } cases[] = {
        {CompareAll, 1},    {CompareDate, 1}, {CompareTime, -1}, {CompareYear, 1},
        {CompareMonth, -1}, {CompareDay, -1}, {CompareHour, -1}, {CompareMinute, 1},
        {CompareSecond, 1}, {9, 0},           {-1, 0},
    };
    // Each mode is checked both ways and against itself, so results must be antisymmetric and a
    // record equal to itself.
    for (const auto& c : cases) {
        EXPECT_EQ(later.Compare(earlier, c.mode), c.result) << c.mode;
        EXPECT_EQ(earlier.Compare(later, c.mode), -c.result) << c.mode;
        EXPECT_EQ(later.Compare(later, c.mode), 0) << c.mode;
    }
    // Large years stay exact: the products are formed in 64 bits.
    const rg_QiaolunRiJiShiJianLei huge = Record({INT_MAX, 0, 0, 0, 0, 0});
    // The CompareYear key is the year times 365 days of seconds, 31,536,000.
    EXPECT_EQ(huge.ToSeconds(CompareYear), std::int64_t(INT_MAX) * 31'536'000);
    // At INT_MAX and at INT_MIN in every field the two records differ only in the second, and the
    // result must still follow that one second.
    EXPECT_EQ(Record({INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX})
                  .Compare(Record({INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX - 1}), CompareAll),
              1);
    EXPECT_EQ(Record({INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN})
                  .Compare(Record({INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN + 1}), CompareAll),
              -1);
}

// Whole dates order by the calendar: the last day of a month comes before the
// next month's first whatever the hours say (a month of 30 days would tie the
// 31st with the 1st and let the time of day decide).
TEST(DateTimeFields, CalendarOrderAtMonthEnds) {
    const struct {
        const char* name;
        Fields earlier;
        Fields later;
    } cases[] = {
        {"31st, next 1st", {2024, 3, 31, 14, 50, 0}, {2024, 4, 1, 0, 0, 0}},
        {"31st, 1st after next", {2024, 5, 31, 23, 59, 59}, {2024, 6, 1, 9, 14, 0}},
        {"30th, next 1st", {2024, 4, 30, 23, 0, 0}, {2024, 5, 1, 1, 0, 0}},
        {"29 February, 1 March", {2024, 2, 29, 12, 0, 0}, {2024, 3, 1, 0, 0, 0}},
        {"28 February, 29 February", {2024, 2, 28, 23, 59, 59}, {2024, 2, 29, 0, 0, 0}},
        {"28 February, 1 March of a common year", {2023, 2, 28, 20, 0, 0}, {2023, 3, 1, 6, 0, 0}},
        {"31 December, 1 January", {2023, 12, 31, 23, 59, 59}, {2024, 1, 1, 0, 0, 0}},
        {"31 January, 1 February", {2024, 1, 31, 18, 0, 0}, {2024, 2, 1, 8, 0, 0}},
        {"29 February of a leap century, 1 March", {2000, 2, 29, 23, 0, 0}, {2000, 3, 1, 0, 0, 0}},
        {"28 February 1900, no leap day, 1 March", {1900, 2, 28, 23, 0, 0}, {1900, 3, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const rg_QiaolunRiJiShiJianLei earlier = Record(c.earlier);
        const rg_QiaolunRiJiShiJianLei later = Record(c.later);
        for (const std::int32_t mode : {CompareAll, CompareDate}) {
            EXPECT_EQ(earlier.Compare(later, mode), -1) << c.name << ", mode " << mode;
            EXPECT_EQ(later.Compare(earlier, mode), 1) << c.name << ", mode " << mode;
        }
        // A date key is the day's first second: the two keys lie whole days apart.
        const std::int64_t days = (later.ToSeconds(CompareDate) - earlier.ToSeconds(CompareDate)) / 86'400;
        // The gap between date keys in whole days must match the gap in OLE days: one day in each
        // case, including 1900-02-28 to 1900-03-01, where no leap day falls.
        EXPECT_EQ(DateTimeFieldsToOleDate({c.later[0], c.later[1], c.later[2]}) -
                      DateTimeFieldsToOleDate({c.earlier[0], c.earlier[1], c.earlier[2]}),
                  static_cast<double>(days))
            << c.name;
    }
    // The same day compares equal by date and by its time of day otherwise.
    const rg_QiaolunRiJiShiJianLei morning = Record({2024, 3, 31, 1, 59, 0});
    const rg_QiaolunRiJiShiJianLei afternoon = Record({2024, 3, 31, 14, 50, 0});
    EXPECT_EQ(morning.Compare(afternoon, CompareDate), 0);
    EXPECT_EQ(morning.Compare(afternoon, CompareAll), -1);
    // Fields out of range roll over as the OLE conversion does.
    EXPECT_EQ(Record({2023, 13, 1, 0, 0, 0}).Compare(Record({2024, 1, 1, 0, 0, 0}), CompareAll), 0);
    EXPECT_EQ(Record({2024, 3, 0, 0, 0, 0}).Compare(Record({2024, 2, 29, 0, 0, 0}), CompareDate), 0);
}

// Each bracketed placeholder becomes its field; a doubled outer bracket leaves one literal bracket
// each side, and an unclosed bracket or one with extra text inside stays as literal text.
TEST(DateTimeFields, Format) {
    const rg_QiaolunRiJiShiJianLei record = Record({2024, 3, 5, 8, 7, 9});
    const struct {
        const char16_t* templateText;
        const char16_t* text;
    } cases[] = {
        {u"[年]-[月]-[日] [时]:[分]:[秒]", u"2024-03-05 08:07:09"},
        {u"[年][月][日]_[时][分][秒]", u"20240305_080709"},
        {u"[年]年[月]月[日]日[时]时[分]分[秒]秒", u"2024年03月05日08时07分09秒"},
        {u"[秒][分][时][日][月][年]", u"09070805032024"},
        {u"[年][年]", u"20242024"},
        {u"[[年]]", u"[2024]"},
        {u"[年", u"[年"},
        {u"[年 ][月]", u"[年 ]03"},
        {u"没有占位", u"没有占位"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record.Format(c.templateText), CWString(c.text)) << CWString(c.templateText).ToUtf8();
    }
    // The year is padded only to two digits: 5 gives 05, 12345 is kept whole, and day 0 gives 00.
    // The unset time fields do not appear because this template has no time placeholders.
    EXPECT_EQ(Record({5, 3, 7, -1, -1, -1}).Format(u"[年]-[月]-[日]"), CWString(u"05-03-07"));
    EXPECT_EQ(Record({12345, 10, 0, 0, 0, 0}).Format(u"[年]/[月]/[日]"), CWString(u"12345/10/00"));
}

TEST(DateTimeFields, FormatDateTimeText) {
    EXPECT_EQ(FormatDateTimeText(u"[年]-[月]-[日] [时]:[分]:[秒]", 45366.4375), CWString(u"2024-03-15 10:30:00"));
    EXPECT_EQ(FormatDateTimeText(u"[年]-[月]-[日] [时]:[分]:[秒]", 1.0), CWString(u"1899-12-31 00:00:00"));
    EXPECT_EQ(FormatDateTimeText(u"[年]-[月]-[日]", std::nan("")), CWString(u"x-x-x"));

    // Below 1.0 means now.
    const CWString templateText(DateTimeTemplates[8]);
    const CWString before = FormatDateTimeText(templateText, LocalNowOleDate());
    const CWString now = FormatDateTimeText(templateText, 0.5);
    const CWString after = FormatDateTimeText(templateText, LocalNowOleDate());
    EXPECT_TRUE(now == before || now == after) << now.ToUtf8();
}

TEST(DateTimeFields, TemplateToMaskPattern) {
    const struct {
        int index;
        const char16_t* pattern;
    } cases[] = {
        {0, uR"(\d\d\d\d\1\d\d\*\1\d\d\*\1\d\d\*\1\d\d\*\1\d\d\*)"},
        {1, uR"(\d\d\d\d\d\d\*\d\d\*_\d\d\*\d\d\*\d\d\*)"},
        {3, uR"(\d\d\d\d-\d\d\*-\d\d\* \d\d\*:\d\d\*:\d\d\*)"},
        {12, uR"(\d\d\*时\d\d\*分\d\d\*秒)"},
    };
    // The year takes four \d and each other field \d\d\*, one digit then an optional second; index
    // 0 puts \1 between its fields, and the other indexes put their separators there.
    for (const auto& c : cases) {
        EXPECT_EQ(TemplateToMaskPattern(DateTimeTemplates[static_cast<std::size_t>(c.index)]), CWString(c.pattern))
            << c.index;
    }
}

// As the rows show: \d is a digit, \a a lower-case and \A an upper-case letter, \? any unit, \*
// makes the token before it optional, and \1 closes a part. An unescaped literal must match and
// ends the part, while an escaped one stays inside it. An empty pattern never matches, and a
// trailing backslash fails.
TEST(DateTimeFields, MatchMaskPattern) {
    const struct {
        const char* name;
        const char16_t* text;
        const char16_t* pattern;
        bool matched;
        const char16_t* parts;
    } cases[] = {
        {"one or two digits, one given", u"5", uR"(\d\d\*)", true, u"5"},
        {"one or two digits, three given", u"123", uR"(\d\d\*)", false, u""},
        {"empty text, skipped token", u"", uR"(\d\*)", true, u""},
        {"empty pattern", u"", u"", false, u""},
        {"empty pattern, some text", u"a", u"", false, u""},
        {"letter classes", u"aB", uR"(\a\A)", true, u"aB"},
        {"upper where lower wanted", u"Ab", uR"(\a\a)", false, u""},
        {"any unit", u"x7", uR"(\?\d)", true, u"x7"},
        {"any unit past the end", u"", uR"(\?)", false, u""},
        {"trailing backslash", u"5", uR"(\d\)", false, u""},
        {"literal ends a part", u"12-34", uR"(\d\d-\d\d)", true, u"12|34"},
        {"skipped token opens no part", u"-5", uR"(\d\*-\d)", true, u"5"},
        {"optional after a literal", u"1-", uR"(\d-\d\*)", true, u"1"},
        {"close mark, empty part kept", u"12", uR"(\d\1\1\d)", true, u"1||2"},
        {"escaped literal stays in the part", u"1-2", uR"(\d\-\d)", true, u"1-2"},
        {"literal mismatch", u"1+2", uR"(\d-\d)", false, u""},
        {"optional literal skipped", u"12", uR"(\d-\*\d)", true, u"12"},
        {"compact template", u"20240315103045", uR"(\d\d\d\d\1\d\d\*\1\d\d\*\1\d\d\*\1\d\d\*\1\d\d\*)", true,
         u"2024|03|15|10|30|45"},
    };
    for (const auto& c : cases) {
        // The list starts as stale and every row expects that gone, so the matcher clears the
        // parts whether or not the text matches.
        rg_WenBenShuZuLei parts{u"stale"};
        EXPECT_EQ(MatchMaskPattern(c.text, c.pattern, nullptr, &parts), c.matched) << c.name;
        EXPECT_EQ(Joined(parts), CWString(c.parts)) << c.name;
    }
}

// The whole-match output is written only when it holds -1 on entry: keep survives a successful
// match, and -1 stays on failure.
TEST(DateTimeFields, MatchMaskPatternOptionalArguments) {
    CWString whole(u"-1");
    EXPECT_TRUE(MatchMaskPattern(u"12:34", uR"(\d\d:\d\d)", &whole));
    EXPECT_EQ(whole, CWString(u"12:34"));
    CWString other(u"keep");
    EXPECT_TRUE(MatchMaskPattern(u"12:34", uR"(\d\d:\d\d)", &other));
    EXPECT_EQ(other, CWString(u"keep"));
    CWString onFailure(u"-1");
    EXPECT_FALSE(MatchMaskPattern(u"12-34", uR"(\d\d:\d\d)", &onFailure));
    EXPECT_EQ(onFailure, CWString(u"-1"));

    // The shared null object passed as parts acts as no parts list and stays empty.
    rg_WenBenShuZuLei& omitted = NullObjectOf<rg_WenBenShuZuLei>();
    EXPECT_TRUE(MatchMaskPattern(u"12:34", uR"(\d\d:\d\d)", nullptr, &omitted));
    EXPECT_TRUE(omitted.IsEmpty());
}

// Each text is read as an integer: a leading space or plus sign is accepted, trailing letters are
// ignored (+5x is 5), no digits give 0, and a value too large for an int becomes INT_MAX.
TEST(DateTimeFields, FromFieldTexts) {
    rg_QiaolunRiJiShiJianLei record;
    rg_WenBenShuZuLei texts{u"2024", u" 3", u"+5x", u"abc", u"-7", u"99999999999"};
    record.FromFieldTexts(texts, 0);
    EXPECT_EQ(FieldsOf(record), (Fields{2024, 3, 5, 0, -7, INT_MAX}));

    rg_WenBenShuZuLei date{u"1", u"2", u"3"};
    // A count of 3 fills the date and appends three -1 to the list; -3 fills the time and puts the
    // three -1 in front.
    record.FromFieldTexts(date, 3);
    EXPECT_EQ(FieldsOf(record), (Fields{1, 2, 3, -1, -1, -1}));
    EXPECT_EQ(Joined(date), CWString(u"1|2|3|-1|-1|-1"));

    rg_WenBenShuZuLei time{u"4", u"5", u"6"};
    record.FromFieldTexts(time, -3);
    EXPECT_EQ(FieldsOf(record), (Fields{-1, -1, -1, 4, 5, 6}));
    EXPECT_EQ(Joined(time), CWString(u"-1|-1|-1|4|5|6"));

    rg_WenBenShuZuLei shortList{u"7", u"8"};
    // With fewer texts than the count asks for the record keeps its previous fields, yet the list
    // is still padded, from 2 to 5 entries.
    record.FromFieldTexts(shortList, 3);
    EXPECT_EQ(FieldsOf(record), (Fields{-1, -1, -1, 4, 5, 6}));
    EXPECT_EQ(shortList.GetCount(), 5);
}

TEST(DateTimeFields, GenericOperations) {
    rg_QiaolunRiJiShiJianLei record = Record({2024, 3, 15, 10, 30, 45});
    CMemBlock bytes;
    {
        ObjectStream writer = ObjectStream::Writer(bytes);
        record.SaveToStream(writer);
        ASSERT_TRUE(writer.IsGood());
    }
    // 24 bytes is six 4-byte fields.
    EXPECT_EQ(bytes.GetSize(), 24);
    rg_QiaolunRiJiShiJianLei loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    EXPECT_TRUE(loaded.Equals(&record));

    // Changing one field breaks equality, and Reset sets every field back to -1.
    loaded.Second = 46;
    EXPECT_FALSE(loaded.Equals(&record));
    loaded.Reset();
    EXPECT_EQ(FieldsOf(loaded), (Fields{-1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(record.GetClassInfo().GetFullName(), CWString(u"rg_tarsk_app::rg_QiaolunRiJiShiJianLei"));
}

} // namespace
