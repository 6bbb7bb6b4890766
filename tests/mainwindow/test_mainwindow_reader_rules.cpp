// The settings a read takes at its start and the text filter: the length
// rules with their messages and units, the keyword list, the time checks,
// and the text filter's keyword, wildcard and regular-expression modes with
// a refused pattern and the engine's match limit.

#include "base/OleDate.h"
#include "mainwindow/detail/ReaderRowTexts.h"
#include "mainwindow/detail/ReaderSettings.h"
#include "mainwindow/detail/ReaderTextFilter.h"
#include "tests/support/PrintTo.h"
#include "text/NumberTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace reader_detail;

// The High value that a rule with no upper limit yields, as the ">" rows below expect.
constexpr double kNone = kNoUpperBound;
// Refusal texts are only prefixes: the parser appends the rule's own text, so each expected
// message is built as the prefix followed by the case's text, for example the prefix then 1-2-3.
const std::u16string kDashMessage = u"长度筛选的范围设置错误，出现多个-符号：";
// Used by both the zero and the above-100 percent cases. The "0%5" row also lists bounds, but the
// loop never checks bounds when a message is expected.
const std::u16string kPercentMessage = u"长度筛选的约等百分比设置有误，百分之为%1到%100：";

// One row of the length table. Kind picks what is measured: 1 is the file size, 2 and 3 are
// character counts. Unit scales kind 1 by powers of 1024. Low and high are only compared when
// message is empty.
struct LengthCase {
    const char* name;
    std::u16string text;
    int kind;
    int unit;
    double low;
    double high;
    std::u16string message; // prefix; the text follows it
};

// Worked rows: "a%v" spans v plus or minus a/2 percent, so "10%5" gives 5 ± 0.25 = 4.75..5.25 and
// "5%1" gives 0.975..1.025. A bare "100" acts as a 10% band, 95..105. Unit 1 multiplies by 1024,
// so "1-3" becomes 1024..3072 and unit 2 makes "=2" 2·1048576. Kind 2 widens fractional character
// bounds outwards, 1.5-2.5 to 1..3. A comma is no decimal point, so "1,5-3" keeps 1 as the low
// bound.
TEST(ReaderLengthRule, Table) {
    const std::vector<LengthCase> cases = {
        {"range", u"1-3", 1, 0, 1, 3, u""},
        {"range with blanks", u" 10 - 20 ", 1, 0, 10, 20, u""},
        {"no low", u"-3", 1, 0, 0, 0, kDashMessage},
        {"no high", u"3-", 1, 0, 0, 0, kDashMessage},
        {"three parts", u"1-2-3", 1, 0, 0, 0, kDashMessage},
        {"exact", u"=100", 1, 0, 100, 100, u""},
        {"above", u">1000", 1, 0, 1000, kNone, u""},
        {"below", u"<300", 1, 0, 0, 300, u""},
        {"percent", u"5%1", 1, 0, 0.975, 1.025, u""},
        {"ten percent of five", u"10%5", 1, 0, 4.75, 5.25, u""},
        {"percent zero", u"0%5", 1, 0, 4.875, 5.125, kPercentMessage},
        {"percent above 100", u"101%5", 1, 0, 0, 0, kPercentMessage},
        {"plain value", u"100", 1, 0, 95, 105, u""},
        {"kilobytes", u"1-3", 1, 1, 1024, 3072, u""},
        {"kilobytes no upper bound", u">1000", 1, 1, 1024000, kNone, u""},
        {"megabytes", u"=2", 1, 2, 2 * 1048576.0, 2 * 1048576.0, u""},
        {"unit ignored for characters", u"1-3", 2, 1, 1, 3, u""},
        {"characters rounded outwards", u"1.5-2.5", 2, -1, 1, 3, u""},
        {"whole characters stay", u"2-3", 3, -1, 2, 3, u""},
        {"characters no upper bound", u">2.5", 2, -1, 2, kNone, u""},
        {"decimal point only", u"1,5-3", 1, 0, 1, 3, u""},
    };
    for (const LengthCase& c : cases) {
        const LengthBounds b = ParseLengthRule(CWString(c.text), c.kind, c.unit);
        // A refused rule is judged by its message alone; its Low and High are left unchecked.
        if (c.message.empty()) {
            EXPECT_TRUE(b.Message.IsEmpty()) << c.name;
            EXPECT_DOUBLE_EQ(b.Low, c.low) << c.name;
            EXPECT_DOUBLE_EQ(b.High, c.high) << c.name;
        } else {
            EXPECT_EQ(b.Message.ToU16(), c.message + c.text) << c.name;
        }
    }
}

