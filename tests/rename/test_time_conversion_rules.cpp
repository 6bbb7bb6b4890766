// The time rule (templates over one moment taken from a file time or the
// computer's clock) and the conversion rule (every conversion mode), as
// tables over their computations, then the two panels.
#include "base/FileSystem.h"
#include "base/OleDate.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RuleLogic_Conversion.h"
#include "rename/RuleLogic_Time.h"
#include "rename/rg_WenJianGaiMingShiJianLei.h"
#include "rename/rg_WenJianGaiMingZhuaiHuanLei.h"
#include "tests/rename/RulePanelTestSupport.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"
#include "text/DateTimeFields.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

using rg_test_print::PrintTo;

namespace fs = std::filesystem;

// Builds an OLE date from local calendar fields through DateTimeFieldsToOleDate. The time parts
// default to zero, so a call with only a date such as LocalTime(2024, 3, 3) means midnight of that
// day.
double LocalTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    DateTimeFields f;
    f.year = year;
    f.month = month;
    f.day = day;
    f.hour = hour;
    f.minute = minute;
    f.second = second;
    return DateTimeFieldsToOleDate(f);
}

// ---- Time templates -----------------------------------------------------------

struct TimeRow {
    const char* Name;
    std::u16string_view Template;
    double Time;
    bool Chinese;
    bool ZeroFill;
    std::u16string_view Expected;
};

// Hour 8, minute 7 and second 9 are all single digits, so any zero filling shows up: 08-07-09
// against 8-7-9. Many rows in the tables below share this moment.
const double kMarch5 = LocalTime(2024, 3, 5, 8, 7, 9); // a Tuesday

// Each row expands Template against Time with the Chinese and ZeroFill flags. Under Chinese, the
// year is read digit by digit (2024 gives 二零二四), while other fields are read as numbers: 10 gives
// 十, 15 gives 一十五 and 20 gives 二十. A bracket that names no variable stays as written. An open
// bracket runs to the first close, so in "[a[年]]" the name is "a[年", which is unknown.
// kMissingFileTime and the out-of-calendar 1e9 both read as year 100, January 1, a Friday. The
// week of 5 March 2024 is 9, because nine Sundays fall from January 7 to March 3.
const TimeRow kTimeRows[] = {
    {"PresetThreeZeroFilled", u"[年]-[月]-[日] [时]-[分]-[秒]", kMarch5, false, true, u"2024-03-05 08-07-09"},
    {"PresetThreePlain", u"[年]-[月]-[日] [时]-[分]-[秒]", kMarch5, false, false, u"2024-3-5 8-7-9"},
    {"ChineseDate", u"[年]年[月]月[日]日", kMarch5, true, false, u"二零二四年三月五日"},
    {"ChineseIgnoresZeroFill", u"[月]/[时]", kMarch5, true, true, u"三/八"},
    {"ChineseTenIsShi", u"[时]", LocalTime(2024, 3, 5, 10), true, false, u"十"},
    {"ChineseZero", u"[时]", LocalTime(2024, 3, 5, 0), true, false, u"零"},
    {"ChineseFifteen", u"[分]", LocalTime(2024, 3, 5, 0, 15), true, false, u"一十五"},
    {"ChineseTwenty", u"[秒]", LocalTime(2024, 3, 5, 0, 0, 20), true, false, u"二十"},
    {"Weekdays", u"[星期] [英文星期]", kMarch5, false, false, u"二 Tue"},
    {"Sunday", u"[星期][英文星期]", LocalTime(2024, 3, 3), false, false, u"日Sun"},
    {"EmptyBracketsStay", u"[][年]", kMarch5, false, false, u"[]2024"},
    {"UnknownNamesStay", u"[年份]_[年]_[Year]", kMarch5, false, false, u"[年份]_2024_[Year]"},
    {"OpenBracketPairsWithFirstClose", u"[a[年]][月]", kMarch5, false, false, u"[a[年]]3"},
    {"UnclosedBracket", u"[年]-[月", kMarch5, false, false, u"2024-[月"},
    {"NoVariables", u"照片", kMarch5, false, false, u"照片"},
    {"EmptyTemplate", u"", kMarch5, false, false, u""},
    {"QuarterAndWeek", u"今天([月]月[日]日)是[年]年的第[周]周，第[季]季度", kMarch5, false, false,
     u"今天(3月5日)是2024年的第9周，第1季度"},
    {"MissingFileZeroFilled", u"[年]-[月]-[日] [时][分][秒] [英文星期]", kMissingFileTime, false, true,
     u"0100-01-01 000000 Fri"},
    {"MissingFileChinese", u"[年]", kMissingFileTime, true, false, u"一零零"},
    {"OutOfCalendarReadsAsMissing", u"[年]", 1e9, false, false, u"100"},
};

// A parameterised fixture. Each TimeRow becomes one test case.
class TimeTemplate : public testing::TestWithParam<TimeRow> {};

// The settings start at their defaults, and only the template and the two flags come from the row.
// None of these templates uses [文件名], so the "名" passed as the name does not show in the expected
// results.
TEST_P(TimeTemplate, BuildsTheName) {
    const TimeRow& row = GetParam();
    TimeRuleSettings settings;
    settings.TimeTemplate = CWString(row.Template);
    settings.ChineseFormat = row.Chinese;
    settings.ZeroFill = row.ZeroFill;
    EXPECT_EQ(BuildTimeText(settings, row.Time, CWString(u"名")), CWString(row.Expected));
}

// The generator uses each row's Name as the test name suffix. Names must therefore be unique and
// usable as gtest identifiers.
INSTANTIATE_TEST_SUITE_P(Table, TimeTemplate, testing::ValuesIn(kTimeRows),
                         [](const testing::TestParamInfo<TimeRow>& row) { return std::string(row.param.Name); });