// Splitting at both \r and \n, trimming ASCII blanks and the ideographic space U+3000, and
// dropping empty pieces turns the mixed line ends here into exactly three keywords.
TEST(ReaderKeywords, SplitAtLineBreaksTrimmedWithoutEmptyParts) {
    rg_WenBenShuZuLei keywords;
    SplitKeywords(CWString(u"人工智能\r\n\r\n 外星人\u3000\n\r新世纪 \r\n  "), keywords);
    ASSERT_EQ(keywords.GetCount(), 3);
    EXPECT_EQ(keywords.GetAt(0), u"人工智能");
    EXPECT_EQ(keywords.GetAt(1), u"外星人");
    EXPECT_EQ(keywords.GetAt(2), u"新世纪");
    // The same array is reused, and the count of 0 shows that each call replaces the earlier
    // contents instead of appending. It also shows that a text of blanks and breaks alone yields
    // no keyword.
    SplitKeywords(CWString(u" \r\n"), keywords);
    EXPECT_EQ(keywords.GetCount(), 0);
}

// Builds a bound field by field. A -1 in a field marks that part as absent, which is how a parsed
// date-only or time-only bound looks in the tables below.
rg_QiaolunRiJiShiJianLei Time(int y, int mo, int d, int h, int mi, int s) {
    rg_QiaolunRiJiShiJianLei t;
    t.Year = y;
    t.Month = mo;
    t.Day = d;
    t.Hour = h;
    t.Minute = mi;
    t.Second = s;
    return t;
}

// Comparison 0 compares whole date-times, 1 dates only, 2 times of day only, and -1 means no
// choice. Early is 1 January 08:00 and late is 1 June 07:00, so only the time-of-day check refuses
// them, because 08:00 is after 07:00.
TEST(ReaderTimeRule, MessagesByComparison) {
    const auto early = Time(2024, 1, 1, 8, 0, 0);
    const auto late = Time(2024, 6, 1, 7, 0, 0);
    EXPECT_TRUE(CheckTimeRule(early, late, 0).IsEmpty());
    EXPECT_EQ(CheckTimeRule(late, early, 0), u"开始时间不能大于结束时间！");
    EXPECT_EQ(CheckTimeRule(late, early, 1), u"开始年月日不能大于结束年月日！");
    // By time of day, 08:00 after 07:00.
    EXPECT_EQ(CheckTimeRule(early, late, 2), u"开始时分秒不能大于结束时分秒！");
    EXPECT_EQ(CheckTimeRule(early, late, -1), u"时间筛选的比较选项必须设置！");
    // The mode of "自动" follows the start: a time of day alone compares times.
    EXPECT_EQ(TimeBoundMode(Time(-1, -1, -1, 9, 0, 0)), 2);
    EXPECT_EQ(TimeBoundMode(Time(2024, 1, 1, -1, -1, -1)), 1);
    EXPECT_EQ(TimeBoundMode(early), 0);
    // In mode 0 a time-only start of 09:00 is therefore compared by time of day with late's 07:00
    // and refused, with the automatic mode's message.
    EXPECT_EQ(CheckTimeRule(Time(-1, -1, -1, 9, 0, 0), late, 0), u"开始时间不能大于结束时间！");
}

TEST(ReaderTimeRule, FileTimeWithinBounds) {
    // 2024-03-15 12:00 as an OLE date.
    const double march = 45366.5;
    const auto from = Time(2024, 3, 1, -1, -1, -1);
    const auto to = Time(2024, 3, 31, -1, -1, -1);
    EXPECT_TRUE(TimeWithinBounds(march, from, to, 0));
    EXPECT_TRUE(TimeWithinBounds(march, from, to, 1));
    // A start of 16 March leaves out the 15th, so the lower bound is applied to the day and not
    // only to the month.
    EXPECT_FALSE(TimeWithinBounds(march, Time(2024, 3, 16, -1, -1, -1), to, 0));
    // By time of day only: 12:00 between 11:00 and 13:00 whatever the date.
    EXPECT_TRUE(TimeWithinBounds(march, Time(-1, -1, -1, 11, 0, 0), Time(-1, -1, -1, 13, 0, 0), 0));
    // Bounds include their ends to the second: 12:00:01 as the start excludes a file at exactly
    // 12:00:00.
    EXPECT_FALSE(TimeWithinBounds(march, Time(-1, -1, -1, 12, 0, 1), Time(-1, -1, -1, 13, 0, 0), 2));
    EXPECT_FALSE(TimeWithinBounds(march, from, to, -1)) << "no valid comparison keeps nothing";
    EXPECT_FALSE(TimeWithinBounds(-657434.0, from, to, 0)) << "a missing file";
}

// A bound as a read reads it from its box; every text here fits a template.
rg_QiaolunRiJiShiJianLei Parsed(const char16_t* text) {
    rg_QiaolunRiJiShiJianLei bound;
    bound.Parse(CWString(text));
    // Guards the tables: a text that matched no template would leave both year and hour at -1,
    // turning a row into a bound with nothing set without any failure.
    EXPECT_TRUE(bound.Year != -1 || bound.Hour != -1) << CWString(text).ToUtf8();
    return bound;
}