// Every month from 1 to 12 is checked on its 15th. The expected quarter is the character at index
// month - 1 of "111222333444": May (5) reads index 4, which is '2'.
TEST(TimeVariables, QuarterOfEveryMonth) {
    TimeRuleSettings settings;
    settings.TimeTemplate = CWString(u"[季]");
    // One digit per month, from January to December.
    const char16_t expected[] = u"111222333444";
    for (int month = 1; month <= 12; ++month) {
        EXPECT_EQ(BuildTimeText(settings, LocalTime(2023, month, 15), CWString()),
                  CWString(std::u16string_view(&expected[month - 1], 1)))
            << "month " << month;
    }
}

// The week number is the count of Sundays from 1 January up to the given day. A 1 January that is
// itself a Sunday counts zero, as the 2023 rows show.
TEST(TimeVariables, WeekCountsSundaysAfterNewYear) {
    const struct {
        int Year, Month, Day;
        std::int32_t Week;
    } rows[] = {
        {2026, 1, 1, 0},   // a Thursday
        {2026, 1, 3, 0},   // the Saturday before the first Sunday
        {2026, 1, 4, 1},   // the first Sunday
        {2026, 1, 10, 1},  // Saturday after it
        {2026, 1, 11, 2},  // the second Sunday
        {2023, 1, 1, 0},   // 1 January on a Sunday counts no Sunday
        {2023, 1, 8, 1},   // the next Sunday
        {2024, 12, 31, 52} // a leap year's last day, a Tuesday
    };
    // Each day is taken at 23:59:59, so the count covers the whole day.
    for (const auto& row : rows) {
        DateTimeFields fields;
        // The ASSERT stops the loop before fields is read when the conversion fails.
        ASSERT_TRUE(OleDateToDateTimeFields(LocalTime(row.Year, row.Month, row.Day, 23, 59, 59), fields));
        EXPECT_EQ(SundaysSinceNewYear(fields), row.Week) << row.Year << "-" << row.Month << "-" << row.Day;
    }
}

// ---- File times ----------------------------------------------------------------