// The time filter at month ends: a file is kept when find's -newermt would put it inside
// the bounds (both included), by date alone in the date mode and by the time
// of day alone in the time mode.
TEST(ReaderTimeRule, MonthEndsInEveryComparison) {
    // One table row: the file's time as calendar fields, the two bound texts as typed into the
    // boxes, the comparison mode, and whether the file must be kept.
    struct Row {
        const char* name;
        DateTimeFields file;
        const char16_t* from;
        const char16_t* to;
        int compare;
        bool kept;
    };
    // Brace-initialises DateTimeFields in the order year, month, day, hour, minute, second.
    const auto at = [](int y, int mo, int d, int h, int mi, int s) { return DateTimeFields{y, mo, d, h, mi, s}; };
    // April's bounds reach its last second. With both ends included, a file at 23:59:59 on the
    // 30th is kept and one at 00:00:00 on 1 May is not.
    const char16_t* aprilFrom = u"2024/04/01 00:00:00";
    const char16_t* aprilTo = u"2024/04/30 23:59:59";
    // Date-only bounds in mode 0 cover whole days: an end of "2024/04/30" still keeps 30 April
    // 23:30, while 1 May 00:30 falls outside. In mode 2 only clock times count, so 31 March 14:50
    // lies inside 00:00:00..15:00:00 even though its date is before the start's.
    const Row rows[] = {
        {"31 March early", at(2024, 3, 31, 1, 59, 0), aprilFrom, aprilTo, 0, false},
        {"31 March afternoon", at(2024, 3, 31, 14, 50, 0), aprilFrom, aprilTo, 0, false},
        {"first second of April", at(2024, 4, 1, 0, 0, 0), aprilFrom, aprilTo, 0, true},
        {"last second of April", at(2024, 4, 30, 23, 59, 59), aprilFrom, aprilTo, 0, true},
        {"first second of May", at(2024, 5, 1, 0, 0, 0), aprilFrom, aprilTo, 0, false},
        {"1 June after a May end", at(2024, 6, 1, 9, 14, 0), u"2024/05/01 00:00:00", u"2024/05/31 23:59:59", 0, false},
        {"31 May inside May", at(2024, 5, 31, 23, 0, 0), u"2024/05/01 00:00:00", u"2024/05/31 23:59:59", 0, true},
        {"30 April before May", at(2024, 4, 30, 18, 0, 0), u"2024/05/01 00:00:00", u"2024/05/31 23:59:59", 0, false},
        {"29 February before March", at(2024, 2, 29, 23, 59, 59), u"2024/03/01 00:00:00", u"2024/03/31 23:59:59", 0,
         false},
        {"29 February inside February", at(2024, 2, 29, 12, 0, 0), u"2024/02/01 00:00:00", u"2024/02/29 23:59:59", 0,
         true},
        {"1 March after February", at(2024, 3, 1, 0, 0, 0), u"2024/02/01 00:00:00", u"2024/02/29 23:59:59", 0, false},
        {"1 January after the year", at(2024, 1, 1, 0, 0, 0), u"2023/12/01 00:00:00", u"2023/12/31 23:59:59", 0, false},
        {"31 December before the year", at(2023, 12, 31, 23, 59, 59), u"2024/01/01 00:00:00", u"2024/01/31 23:59:59", 0,
         false},
        // "自动" with dates alone compares dates.
        {"date bounds, 31 March", at(2024, 3, 31, 14, 50, 0), u"2024/04/01", u"2024/04/30", 0, false},
        {"date bounds, 30 April late", at(2024, 4, 30, 23, 30, 0), u"2024/04/01", u"2024/04/30", 0, true},
        {"date bounds, 1 May early", at(2024, 5, 1, 0, 30, 0), u"2024/04/01", u"2024/04/30", 0, false},
        // "日期": the bounds' times take no part.
        {"date mode, 31 March", at(2024, 3, 31, 23, 0, 0), aprilFrom, aprilTo, 1, false},
        {"date mode, 1 April", at(2024, 4, 1, 0, 0, 0), aprilFrom, aprilTo, 1, true},
        {"date mode, 1 May", at(2024, 5, 1, 0, 0, 0), aprilFrom, aprilTo, 1, false},
        {"date mode, leap day alone", at(2024, 2, 29, 23, 0, 0), u"2024/02/29", u"2024/02/29", 1, true},
        {"date mode, day before the leap day", at(2024, 2, 28, 23, 0, 0), u"2024/02/29", u"2024/02/29", 1, false},
        {"date mode, day after the leap day", at(2024, 3, 1, 1, 0, 0), u"2024/02/29", u"2024/02/29", 1, false},
        {"date mode, 31 December", at(2023, 12, 31, 12, 0, 0), u"2024/01/01", u"2024/01/31", 1, false},
        {"date mode, 1 January", at(2024, 1, 1, 12, 0, 0), u"2023/12/01", u"2023/12/31", 1, false},
        // "时间": the time of day alone, whatever the date.
        {"time mode, 31 March afternoon", at(2024, 3, 31, 14, 50, 0), u"08:00:00", u"17:00:00", 2, true},
        {"time mode, 1 April night", at(2024, 4, 1, 1, 59, 0), u"08:00:00", u"17:00:00", 2, false},
        {"time mode, date-time bounds", at(2024, 3, 31, 14, 50, 0), aprilFrom, u"2024/04/30 15:00:00", 2, true},
    };
    // Each file time is turned into an OLE date first, the same form TimeWithinBounds receives in
    // the tests above.
    for (const Row& row : rows) {
        EXPECT_EQ(TimeWithinBounds(DateTimeFieldsToOleDate(row.file), Parsed(row.from), Parsed(row.to), row.compare),
                  row.kept)
            << row.name;
    }
}

// The start must not lie after the end, by the calendar, in every comparison.
TEST(ReaderTimeRule, BoundChecksAtMonthEnds) {
    // One bound pair with its comparison mode; an empty message means the pair is accepted.
    struct Row {
        const char* name;
        const char16_t* from;
        const char16_t* to;
        int compare;
        const char16_t* message;
    };
    const char16_t* kAuto = u"开始时间不能大于结束时间！";
    const char16_t* kDate = u"开始年月日不能大于结束年月日！";
    // By date, the same day is accepted even with the start's hour later (14:50 against 01:59).
    // Mode 2 refuses 14:50 against 00:00 although the end's date is a day later.
    const Row rows[] = {
        {"1st after the 31st", u"2024/04/01", u"2024/03/31", 0, kAuto},
        {"1st after the 31st, by date", u"2024/04/01 00:00:00", u"2024/03/31 23:59:59", 1, kDate},
        {"1st after the 31st, with times", u"2024/04/01 00:00:00", u"2024/03/31 23:59:59", 0, kAuto},
        {"31st before the 1st, later hour", u"2024/03/31 14:50:00", u"2024/04/01 00:00:00", 0, u""},
        {"31st before the 1st, by date", u"2024/05/31 23:59:59", u"2024/06/01 09:14:00", 1, u""},
        {"1st after the 30th", u"2024/05/01", u"2024/04/30", 0, kAuto},
        {"1 March after the leap day", u"2024/03/01", u"2024/02/29", 1, kDate},
        {"leap day before 1 March, later hour", u"2024/02/29 23:00:00", u"2024/03/01 01:00:00", 0, u""},
        {"1 January after 31 December", u"2024/01/01", u"2023/12/31", 0, kAuto},
        {"31 December before 1 January, later hour", u"2023/12/31 23:59:59", u"2024/01/01 00:00:00", 0, u""},
        {"same day, by date", u"2024/03/31 14:50:00", u"2024/03/31 01:59:00", 1, u""},
        {"time mode ignores the dates", u"2024/03/31 14:50:00", u"2024/04/01 00:00:00", 2,
         u"开始时分秒不能大于结束时分秒！"},
    };
    for (const Row& row : rows) {
        // An empty expected text becomes an empty CWString, so an accepted pair must return an
        // empty result, not merely some text.
        EXPECT_EQ(CheckTimeRule(Parsed(row.from), Parsed(row.to), row.compare), CWString(row.message)) << row.name;
    }
}

// Mode 0 means any keyword, 1 all, 2 none, 3 wildcards, 4 reversed wildcards, 5 a regular
// expression and 6 a reversed regular expression. Keywords feed modes 0 to 2, and the pattern
// feeds modes 3 to 6.
struct TextCase {
    const char* name;
    int mode;
    std::vector<std::u16string> keywords; // keyword modes
    std::u16string pattern;               // pattern modes
    std::u16string subject;
    TextVerdict verdict;
};