class TimeRuleFiles : public testing::Test {
protected:
    // mkdtemp rewrites the XXXXXX in pattern in place. folder therefore holds the path of the
    // folder that was actually created, and it is set only when creation succeeded.
    void SetUp() override {
        char pattern[] = "/tmp/rg_time_rule_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    // Clears the computer-time override a test may have set before removing the folder and all its
    // files. Without this, a pinned clock could carry into later tests.
    void TearDown() override {
        SetComputerTimeForTests({});
        fs::remove_all(folder);
    }
    // A file whose access and write times are the given local times.
    void MakeFile(const std::string& name, std::tm access, std::tm write) {
        // The ofstream temporary closes the file at the end of the statement. The file therefore
        // exists, holding one byte, before utimensat runs.
        const std::string path = folder + "/" + name;
        std::ofstream(path) << "x";
        // With tm_isdst set to -1, mktime decides daylight saving itself while reading the fields
        // as local time.
        access.tm_isdst = -1;
        write.tm_isdst = -1;
        // utimensat takes the access time first and the modification time second. Both are whole
        // seconds here.
        const timespec times[2] = {{std::mktime(&access), 0}, {std::mktime(&write), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    // A record for a file in the test folder. FolderPath ends in '/', so the folder and the name
    // join directly into a path.
    rg_WenJianGaiMingChuanCanLei Row(const std::u16string_view name) {
        rg_WenJianGaiMingChuanCanLei record;
        SetRecordName(record, CWString(name));
        record.FolderPath = CWString::FromUtf8(folder + "/");
        return record;
    }
    std::string folder;
};

// The access time is 2021-01-04 03:02:01 and the write time is 2024-03-05 08:07:09. The values
// differ in every field, so each source can be told apart in the result.
TEST_F(TimeRuleFiles, EachSourceGivesItsTime) {
    // tm: seconds, minutes, hours, day, month - 1, year - 1900.
    MakeFile("report.doc", std::tm{1, 2, 3, 4, 0, 121, 0, 0, 0, 0, nullptr},
             std::tm{9, 7, 8, 5, 2, 124, 0, 0, 0, 0, nullptr});
    // The computer clock is pinned to a moment later than both file times.
    SetComputerTimeForTests([] { return LocalTime(2030, 12, 24, 23, 59, 58); });
    TimeRuleSettings settings;
    settings.TimeTemplate = CWString(u"[文件名]_[年]-[月]-[日] [时]-[分]-[秒]");
    // HasFileName makes [文件名] expand to the stem "report", without the extension.
    settings.HasFileName = true;
    settings.ZeroFill = true;
    // An unknown source such as -1 yields the computer time, the same as TimeOfComputer.
    const struct {
        std::int32_t Source;
        std::u16string_view Expected;
    } rows[] = {
        {TimeOfLastWrite, u"report_2024-03-05 08-07-09"},
        {TimeOfLastAccess, u"report_2021-01-04 03-02-01"},
        {TimeOfComputer, u"report_2030-12-24 23-59-58"},
        {-1, u"report_2030-12-24 23-59-58"},
    };
    // Each pass builds a fresh record, so one source's result cannot feed into the next.
    for (const auto& row : rows) {
        settings.Source = row.Source;
        rg_WenJianGaiMingChuanCanLei record = Row(u"report.doc");
        ApplyTimeRule(settings, record);
        EXPECT_EQ(record.NameStem, CWString(row.Expected)) << "source " << row.Source;
        // Only the stem is rewritten. The extension "doc" is kept.
        EXPECT_EQ(record.Extension, CWString(u"doc"));
    }
}

// A file written at 08:00:00.9995 is named 08-00-00, as stat shows it, and
// the list's time column and a file's times say the same second.
TEST_F(TimeRuleFiles, AFileIsNamedByTheSecondItsTimeLiesIn) {
    // Each row sets a write time with a sub-second part and expects the name to show the second
    // that time falls in, never a rounded-up one. At the pinned CST-8 zone, 1'709'596'800 is
    // 2024-03-05 08:00:00. The last row is -2 s + 0.9995 s, which is 1969-12-31 23:59:58.9995 UTC;
    // adding eight hours gives 1970-01-01 07:59:58.
    const struct {
        const char* what;
        std::int64_t seconds; // from 1970 (the harness pins TZ=CST-8)
        long nanoseconds;
        std::u16string_view expected;
    } rows[] = {
        {"an exact second", 1'709'596'800, 0, u"2024-03-05 08-00-00"},
        {"999.5 ms", 1'709'596'800, 999'500'000, u"2024-03-05 08-00-00"},
        {"999.9999999 ms", 1'709'596'859, 999'999'999, u"2024-03-05 08-00-59"},
        {"a nanosecond past", 1'709'596'801, 1, u"2024-03-05 08-00-01"},
        {"999.5 ms before 1970", -2, 999'500'000, u"1970-01-01 07-59-58"},
    };
    TimeRuleSettings settings;
    settings.TimeTemplate = CWString(u"[年]-[月]-[日] [时]-[分]-[秒]");
    settings.Source = TimeOfLastWrite;
    settings.ZeroFill = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row writes and retimes the same file.
        const std::string path = folder + "/photo.jpg";
        std::ofstream(path) << "x";
        const timespec times[2] = {{row.seconds, row.nanoseconds}, {row.seconds, row.nanoseconds}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        // A file system that cannot store the exact time would test some other moment. The row is
        // reported as a failure and skipped instead.
        if (st.st_mtim.tv_sec != row.seconds || st.st_mtim.tv_nsec != row.nanoseconds) {
            ADD_FAILURE() << "the file system here keeps no such time";
            continue;
        }
        // The rule reads the write time through the record's folder and name.
        rg_WenJianGaiMingChuanCanLei record = Row(u"photo.jpg");
        ApplyTimeRule(settings, record);
        EXPECT_EQ(record.NameStem, CWString(row.expected));
        FileTimes fileTimes{};
        // Reads the same file's times directly, the source the list's time column uses.
        ASSERT_TRUE(GetPathTimes(CWString::FromUtf8(path), fileTimes));
        DateTimeFields fields;
        ASSERT_TRUE(OleDateToDateTimeFields(fileTimes.write, fields));
        // C++ % keeps the sign of the dividend. Adding 60 and taking % again makes the remainder
        // non-negative: -2 % 60 is -2, then 58, then 58, which matches 07-59-58.
        EXPECT_EQ(fields.second, static_cast<int>(((row.seconds % 60) + 60) % 60));
        // The text formatter must give the same text as the rule for the same stored time.
        EXPECT_EQ(FormatDateTimeText(CWString(u"[年]-[月]-[日] [时]-[分]-[秒]"), fileTimes.write),
                  CWString(row.expected))
            << "the list's time column";
    }
}

// gone.txt is never created, so its creation time is missing and the year reads as 100. While
// HasFileName is false, [文件名] expands to nothing, which leaves "100年".
TEST_F(TimeRuleFiles, MissingFileAndNamesWithoutTheVariable) {
    TimeRuleSettings settings;
    settings.TimeTemplate = CWString(u"[年]年[文件名]");
    settings.HasFileName = false; // PrepareRule did not see "[文件名]"
    settings.Source = TimeOfCreation;
    rg_WenJianGaiMingChuanCanLei record = Row(u"gone.txt");
    ApplyTimeRule(settings, record);
    EXPECT_EQ(record.NameStem, CWString(u"100年"));

    // Once the flag is set, the same template takes the stem. The emoji, a surrogate pair in
    // UTF-16, has to come through unsplit.
    settings.HasFileName = true;
    record = Row(u"😀名字.txt");
    ApplyTimeRule(settings, record);
    EXPECT_EQ(record.NameStem, CWString(u"100年😀名字")) << "a surrogate pair comes back whole";
}

// ---- Conversions ---------------------------------------------------------------

struct ConversionRow {
    const char* Name;
    ConversionSettings Settings;
    std::u16string_view Stem;
    std::u16string_view Expected;
};

// Sets only the conversion type. Every other option keeps the ConversionSettings default, which
// the "WithoutSelection" rows rely on.
ConversionSettings Mode(std::int32_t type) {
    ConversionSettings settings;
    settings.Type = type;
    return settings;
}

// Upper-case conversion with the given kind. Passing -1 picks no kind.
ConversionSettings Upper(std::int32_t kind) {
    ConversionSettings settings = Mode(ConvertToUpper);
    settings.UpperKind = kind;
    return settings;
}

// Pinyin conversion. By default there are no tones and no annotation, the percent is 100, and the
// template is "汉字[拼音]".
ConversionSettings Pinyin(std::int32_t kind, bool toned = false, bool annotate = false, std::int32_t percent = 100,
                          std::u16string_view pinyinTemplate = u"汉字[拼音]") {
    ConversionSettings settings = Mode(ConvertToPinyin);
    settings.Pinyin = kind;
    settings.Toned = toned;
    settings.Annotate = annotate;
    settings.PinyinPercent = percent;
    settings.AnnotationTemplate = CWString(pinyinTemplate);
    return settings;
}

// Number conversion in the given direction. Passing -1 picks none.
ConversionSettings Numbers(std::int32_t direction) {
    ConversionSettings settings = Mode(ConvertNumbers);
    settings.Numbers = direction;
    return settings;
}

// Each row rewrites Stem under Settings and expects Expected. Case changes touch only ASCII
// letters, so é and Ä stay as they are. Word capitals start a word after any non-letter, digits
// included: "foo2bar" becomes "Foo2Bar". Escape decoding drops a zero code point and leaves
// incomplete or invalid escapes and unknown entities as written. The system code page URL decoding
// keeps characters that carry no escape. For digits to numerals, a leading 1 before ten is dropped
// (10 gives 十), but not inside a larger number (110 gives 一百一十). Fourteen nines give 溢出. Type 12
// leaves the stem unchanged.
const ConversionRow kConversionRows[] = {
    {"ToTraditional", Mode(ConvertToTraditional), u"简体中文😀", u"簡體中文😀"},
    {"ToSimplified", Mode(ConvertToSimplified), u"簡體中文😀", u"简体中文😀"},
    {"UpperAll", Upper(UpperAllLetters), u"hello World-2x😀é", u"HELLO WORLD-2X😀é"},
    {"UpperWordCapitals", Upper(UpperWordCapitals), u"hello WORLD-foo2bar", u"Hello World-Foo2Bar"},
    {"UpperWordCapitalsAfterHan", Upper(UpperWordCapitals), u"中abc 😀xyZ", u"中Abc 😀Xyz"},
    {"UpperWithoutSelection", Upper(-1), u"abc", u"abc"},
    {"Lower", Mode(ConvertToLower), u"ABC-Def😀Ä", u"abc-def😀Ä"},
    {"FullWidth", Mode(ConvertToFullWidth), u"A b.1~😀", u"\uFF21\u3000\uFF42\u3002\uFF11\uFF5E😀"},
    {"HalfWidth", Mode(ConvertToHalfWidth), u"\uFF21\u3000\uFF42\u3002\uFF11\uFF5E😀", u"A b.1~😀"},
    {"PinyinCapitalised", Pinyin(PinyinCapitalised), u"中文abc😀", u"ZhongWenabc😀"},
    {"PinyinAllUpper", Pinyin(PinyinAllUpper), u"中文", u"ZHONGWEN"},
    {"PinyinInitialsLower", Pinyin(PinyinInitialsLower), u"中文-1", u"zw-1"},
    {"PinyinInitialsUpper", Pinyin(PinyinInitialsUpper), u"中文", u"ZW"},
    {"PinyinWithoutSelection", Pinyin(-1), u"中文", u"zhongwen"},
    {"PinyinToned", Pinyin(PinyinCapitalised, true), u"中", u"Zhōng"},
    {"PinyinAnnotated", Pinyin(PinyinCapitalised, false, true), u"中a😀", u"中[Zhong]a😀"},
    {"PinyinCustomTemplate", Pinyin(PinyinCapitalised, false, true, 100, u"拼音(汉字)"), u"中", u"Zhong(中)"},
    {"PinyinNoneAtZeroPercent", Pinyin(PinyinCapitalised, false, false, 0), u"中文", u"中文"},
    {"UnicodeEscapes", Mode(ConvertUnicodeEscapes), u"\\u4e2d%u6587x\\u12%uZZZZ\\n", u"中文x\\u12%uZZZZ\\n"},
    {"UnicodeEscapeSurrogatePair", Mode(ConvertUnicodeEscapes), u"\\uD83D\\uDE00", u"😀"},
    {"UnicodeEscapeZeroYieldsNothing", Mode(ConvertUnicodeEscapes), u"a\\u0000b", u"ab"},
    {"HtmlReferences", Mode(ConvertHtmlReferences), u"&amp;&#20013;&#x6587;&nosuch;&#x1F600;", u"&中文&nosuch;😀"},
    {"UrlSystemCodePage", Mode(ConvertUrlSystemCodePage), u"%D6%D0%CE%C4+a", u"中文 a"},
    {"UrlSystemCodePageKeepsWhatGbkLacks", Mode(ConvertUrlSystemCodePage), u"😀%D6%D0é", u"😀中é"},
    {"UrlUtf8", Mode(ConvertUrlUtf8), u"%E4%B8%AD%E6%96%87%F0%9F%98%80", u"中文😀"},
    {"UrlWithoutEscapes", Mode(ConvertUrlUtf8), u"a😀b", u"a😀b"},
    {"NumeralsToDigits", Numbers(NumeralsToDigits), u"第一百二十三章", u"第123章"},
    {"NumeralsTen", Numbers(NumeralsToDigits), u"第十章", u"第10章"},
    {"NumeralsLiang", Numbers(NumeralsToDigits), u"两千零五年,三点五", u"2005年,3.5"},
    {"NumeralsSeveralRuns", Numbers(NumeralsToDigits), u"一😀二十", u"1😀20"},
    {"DigitsTen", Numbers(DigitsToNumerals), u"10", u"十"},
    {"DigitsFifteen", Numbers(DigitsToNumerals), u"15", u"十五"},
    {"DigitsHundredTen", Numbers(DigitsToNumerals), u"110", u"一百一十"},
    {"DigitsYear", Numbers(DigitsToNumerals), u"2023年", u"二千零二十三年"},
    {"DigitsDecimal", Numbers(DigitsToNumerals), u"3.5", u"三点五"},
    {"DigitsVersion", Numbers(DigitsToNumerals), u"版本1.2.3", u"版本一点二"},
    {"DigitsLoneDotStays", Numbers(DigitsToNumerals), u"a.b 7", u"a.b 七"},
    {"DigitsLeadingDot", Numbers(DigitsToNumerals), u"x.5", u"x零点五"},
    {"DigitsOverflow", Numbers(DigitsToNumerals), u"99999999999999", u"溢出"},
    {"NumbersWithoutSelection", Numbers(-1), u"10", u"10"},
    {"UnknownType", Mode(12), u"abc", u"abc"},
};

// A parameterised fixture over the conversion table.
class Conversion : public testing::TestWithParam<ConversionRow> {};

// ApplyConversion rewrites the stem in place.
TEST_P(Conversion, RewritesTheStem) {
    const ConversionRow& row = GetParam();
    CWString stem(row.Stem);
    ApplyConversion(row.Settings, stem);
    EXPECT_EQ(stem, CWString(row.Expected));
}

// As with the time table, each row's Name becomes the test name suffix.
INSTANTIATE_TEST_SUITE_P(Table, Conversion, testing::ValuesIn(kConversionRows),
                         [](const testing::TestParamInfo<ConversionRow>& row) { return std::string(row.param.Name); });

// ---- The panels ----------------------------------------------------------------

class RulePanels : public PanelSettingsTest {
protected:
    // Clears the clock override before the base teardown, so a panel test that pins the time
    // leaves no trace.
    void TearDown() override {
        SetComputerTimeForTests({});
        PanelSettingsTest::TearDown();
    }
};

// A fresh panel shows the defaults. Changed settings are then written to the store and read into a
// second panel. At scale 1.25, the designed width of 741 becomes 926.25, which is reported as 926.
// DesignedWidth is therefore computed from the current DisplayScale at each call.
TEST_F(RulePanels, TimePanelDefaultsAndSettingsKeys) {
    rg_WenJianGaiMingShiJianLei saved;
    EXPECT_EQ(saved.Title, CWString(u"文件改名·时间"));
    EXPECT_EQ(saved.DesignedWidth(), 741);
    EXPECT_EQ(saved.DesignedHeight(), 100);
    EXPECT_EQ(saved.TimeSourceCombo.GetSelectedIndex(), TimeOfLastWrite);
    EXPECT_TRUE(saved.TimeTemplateCombo.GetDisplayedText().IsEmpty());
    EXPECT_EQ(saved.TimeTemplateCombo.GetItemCount(), 10);
    EXPECT_EQ(saved.TimeTemplateCombo.GetItemText(9), CWString(u"[文件名]"));
    DisplayScale = 1.25;
    EXPECT_EQ(saved.DesignedWidth(), 926);

    // SelectByText puts text into the template combo that matches none of its items as typed.
    saved.TimeTemplateCombo.SelectByText(CWString(u"[年][月][日]"));
    saved.TimeSourceCombo.SelectIndex(TimeOfComputer);
    saved.ChineseFormatCheck.Checked = 1;
    saved.ZeroFillCheck.Checked = 1;
    // Called with 1 first, ReadWriteSettings writes. The section is the panel's title, and the
    // combo's text is stored under its key plus ".内容".
    saved.ReadWriteSettings(1, 0);
    EXPECT_EQ(store.CurrentSection, CWString(u"文件改名·时间"));
    EXPECT_EQ(store.GetText(CWString(u"组合框时间组合.内容")), CWString(u"[年][月][日]"));
    EXPECT_EQ(store.GetInt(CWString(u"组合框时间来源"), -9), TimeOfComputer);
    EXPECT_TRUE(store.GetBool(CWString(u"巧纶选中框中文格式"), false));
    EXPECT_TRUE(store.GetBool(CWString(u"巧纶选中框对齐补零"), false));
    // Writing leaves the zero-fill box's drawn state alone, even though 中文格式 is checked.
    EXPECT_EQ(saved.ZeroFillCheck.State, rg_QiaolunAnNiu1::StateNormal) << "saving changes no state";

    rg_WenJianGaiMingShiJianLei loaded;
    // Called with 0 first, ReadWriteSettings reads. Reading does update the zero-fill state, as
    // the next checks show.
    loaded.ReadWriteSettings(0, 0);
    EXPECT_EQ(loaded.TimeTemplateCombo.GetDisplayedText(), CWString(u"[年][月][日]"));
    EXPECT_EQ(loaded.TimeSourceCombo.GetSelectedIndex(), TimeOfComputer);
    EXPECT_EQ(loaded.ZeroFillCheck.State, rg_QiaolunAnNiu1::StateDisabled) << "drawn disabled under 中文格式";

    // The loaded panel runs: Chinese numerals, zero filling without effect.
    SetComputerTimeForTests([] { return LocalTime(2024, 3, 5, 8, 7, 9); });
    // PrepareRule takes the loaded template, which has no [文件名]. Under Chinese, 2024-03-05 gives
    // 二零二四, then 三, then 五, with no zero filling.
    loaded.PrepareRule(0);
    EXPECT_EQ(loaded.HasFileName, 0);
    rg_WenJianGaiMingChuanCanLei record;
    SetRecordName(record, CWString(u"a.jpg"));
    loaded.ApplyRule(record);
    EXPECT_EQ(record.NameStem, CWString(u"二零二四三五"));
}

// HasFileName is set only when the template holds a closed [文件名]. In "[文件名_[年]", the first bracket
// runs to the only close, naming "文件名_[年", so even [年] is not expanded.
TEST_F(RulePanels, TimePanelPrepareSeesTheFileNameVariable) {
    rg_WenJianGaiMingShiJianLei panel;
    panel.TimeSourceCombo.SelectIndex(TimeOfComputer);
    SetComputerTimeForTests([] { return LocalTime(2024, 3, 5); });
    const struct {
        std::u16string_view Template;
        std::int32_t HasFileName;
        std::u16string_view Stem;
    } rows[] = {{u"[文件名]_[年]", 1, u"report_2024"}, {u"[文件名_[年]", 0, u"[文件名_[年]"}, {u"[年]", 0, u"2024"}};
    for (const auto& row : rows) {
        // PrepareRule runs again after each template change, because ApplyRule works from what it
        // read.
        panel.TimeTemplateCombo.SelectByText(CWString(row.Template));
        panel.PrepareRule(0);
        EXPECT_EQ(panel.HasFileName, row.HasFileName);
        rg_WenJianGaiMingChuanCanLei record;
        SetRecordName(record, CWString(u"report.doc"));
        panel.ApplyRule(record);
        EXPECT_EQ(record.NameStem, CWString(row.Stem));
    }
}

// Five preview requests come from two 中文格式 clicks, one zero-fill click, a template text change and
// a source selection change. Checking 中文格式 disables the zero-fill box, and unchecking it restores
// the box.
TEST_F(RulePanels, TimePanelEventsAskForLivePreviews) {
    CountingPage page;
    rg_WenJianGaiMingShiJianLei panel;
    panel.BindEvents();
    panel.Page = &page;
    panel.ChineseFormatCheck.Checked = 1;
    panel.ChineseFormatCheck.Clicked.Fire(&panel.ChineseFormatCheck);
    EXPECT_EQ(panel.ZeroFillCheck.State, rg_QiaolunAnNiu1::StateDisabled);
    panel.ChineseFormatCheck.Checked = 0;
    panel.ChineseFormatCheck.Clicked.Fire(&panel.ChineseFormatCheck);
    EXPECT_EQ(panel.ZeroFillCheck.State, rg_QiaolunAnNiu1::StateNormal);
    panel.ZeroFillCheck.Clicked.Fire(&panel.ZeroFillCheck);
    panel.TimeTemplateCombo.TextChanged.Fire(&panel.TimeTemplateCombo);
    panel.TimeSourceCombo.SelectionChanged.Fire(&panel.TimeSourceCombo, 3, CWString(u"电脑时间"));
    EXPECT_EQ(page.requests, 5);
    // Each combo only for its own event; strangers never.
    panel.TimeTemplateCombo.SelectionChanged.Fire(&panel.TimeTemplateCombo, 0, CWString(u"[年]"));
    panel.TimeSourceCombo.TextChanged.Fire(&panel.TimeSourceCombo);
    rg_QiaolunXuanZhongKuang1 stranger;
    panel.ZeroFillCheck.Clicked.Fire(&stranger);
    EXPECT_EQ(page.requests, 5);
}

// The panel is created in a real window, so control ids and positions can be read. Button id 114
// and combo id 115 follow the designed layout.
TEST_F(RulePanels, TimePanelButtonsInsertTheirVariableAtTheCaret) {
    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 800, 200));
    rg_WenJianGaiMingShiJianLei panel;
    ASSERT_TRUE(panel.Create(&form, 0, 0, panel.DesignedWidth(), panel.DesignedHeight(), 65535));
    EXPECT_EQ(panel.FileNameButton.GetId(), 101);
    EXPECT_EQ(panel.FileNameButton.GetLeft(), 437);
    EXPECT_EQ(panel.VariableButtons[9].GetId(), 114);
    EXPECT_EQ(panel.VariableButtons[9].GetCaption(), CWString(u"年"));
    EXPECT_EQ(panel.VariableButtons[9].GetLeft(), 11);
    EXPECT_EQ(panel.TimeTemplateCombo.GetId(), 115);
    EXPECT_EQ(panel.TimeTemplateCombo.GetTop(), 56);

    // With the caret at 1 and no selection, the variable is inserted between "a" and "b".
    panel.TimeTemplateCombo.SelectByText(CWString(u"ab"));
    panel.TimeTemplateCombo.EditBox.SetSelection(1, 1);
    panel.VariableButtons[9].Clicked.Fire(&panel.VariableButtons[9]);
    EXPECT_EQ(panel.TimeTemplateCombo.GetDisplayedText(), CWString(u"a[年]b"));
    // A selection over "a" is replaced by the inserted variable, giving "[文件名][年]b".
    panel.TimeTemplateCombo.EditBox.SetSelection(0, 1);
    panel.FileNameButton.Clicked.Fire(&panel.FileNameButton);
    EXPECT_EQ(panel.TimeTemplateCombo.GetDisplayedText(), CWString(u"[文件名][年]b"));
    // A control that is not one of the variable buttons inserts nothing and returns 0.
    EXPECT_EQ(panel.InsertVariable(&panel.ZeroFillCheck), 0);
}

// At scale 1.5, the height of 231 becomes 346.5, reported as 347. The twelve captions follow the
// index order of the Convert constants. The default checked index is ConvertToTraditional.
TEST_F(RulePanels, ConversionPanelDefaultsAndGroupOrder) {
    rg_WenJianGaiMingZhuaiHuanLei panel;
    EXPECT_EQ(panel.Title, CWString(u"文件改名·转换"));
    EXPECT_EQ(panel.DesignedWidth(), 741);
    EXPECT_EQ(panel.DesignedHeight(), 231);
    DisplayScale = 1.5;
    EXPECT_EQ(panel.DesignedHeight(), 347);
    const char16_t* captions[] = {u"到繁体", u"到简体",          u"到大写",       u"到小写",  u"到全角",      u"到半角",
                                  u"到拼音", u"Unicode转义解码", u"HTML实体解码", u"URL解码", u"URL解码UTF8", u"数字"};
    ASSERT_EQ(panel.ConversionGroup.GetMemberCount(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(panel.ConversionGroup.GetMember(i)->GetCaption(), CWString(captions[i])) << i;
    }
    EXPECT_EQ(panel.ConversionGroup.GetCheckedIndex(), ConvertToTraditional);
    EXPECT_EQ(panel.PinyinPercentCombo.GetDisplayedText(), CWString(u"100%"));
    EXPECT_EQ(panel.TemplateBox.GetText(), CWString(u"汉字[拼音]"));

    // A copy's group names the copy's own boxes.
    rg_WenJianGaiMingZhuaiHuanLei copy;
    // After CopyFrom, the copy's group has to point at the copy's own boxes, not the source's, and
    // must keep the checked member.
    panel.ConversionGroup.SelectMember(panel.NumbersCheck);
    copy.CopyFrom(panel);
    EXPECT_EQ(copy.ConversionGroup.GetMember(ConvertNumbers), &copy.NumbersCheck);
    EXPECT_EQ(copy.ConversionGroup.GetCheckedIndex(), ConvertNumbers);
}

// The percent is read only when pinyin is the chosen conversion. A 50% set under
// ConvertToTraditional still leaves PinyinPercent at 0.
TEST_F(RulePanels, ConversionPanelReadsPercentAndTemplateOnlyForPinyin) {
    rg_WenJianGaiMingZhuaiHuanLei panel;
    panel.PinyinPercentCombo.SelectByText(CWString(u"50%"));
    panel.PrepareRule(0);
    EXPECT_EQ(panel.ConversionType, ConvertToTraditional);
    EXPECT_EQ(panel.PinyinPercent, 0) << "not read for other conversions";

    panel.ConversionGroup.SelectMember(panel.ToPinyinCheck);
    // " 50%" parses to 50 despite the leading space, and "abc" or an empty box gives 0, which
    // leaves the Han characters as they are. The 50% row has an empty Stem, so only its parsed
    // value is checked.
    const struct {
        std::u16string_view Percent;
        std::int32_t Value;
        std::u16string_view Stem;
    } rows[] = {{u"100%", 100, u"ZhongWen"}, {u" 50%", 50, {}}, {u"abc", 0, u"中文"}, {u"", 0, u"中文"}};
    for (const auto& row : rows) {
        panel.PinyinPercentCombo.SelectByText(CWString(row.Percent));
        panel.PrepareRule(0);
        EXPECT_EQ(panel.ConversionType, ConvertToPinyin);
        EXPECT_EQ(panel.PinyinPercent, row.Value);
        rg_WenJianGaiMingChuanCanLei record;
        SetRecordName(record, CWString(u"中文.txt"));
        panel.ApplyRule(record);
        if (!row.Stem.empty()) {
            EXPECT_EQ(record.NameStem, CWString(row.Stem));
        }
    }
    // Options other than the percent and the template are read at every row.
    panel.PinyinKindCombo.SelectIndex(PinyinInitialsUpper);
    panel.PinyinPercentCombo.SelectByText(CWString(u"100%"));
    panel.AnnotateCheck.Checked = 1;
    panel.TemplateBox.SetText(CWString(u"汉字拼音"));
    panel.PrepareRule(0);
    rg_WenJianGaiMingChuanCanLei record;
    SetRecordName(record, CWString(u"中文.txt"));
    panel.ApplyRule(record);
    EXPECT_EQ(record.NameStem, CWString(u"中Z文W"));
}

// Every option is set and saved, and the stored keys are checked. The annotation box was never
// checked, so it is stored as false. A window-backed panel then reads the settings back.
TEST_F(RulePanels, ConversionPanelSettingsShowTheStoredConversionsOptions) {
    rg_WenJianGaiMingZhuaiHuanLei saved;
    saved.ConversionGroup.SelectMember(saved.NumbersCheck);
    saved.NumberDirectionCombo.SelectIndex(DigitsToNumerals);
    saved.UpperKindCombo.SelectIndex(UpperWordCapitals);
    saved.PinyinKindCombo.SelectIndex(PinyinAllUpper);
    saved.PinyinPercentCombo.SelectByText(CWString(u"30%"));
    saved.TonedCheck.Checked = 1;
    saved.TemplateBox.SetText(CWString(u"汉字(拼音)"));
    saved.ReadWriteSettings(1, 0);
    EXPECT_EQ(store.GetInt(CWString(u"巧纶选中框单选类转换类型"), -9), ConvertNumbers);
    EXPECT_EQ(store.GetInt(CWString(u"组合框数字操作类型"), -9), DigitsToNumerals);
    EXPECT_EQ(store.GetInt(CWString(u"组合框大写类型"), -9), UpperWordCapitals);
    EXPECT_EQ(store.GetInt(CWString(u"组合框拼音类型"), -9), PinyinAllUpper);
    EXPECT_EQ(store.GetText(CWString(u"组合框拼音概率.内容")), CWString(u"30%"));
    EXPECT_TRUE(store.GetBool(CWString(u"巧纶选中框带音调"), false));
    EXPECT_FALSE(store.GetBool(CWString(u"巧纶选中框替换格式"), true));
    EXPECT_EQ(store.GetText(CWString(u"编辑框替换格式")), CWString(u"汉字(拼音)"));

    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 800, 300));
    rg_WenJianGaiMingZhuaiHuanLei loaded;
    ASSERT_TRUE(loaded.Create(&form, 0, 0, loaded.DesignedWidth(), loaded.DesignedHeight(), 65535));
    EXPECT_EQ(loaded.UnicodeCheck.GetId(), 120);
    EXPECT_EQ(loaded.SeparatorLine.GetHeight(), 1);
    // Reading shows the chosen conversion's options. For numbers, that is the direction combo and
    // the separator line, and every other option stays hidden.
    loaded.ReadWriteSettings(0, 0);
    EXPECT_EQ(loaded.ConversionGroup.GetCheckedIndex(), ConvertNumbers);
    EXPECT_EQ(loaded.NumbersCheck.Checked, 1);
    EXPECT_EQ(loaded.ToTraditionalCheck.Checked, 0);
    EXPECT_EQ(loaded.TemplateBox.GetText(), CWString(u"汉字(拼音)"));
    EXPECT_TRUE(loaded.NumberDirectionCombo.IsVisible());
    EXPECT_TRUE(loaded.SeparatorLine.IsVisible());
    for (const CWinControl* hidden : std::initializer_list<const CWinControl*>{
             &loaded.UpperKindCombo, &loaded.PinyinPercentCombo, &loaded.PinyinKindCombo, &loaded.TonedCheck,
             &loaded.AnnotateCheck, &loaded.TemplateBox}) {
        EXPECT_FALSE(hidden->IsVisible());
    }
    // The three option rows share one row under the line.
    for (const CWinControl* option : std::initializer_list<const CWinControl*>{
             &loaded.UpperKindCombo, &loaded.PinyinPercentCombo, &loaded.TemplateBox, &loaded.NumberDirectionCombo}) {
        EXPECT_EQ(option->GetTop(), 68);
    }
    EXPECT_EQ(loaded.NumberDirectionCombo.GetLeft(), 17);

    // The loaded digits-to-numerals setting turns 110 into 一百一十.
    loaded.PrepareRule(0);
    rg_WenJianGaiMingChuanCanLei record;
    SetRecordName(record, CWString(u"第110回.txt"));
    loaded.ApplyRule(record);
    EXPECT_EQ(record.NameStem, CWString(u"第一百一十回"));
}

// Three clicks (to pinyin, annotation, to lower) give three preview requests. Choosing pinyin
// shows the template box but keeps it disabled until annotation is checked. Choosing lower case
// hides the separator line and the pinyin options.
TEST_F(RulePanels, ConversionPanelClicksShowOptionsAndAskForPreviews) {
    CountingPage page;
    rg_WenJianGaiMingZhuaiHuanLei panel;
    panel.BindEvents();
    panel.Page = &page;
    panel.ConversionGroup.SelectMember(panel.ToPinyinCheck);
    panel.ToPinyinCheck.Clicked.Fire(&panel.ToPinyinCheck);
    EXPECT_TRUE(panel.TemplateBox.IsVisible());
    EXPECT_FALSE(panel.TemplateBox.IsEnabled()) << "visible but disabled without 替换格式";
    EXPECT_FALSE(panel.UpperKindCombo.IsVisible());
    panel.AnnotateCheck.Checked = 1;
    panel.AnnotateCheck.Clicked.Fire(&panel.AnnotateCheck);
    EXPECT_TRUE(panel.TemplateBox.IsEnabled());
    panel.ConversionGroup.SelectMember(panel.ToLowerCheck);
    panel.ToLowerCheck.Clicked.Fire(&panel.ToLowerCheck);
    EXPECT_FALSE(panel.SeparatorLine.IsVisible());
    EXPECT_FALSE(panel.PinyinKindCombo.IsVisible());
    EXPECT_EQ(page.requests, 3);

    // A pick in the upper-case kind combo, an edit of the percent and a change in the template box
    // each add one request, making six.
    panel.UpperKindCombo.SelectionChanged.Fire(&panel.UpperKindCombo, 1, CWString(u"单词首字母"));
    panel.PinyinPercentCombo.TextChanged.Fire(&panel.PinyinPercentCombo);
    panel.TemplateBox.ContentChanged.Fire(&panel.TemplateBox);
    EXPECT_EQ(page.requests, 6);
    // Bound but inert: list-only boxes' edits, the percent box's picks.
    panel.UpperKindCombo.TextChanged.Fire(&panel.UpperKindCombo);
    panel.PinyinPercentCombo.SelectionChanged.Fire(&panel.PinyinPercentCombo, 0, CWString(u"5%"));
    EXPECT_EQ(page.requests, 6);
}

// At scale 1.5, the line top of 64 becomes 96 and the row top of 68 becomes 102. The line stays
// one pixel high, and the row's left follows DesignedPixels(159).
TEST_F(RulePanels, ConversionOptionRowFollowsTheDisplayScale) {
    const struct {
        double Scale;
        int LineTop;
        int RowTop;
    } rows[] = {{1.0, 64, 68}, {1.5, 96, 102}};
    for (const auto& row : rows) {
        DisplayScale = row.Scale;
        CWinForm form;
        ASSERT_TRUE(form.Create(nullptr, 0, 0, 1200, 400));
        rg_WenJianGaiMingZhuaiHuanLei panel;
        ASSERT_TRUE(panel.Create(&form, 0, 0, panel.DesignedWidth(), panel.DesignedHeight(), 65535));
        panel.ConversionGroup.SelectMember(panel.ToPinyinCheck);
        // Reading settings with pinyin checked places and shows the option row, so the tops can be
        // read.
        panel.ReadWriteSettings(0, 0);
        EXPECT_EQ(panel.SeparatorLine.GetTop(), row.LineTop);
        EXPECT_EQ(panel.SeparatorLine.GetHeight(), 1) << "one pixel at every scale";
        EXPECT_EQ(panel.PinyinKindCombo.GetTop(), row.RowTop) << row.Scale;
        EXPECT_EQ(panel.PinyinKindCombo.GetLeft(), DesignedPixels(159));
    }
}

} // namespace