// Edge cases this table fixes: an empty keyword list passes nothing in the any and all modes but
// everything in the none mode, and index -1 acts as any. Matching is case-sensitive. Wildcard
// patterns split at | and may match anywhere in the subject, so "a.htm.bak" passes "*.htm", and ?
// stands for one character. In a regular expression, ^ also matches after a \r\n break.
TEST(ReaderTextFilter, ModesTable) {
    const std::vector<std::u16string> aliens = {u"人工智能", u"外星人"};
    const std::vector<TextCase> cases = {
        {"any: found", 0, aliens, u"", u"外星人.txt", TextVerdict::Pass},
        {"any: not found", 0, aliens, u"", u"外星.txt", TextVerdict::Fail},
        {"none: found", 2, aliens, u"", u"外星人.txt", TextVerdict::Fail},
        {"none: not found", 2, aliens, u"", u"外星.txt", TextVerdict::Pass},
        {"all: one of two", 1, aliens, u"", u"外星人.txt", TextVerdict::Fail},
        {"all: both", 1, aliens, u"", u"人工智能与外星人.txt", TextVerdict::Pass},
        {"case-sensitive", 0, {u"abc"}, u"", u"ABC.txt", TextVerdict::Fail},
        {"empty list, any", 0, {}, u"", u"x.txt", TextVerdict::Fail},
        {"empty list, all", 1, {}, u"", u"x.txt", TextVerdict::Fail},
        {"empty list, none", 2, {}, u"", u"x.txt", TextVerdict::Pass},
        {"invalid index is any", -1, aliens, u"", u"外星人.txt", TextVerdict::Pass},
        {"wildcards", 3, {}, u"*.htm|*.html", u"page.html", TextVerdict::Pass},
        {"wildcards anywhere", 3, {}, u"*.htm|*.html", u"a.htm.bak", TextVerdict::Pass},
        {"wildcards miss", 3, {}, u"*.htm|*.html", u"a.txt", TextVerdict::Fail},
        {"wildcards reverse", 4, {}, u"*.htm|*.html", u"a.txt", TextVerdict::Pass},
        {"wildcards reverse miss", 4, {}, u"*.htm|*.html", u"a.html", TextVerdict::Fail},
        {"question mark", 3, {}, u"a?c", u"xabcx", TextVerdict::Pass},
        {"regex", 5, {}, u"^IMG_\\d{4}", u"IMG_2024.jpg", TextVerdict::Pass},
        {"regex miss", 5, {}, u"^IMG_\\d{4}", u"DSC_2024.jpg", TextVerdict::Fail},
        {"regex reverse", 6, {}, u"^IMG_\\d{4}", u"DSC_2024.jpg", TextVerdict::Pass},
        {"regex at a line start", 5, {}, u"^second", u"first\r\nsecond", TextVerdict::Pass},
    };
    for (const TextCase& c : cases) {
        ReaderTextFilter filter;
        rg_WenBenShuZuLei keywords;
        for (const auto& k : c.keywords) {
            keywords.Add(CWString(k));
        }
        // The all and none flags are derived from the mode, so the filter is set up the way a read
        // in that mode would set it.
        filter.SetKeywords(keywords, c.mode == 1, c.mode == 2);
        // Only the pattern modes compile a pattern; an empty returned text means it was accepted.
        if (c.mode >= 3) {
            EXPECT_TRUE(filter.UsePattern(c.mode, CWString(c.pattern)).IsEmpty()) << c.name;
        }
        EXPECT_EQ(filter.Test(c.mode, c.subject), c.verdict) << c.name;
    }
}

// The subject is 6006 characters long and must get the same verdicts a short text would. Any
// passes on "needle", all fails because "absent" is missing, and none fails because "needle" is
// present.
TEST(ReaderTextFilter, LongTextsUseTheIndexWithTheSameAnswers) {
    std::u16string text(6000, u'x');
    text += u"needle";
    ReaderTextFilter filter;
    rg_WenBenShuZuLei keywords;
    keywords.Add(CWString(u"needle"));
    keywords.Add(CWString(u"absent"));
    filter.SetKeywords(keywords, false, false);
    EXPECT_EQ(filter.Test(0, text), TextVerdict::Pass);
    // SetKeywords is called again before each mode so that the all and none flags fit the mode
    // being tested.
    filter.SetKeywords(keywords, true, false);
    EXPECT_EQ(filter.Test(1, text), TextVerdict::Fail);
    filter.SetKeywords(keywords, false, true);
    EXPECT_EQ(filter.Test(2, text), TextVerdict::Fail);
}

// A refused regular expression makes the filter fail every subject in both the plain and the
// reversed mode, instead of the reversed mode passing everything.
TEST(ReaderTextFilter, InvalidPatternIsReportedAndFailsInBothModes) {
    ReaderTextFilter filter;
    const CWString error = filter.UsePattern(5, CWString(u"(unclosed"));
    EXPECT_FALSE(error.IsEmpty());
    EXPECT_EQ(filter.Test(5, u"(unclosed"), TextVerdict::Fail);
    EXPECT_EQ(filter.Test(6, u"anything"), TextVerdict::Fail) << "reverse does not list everything";
    // A valid pattern again recompiles.
    EXPECT_TRUE(filter.UsePattern(5, CWString(u"a+")).IsEmpty());
    EXPECT_EQ(filter.Test(5, u"caab"), TextVerdict::Pass);
    // Same text, other family: the wildcard text "a+" is literal.
    EXPECT_TRUE(filter.UsePattern(3, CWString(u"a+")).IsEmpty());
    EXPECT_EQ(filter.Test(3, u"caab"), TextVerdict::Fail);
    EXPECT_EQ(filter.Test(3, u"ca+b"), TextVerdict::Pass);
}

// Nested quantifiers against 40 'a's and a trailing '!' make the engine stop at its limit. The
// verdict is LimitHit in both modes, so the reversed mode does not count an undecided file as a
// non-match.
TEST(ReaderTextFilter, MatchLimitFailsTheFileInEveryMode) {
    ReaderTextFilter filter;
    ASSERT_TRUE(filter.UsePattern(5, CWString(u"(a+)+$")).IsEmpty());
    const std::u16string subject = std::u16string(40, u'a') + u"!";
    EXPECT_EQ(filter.Test(5, subject), TextVerdict::LimitHit);
    EXPECT_EQ(filter.Test(6, subject), TextVerdict::LimitHit);
    // The limit applies per subject: the same filter still decides a short text normally
    // afterwards.
    EXPECT_EQ(filter.Test(5, u"aaa"), TextVerdict::Pass) << "the next file is tested normally";
}

// Checks the reader's own row texts against the general formatters, using the same date pattern
// and the same byte sizes.
TEST(ReaderRowTexts, SameTextsAsTheGeneralFormatters) {
    const CWString pattern(u"[年]-[月]-[日] [时]:[分]:[秒]");
    for (const double date : {45366.5, 45366.999988, 36526.0, 2.25, 2958465.99, -657434.0, 0.5, 1.0}) {
        // The values below 1.0 here are 0.5 and the missing-file value. Both formatters read the
        // clock for them, so the seconds may tick between calls, and only the lengths are
        // compared.
        if (date < 1.0) {
            // "Now": both read the clock; compare the shape only.
            EXPECT_EQ(reader_detail::RowTimeText(date).GetLength(), FormatDateTimeText(pattern, date).GetLength());
        } else {
            EXPECT_EQ(reader_detail::RowTimeText(date), FormatDateTimeText(pattern, date)) << date;
        }
    }
    // RowFolder cuts at the last slash, so a file at the root keeps "/" as its folder. "/" itself
    // and a bare name have no folder and give an empty text, which is how a dropped "/" gets
    // refused.
    EXPECT_EQ(reader_detail::RowFolder(CWString(u"/home/a.txt")), u"/home");
    EXPECT_EQ(reader_detail::RowFolder(CWString(u"/a.txt")), u"/") << "a file at the root";
    EXPECT_EQ(reader_detail::RowFolder(CWString(u"/")), u"") << "no folder: refused";
    EXPECT_EQ(reader_detail::RowFolder(CWString(u"a.txt")), u"");
    // One RowSizeTexts object serves every size. 1023 appears twice, so a repeated size on the
    // same object is checked as well, and -1 sits next to the KiB and GiB boundaries.
    reader_detail::RowSizeTexts sizes;
    for (const std::int64_t bytes : {0LL, 1023LL, 1024LL, 1536LL, 5LL << 30, -1LL, 1023LL}) {
        EXPECT_EQ(sizes.Get(bytes), FormatByteSize(bytes)) << bytes;
    }
}

} // namespace
