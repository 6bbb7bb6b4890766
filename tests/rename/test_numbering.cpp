// The numbering rule: number texts (digits with zeros, letters, Chinese
// numerals), placement and per-folder restart, the file variables over a
// temporary folder of files, the reference variables with a seeded random
// source and word groups, the variable menu, and the panel around them.
#include "base/Random.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/UiSeams.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/NumberingFileVariables.h"
#include "rename/NumberingTexts.h"
#include "rename/RuleLogic_Numbering.h"
#include "rename/rg_WenJianGaiMingBianHaoLei.h"
#include "rename/rg_YinYongBianLiangShuJuLei.h"
#include "tests/rename/RulePanelTestSupport.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"
#include "tests/support/Unprivileged.h"
#include "text/RandomTexts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using rg_test_print::PrintTo;

namespace fs = std::filesystem;

// ---- Number texts -------------------------------------------------------------

struct NumeralRow {
    const char* Name;
    double Value;
    // True picks the everyday numerals and false the financial forms, as the Financial rows show
    // with 10 written 壹拾 instead of 一十.
    bool Simplified;
    std::u16string_view Expected;
};

// Each row pairs a value and form with its expected text: zeros inside a group (105 gives 一百零五), a
// leading 一 before 十 (10 gives 一十), the 万 and 亿 groups, a sign, fractions, rounding to a whole
// number (2.996 gives 三), and the edge where 9999999999999 is the largest value still written out
// and 10^13 gives 溢出.
const NumeralRow kNumeralRows[] = {
    {"Zero", 0, true, u"零"},
    {"Ten", 10, true, u"一十"},
    {"Fifteen", 15, true, u"一十五"},
    {"OneHundredFive", 105, true, u"一百零五"},
    {"OneThousandTen", 1010, true, u"一千零一十"},
    {"TenThousandOne", 10001, true, u"一万零一"},
    {"OneHundredThousand", 100000, true, u"一十万"},
    {"HundredOneThousand", 101000, true, u"一十万零一千"},
    {"OneYi", 100000000, true, u"一亿"},
    {"YiAndWan", 100010000, true, u"一亿零一万"},
    {"TenToTheTwelfth", 1e12, true, u"一万亿"},
    {"MinusThree", -3, true, u"负三"},
    {"Half", 0.5, true, u"零点五"},
    {"OneOhFive", 1.05, true, u"一点零五"},
    {"RoundsUpToWhole", 2.996, true, u"三"},
    {"Overflow", 10000000000000.0, true, u"溢出"},
    {"LargestBeforeOverflow", 9999999999999.0, true, u"九万九千九百九十九亿九千九百九十九万九千九百九十九"},
    {"FinancialTen", 10, false, u"壹拾"},
    {"FinancialTwenty", 20, false, u"贰拾"},
    {"FinancialZero", 0, false, u"零"},
};

// Parameterised over kNumeralRows so each row runs and fails as its own test.
class ChineseNumerals : public testing::TestWithParam<NumeralRow> {};

TEST_P(ChineseNumerals, WritesTheNumber) {
    const NumeralRow& row = GetParam();
    EXPECT_EQ(NumberToChineseNumerals(row.Value, row.Simplified), CWString(row.Expected));
}

// The name generator returns the row's Name, so each instance reads like
// Table/ChineseNumerals.WritesTheNumber/Fifteen; gtest needs these names unique and alphanumeric,
// which every row keeps.
INSTANTIATE_TEST_SUITE_P(Table, ChineseNumerals, testing::ValuesIn(kNumeralRows),
                         [](const testing::TestParamInfo<NumeralRow>& row) { return std::string(row.param.Name); });

// The letter digits run from a to z with no zero digit, so 26 is z and 27 rolls over to aa; 53 =
// 2·26 + 1 gives b then a, and 702 = 26·26 + 26 gives zz. Zero and negative values give empty
// text.
TEST(NumberTexts, LettersAreBijectiveBaseTwentySix) {
    const struct {
        std::int64_t Value;
        std::u16string_view Lower;
    } rows[] = {{1, u"a"},    {26, u"z"},    {27, u"aa"}, {52, u"az"}, {53, u"ba"},
                {702, u"zz"}, {703, u"aaa"}, {0, u""},    {-5, u""}};
    for (const auto& row : rows) {
        EXPECT_EQ(NumberToLetters(row.Value, false), CWString(row.Lower)) << row.Value;
    }
    // Only the case flag changes: the same 703 that gives aaa gives AAA when true.
    EXPECT_EQ(NumberToLetters(703, true), CWString(u"AAA"));
}

// The rows pin the reading rules: leading blanks and a plus sign are passed over, reading stops at
// the first non-digit, text with no digits reads as 0, values past the int64 range clamp to
// INT64_MAX or INT64_MIN, and 5000000000 shows that values above 32 bits are kept whole.
TEST(NumberTexts, FieldsReadAsSixtyFourBitIntegers) {
    const struct {
        std::u16string_view Text;
        std::int64_t Value;
    } rows[] = {{u"12", 12},
                {u" \t+7x", 7},
                {u"-3", -3},
                {u"abc", 0},
                {u"", 0},
                {u"99999999999999999999", INT64_MAX},
                {u"-99999999999999999999", INT64_MIN},
                {u"5000000000", 5000000000LL}};
    for (const auto& row : rows) {
        EXPECT_EQ(ReadInt64Field(CWString(row.Text)), row.Value) << CWString(row.Text).ToUtf8();
    }
}

// ---- Numbers in a run ---------------------------------------------------------

NumberingRuleInputs Inputs(std::u16string_view start, std::u16string_view step, std::int32_t zeroPad,
                           std::int32_t type = NumberAsDigits) {
    // Only the number fields are filled; template, position, separator and per-folder keep
    // whatever defaults NumberingRuleInputs gives them.
    NumberingRuleInputs inputs;
    inputs.StartText = CWString(start);
    inputs.StepText = CWString(step);
    inputs.ZeroPadIndex = zeroPad;
    inputs.NumberType = type;
    return inputs;
}

// The stems of a run over the names, all in one folder unless given.
std::vector<CWString> RunRows(const NumberingRuleInputs& inputs, const std::vector<std::u16string_view>& names,
                              const std::vector<std::u16string_view>& folders = {}) {
    // Prepare runs once and Apply once per row, so the counter in settings carries from row to
    // row; one record is reused, with each row overwriting its name, folder and index before
    // Apply.
    NumberingRuleSettings settings;
    PrepareNumberingRule(settings, inputs);
    rg_WenJianGaiMingChuanCanLei record;
    // RowCount holds the whole run before the first row, which matters because the auto zero
    // padding below depends on the run's last number, not on the row being named.
    record.RowCount = static_cast<std::int32_t>(names.size());
    std::vector<CWString> stems;
    for (std::size_t i = 0; i < names.size(); ++i) {
        SetRecordName(record, CWString(names[i]));
        // Without folders every row shares "/f/", so a per-folder restart never fires.
        record.FolderPath = CWString(folders.empty() ? u"/f/" : folders[i]);
        record.RowIndex = static_cast<std::int32_t>(i);
        ApplyNumberingRule(settings, record);
        stems.push_back(record.NameStem);
    }
    return stems;
}

std::vector<std::u16string_view> Names(int count) {
    // Every row has the same name, since these tests look only at the number placed in the stem.
    return std::vector<std::u16string_view>(static_cast<std::size_t>(count), u"x.txt");
}

TEST(NumberingRun, ZeroPaddingFollowsTheRunsLastNumber) {
    struct Row {
        const char* Name;
        int Rows;
        std::int32_t ZeroPad;
        std::u16string_view First;
        std::u16string_view Last;
    };
    // Auto width is the digit count of the run's last number: 9 rows give width 1, 10 rows width
    // 2, 120 rows width 3; an explicit index pads to that many digits (index 4 gives 0001 and
    // 0120), and ZeroPadNone pads nothing.
    const Row rows[] = {
        {"auto nine rows", 9, ZeroPadAuto, u"1", u"9"},
        {"auto ten rows", 10, ZeroPadAuto, u"01", u"10"},
        {"auto 120 rows", 120, ZeroPadAuto, u"001", u"120"},
        {"three zeros over 120 rows", 120, 4, u"0001", u"0120"},
        {"one zero", 3, 2, u"01", u"03"},
        {"none", 10, ZeroPadNone, u"1", u"10"},
    };
    for (const Row& row : rows) {
        const auto stems = RunRows(Inputs(u"1", u"1", row.ZeroPad), Names(row.Rows));
        EXPECT_EQ(stems.front(), CWString(row.First)) << row.Name;
        EXPECT_EQ(stems.back(), CWString(row.Last)) << row.Name;
    }
}

TEST(NumberingRun, PerFolderRestartsWheneverTheFolderChanges) {
    NumberingRuleInputs inputs = Inputs(u"1", u"1", ZeroPadNone);
    inputs.PerFolder = true;
    // The count restarts whenever a row's folder differs from the row before, not only at a
    // folder's first sight: the last /A/ row gets 1 again after /B/ broke the block.
    EXPECT_EQ(RunRows(inputs, Names(4), {u"/A/", u"/A/", u"/B/", u"/A/"}),
              (std::vector<CWString>{u"1", u"2", u"1", u"1"}));
    inputs.PerFolder = false;
    // With PerFolder off the same folders number as one run, 1 to 4.
    EXPECT_EQ(RunRows(inputs, Names(4), {u"/A/", u"/A/", u"/B/", u"/A/"}),
              (std::vector<CWString>{u"1", u"2", u"3", u"4"}));
}

TEST(NumberingRun, NoNumberStillAdvancesTheCounterAndInvalidChoicesPlaceNothing) {
    NumberingRuleInputs inputs = Inputs(u"1", u"1", ZeroPadNone);
    inputs.Template = CWString(u"n");
    inputs.Position = NumberNowhere;
    NumberingRuleSettings settings;
    PrepareNumberingRule(settings, inputs);
    rg_WenJianGaiMingChuanCanLei record;
    SetRecordName(record, CWString(u"a.txt"));
    ApplyNumberingRule(settings, record);
    ApplyNumberingRule(settings, record);
    // NumberNowhere leaves only the template text, so the stem is n with no separator or number.
    EXPECT_EQ(record.NameStem, CWString(u"n"));
    // Two rows from start 1 step 1 leave the counter at 3, the number a third row would take, so
    // the counter still advances when nothing is placed.
    EXPECT_EQ(settings.Counter, 3);

    // A position outside the known values places neither separator nor number, even with a
    // separator set.
    inputs.Position = -1;
    inputs.Separator = CWString(u"_");
    EXPECT_EQ(RunRows(inputs, Names(2)), (std::vector<CWString>{u"n", u"n"}));
    inputs.Position = NumberOnRight;
    // An unknown number type still places the separator, followed by an empty number.
    inputs.NumberType = -1;
    EXPECT_EQ(RunRows(inputs, Names(1)), (std::vector<CWString>{u"n_"})) << "no number format: an empty number";
}

TEST(NumberingRun, HugeStartAndStepWrapInsteadOfOverflowing) {
    // Start and step are both INT64_MAX, so every sum after the first row passes the int64 range;
    // the test pins only the first stem and that the run reaches all three rows.
    const auto stems = RunRows(Inputs(u"9223372036854775807", u"9223372036854775807", ZeroPadAuto), Names(3));
    EXPECT_EQ(stems[0], CWString(u"9223372036854775807"));
    EXPECT_EQ(stems.size(), 3u);
}

// ---- File variables -----------------------------------------------------------

class FileVariables : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX of the buffer in place; an ASSERT failing inside SetUp skips
        // the test body.
        char pattern[] = "/tmp/rg_numbering_files_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // The nested folders with a non-ASCII name feed the folder variables below and send UTF-8
        // paths through the file reads.
        fs::create_directories(root + "/照片/2020");
        // The trailing slash lets Write and Put append a bare file name.
        folder = root + "/照片/2020/";
    }
    void TearDown() override { fs::remove_all(root); }

    void Write(const std::string& name, const std::string& bytes) {
        // Binary mode writes the bytes as given, so the CR LF pairs in the count rows reach the
        // file unchanged on any platform.
        std::ofstream(folder + name, std::ios::binary) << bytes;
    }
    // The template with the variables of `name` put in.
    CWString Put(const std::u16string_view nameTemplate, const std::string& name) {
        rg_WenJianGaiMingChuanCanLei record;
        SetRecordName(record, CWString::FromUtf8(name));
        record.FolderPath = CWString::FromUtf8(folder);
        CWString stem(nameTemplate);
        named = PutFileVariables(BuildTemplateVariableMask(stem), record, stem);
        return stem;
    }
    // Result of the last Put; the tests expect false when a variable needed file content that
    // could not be read.
    bool named = true;

    std::string root;
    std::string folder;
};

TEST_F(FileVariables, EveryVariableOfAFile) {
    Write("a.txt", "abc");
    Write("s.txt", "a b\r\nc");
    Write("h.html", "<p>x</p>\n\n<script>a\nb</script>y\n");
    Write("lines.txt", "x\r\ny\r\n");
    Write("one.txt", "x");
    Write("empty.txt", "");
    Write("gbk.txt", "\xD6\xD0\xCE\xC4\r\n\xB2\xE2\xCA\xD4");
    Write("big.bin", std::string(1536, 'z'));
    // Counts are of decoded characters: "a b\r\nc" has six characters and three non-blank ones, a
    // trailing line break adds an empty last line (x CR LF y CR LF gives 3 lines, 2 non-blank),
    // and the ten GBK bytes count as 6 characters over 2 lines.
    const struct {
        const char* Name;
        std::u16string_view Template;
        const char* File;
        std::u16string_view Expected;
    } rows[] = {
        {"md5 beside the name", u"[文件名]_[md5]", "a.txt", u"a_900150983cd24fb0d6963f7d28e17f72"},
        {"sha1", u"[sha1]", "a.txt", u"a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha256", u"[sha256]", "a.txt", u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"chars and non-blank chars", u"[字数]/[非空字数]/[字数]", "s.txt", u"6/3/6"},
        {"lines of an empty file", u"[行数]", "empty.txt", u"0"},
        {"one line", u"[行数]", "one.txt", u"1"},
        {"final break counts a last line", u"[行数]|[非空行数]", "lines.txt", u"3|2"},
        {"html counts", u"[非HTML字数]|[非HTML行数]|[行数]", "h.html", u"8|4|5"},
        {"gbk text decoded once", u"[字数]+[行数]", "gbk.txt", u"6+2"},
        {"sizes", u"[文件大小]=[文件大小描述]", "big.bin", u"1536=1.5 KB"},
        {"folders", u"[根文件夹名]|[父文件夹名]|[文件夹名]|[扩展名]", "a.txt", u"tmp|照片|2020|txt"},
        {"empty file", u"[md5]", "empty.txt", u"d41d8cd98f00b204e9800998ecf8427e"},
        {"size of a missing file", u"[文件大小]", "gone.txt", u"-1"},
        {"upper-case is no variable", u"[MD5]", "a.txt", u"[MD5]"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Put(row.Template, row.File), CWString(row.Expected)) << row.Name;
        EXPECT_TRUE(named) << row.Name;
    }
}

// A digest or count of a file that cannot be read would name the file after a
// content it does not have: the row cannot be named, and the numbering rule
// says so to the run.
TEST_F(FileVariables, UnreadableFilesGiveNoName) {
    Write("locked.txt", "secret");
    // Only the file loses its permissions; the folders are opened fully so the failure comes from
    // reading the file itself, while sub is a folder and gone.txt does not exist.
    fs::permissions(folder + "locked.txt", fs::perms::none);
    fs::permissions(root, fs::perms::all);
    fs::permissions(root + "/照片", fs::perms::all);
    fs::permissions(folder, fs::perms::all);
    fs::create_directory(folder + "sub");
    for (const char* name : {"gone.txt", "sub", "locked.txt"}) {
        for (std::u16string_view variable : {u"[md5]", u"[sha256]", u"[字数]", u"[非HTML行数]"}) {
            // A fresh Unprivileged object lives around each Put.
            Unprivileged user;
            Put(CWString(u"x") + variable, name);
            EXPECT_FALSE(named) << name << " " << CWString(variable).ToUtf8();
        }
    }
    // Apply runs on hand-filled settings with no Prepare call, so the mask must be set by hand to
    // match the template.
    NumberingRuleSettings settings;
    settings.Template = CWString(u"[md5]");
    settings.TemplateVariableMask = VarMd5;
    settings.Position = NumberOnRight;
    rg_WenJianGaiMingChuanCanLei record;
    SetRecordName(record, CWString(u"gone.txt"));
    record.FolderPath = CWString::FromUtf8(folder);
    // The rule reports the row as unnameable and leaves the stem empty rather than keeping any
    // part of the template.
    EXPECT_EQ(ApplyNumberingRule(settings, record), kRowCannotBeNamed);
    EXPECT_TRUE(record.NameStem.IsEmpty());
}

// A one-line page of 300 MiB in a child with a 2.5 GB address space: its
// text can be read and counted, but not copied and cleaned of its tags. The
// count that needs that fails its row as too large, and the counter moves
// on as for any failed row; the child lives on.
TEST_F(FileVariables, ACountWhoseWorkCannotBeHeldFailsItsRowAsTooLarge) {
    // 300 << 20 is 300 MiB, and the child's limit of 2500 << 20 bytes is the 2.5 GB named above.
    MakeOneLinePage(folder + "page.html", std::uintmax_t{300} << 20);
    const LimitedRun run = RunWithAddressSpaceLimit(std::size_t{2500} << 20, [&] {
        std::string report;
        NumberingRuleSettings settings;
        settings.Position = NumberOnRight;
        settings.NumberType = NumberAsDigits;
        settings.Step = 1;
        for (const char16_t* nameTemplate : {u"[非HTML字数]", u"[行数]"}) {
            settings.Template = CWString(nameTemplate);
            settings.TemplateVariableMask = BuildTemplateVariableMask(settings.Template);
            rg_WenJianGaiMingChuanCanLei record;
            SetRecordName(record, CWString(u"page.html"));
            record.FolderPath = CWString::FromUtf8(folder);
            CWString problem;
            const bool failed = ApplyNumberingRule(settings, record, &problem) == kRowCannotBeNamed;
            // Each report line is either ! followed by the problem text or the stem the row got,
            // so one string from the child carries both outcomes.
            report += failed ? "!" + problem.ToUtf8() : record.NameStem.ToUtf8();
            report += "\n";
        }
        return report;
    });
    // Removing the page before the checks frees the 300 MiB even when a check fails; TearDown
    // would remove it later as well.
    fs::remove(folder + "page.html");
    // Exited false means a signal ended the child, and that signal is printed.
    EXPECT_TRUE(run.Exited) << "the child ended by signal " << run.Signal;
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Report, "!文件太大\n11\n");
}

TEST_F(FileVariables, LaterVariablesSearchWhatEarlierOnesPutIn) {
    fs::create_directories(root + "/照片/2020/[扩展名]");
    // The folder is literally named [扩展名], so [文件夹名] first puts that text into the stem and the
    // later extension pass then replaces it, giving jpg-jpg.
    folder = root + "/照片/2020/[扩展名]/";
    Write("p.jpg", "");
    EXPECT_EQ(Put(u"[文件夹名]-[扩展名]", "p.jpg"), CWString(u"jpg-jpg"));
}

TEST(FileVariableTexts, MaskAndRootFolder) {
    // Each known variable sets its own bit, and the upper-case [MD5] adds none; [文件大小] alone gives
    // 0x4000, which the first mask lacks, so [文件大小描述] does not also count as [文件大小] despite the
    // shared start.
    EXPECT_EQ(BuildTemplateVariableMask(CWString(u"[文件名][md5][文件大小描述][MD5]")), 0x1 | 0x20 | 0x8000);
    EXPECT_EQ(BuildTemplateVariableMask(CWString(u"[文件大小]")), 0x4000);
    const struct {
        std::u16string_view Folder;
        std::u16string_view Root;
    } rows[] = {{u"/照片/2020/", u"照片"}, {u"/", u""}, {u"/media", u"media"}, {u"", u""}, {u"rel/x/", u"x"}};
    for (const auto& row : rows) {
        EXPECT_EQ(RootFolderName(CWString(row.Folder)), CWString(row.Root)) << CWString(row.Folder).ToUtf8();
    }
}

// ---- Reference variables ------------------------------------------------------

class ReferenceVariables : public testing::Test {
protected:
    void SetUp() override {
        // Seeded once here, never from the clock.
        RandomSeededFlag = 1;
        // Each test starts from the same seed, so any failing random value comes back the same on
        // every run.
        rg_srand(20240601);
    }
    // The template with its reference variables put in, one row.
    static CWString Put(std::u16string_view nameTemplate, const CWString& randomGroup = {},
                        const CWString& sequentialGroup = {}) {
        CObjectArray variables;
        BuildReferenceVariables(variables, CWString(nameTemplate), randomGroup, sequentialGroup);
        CWString name(nameTemplate);
        PutReferenceVariables(variables, name);
        return name;
    }
    // True for empty text as well, which the rows whose length may be 0 rely on.
    static bool AllOf(const CWString& text, std::u16string_view characters) {
        for (const char16_t c : text.View()) {
            if (characters.find(c) == std::u16string_view::npos) {
                return false;
            }
        }
        return true;
    }
};

constexpr std::u16string_view kDigits = u"0123456789";
constexpr std::u16string_view kLetters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

TEST_F(ReferenceVariables, LengthsAndCharacters) {
    const struct {
        const char* Name;
        std::u16string_view Template;
        int Min;
        int Max;
        std::u16string_view Characters; // empty: not checked
    } rows[] = {
        {"digits default", u"[随机数字]", 8, 8, kDigits},
        {"digits six", u"[随机数字,6]", 6, 6, kDigits},
        {"letters range", u"[随机字母,7-9]", 7, 9, kLetters},
        {"bounds ordered", u"[随机数字,9-7]", 7, 9, kDigits},
        {"one character after the prefix", u"[随机数字6]", 8, 8, kDigits},
        {"any separator", u"[随机数字:12]", 12, 12, kDigits},
        {"not a number", u"[随机数母,abc]", 8, 8, u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"numerals", u"[随机文字,,十]", 8, 8, u"零一二三四五六七八九十"},
        {"numerals with units", u"[随机文字，2，亿]", 2, 2, u"零一二三四五六七八九十百千万亿"},
        {"no kind named", u"[随机文字,4,xyz]", 0, 0, u""},
        {"common Han", u"[随机汉字,5]", 5, 5, u""},
        {"surnames", u"[随机百家姓,1]", 1, 1, u""},
    };
    for (const auto& row : rows) {
        for (int i = 0; i < 20; ++i) {
            const CWString value = Put(row.Template);
            EXPECT_GE(value.GetLength(), row.Min) << row.Name << ": " << value.ToUtf8();
            EXPECT_LE(value.GetLength(), row.Max) << row.Name << ": " << value.ToUtf8();
            if (!row.Characters.empty()) {
                EXPECT_TRUE(AllOf(value, row.Characters)) << row.Name << ": " << value.ToUtf8();
            }
        }
    }
    // Kind letters combine: 大 gives upper-case letters and 汉 gives Han characters, checked here as
    // code points from 0x4E00 up.
    const CWString mixed = Put(u"[随机文字,3-5,大汉]");
    EXPECT_GE(mixed.GetLength(), 3);
    EXPECT_LE(mixed.GetLength(), 5);
    for (const char16_t c : mixed.View()) {
        EXPECT_TRUE((c >= u'A' && c <= u'Z') || c >= 0x4E00) << mixed.ToUtf8();
    }
}

TEST_F(ReferenceVariables, SameSeedSameValuesAndTwoOccurrencesAreIndependent) {
    rg_srand(7);
    // The same seed gives the same text, so values depend only on the seed; 17 is 8 digits, the
    // dash, 8 digits.
    const CWString first = Put(u"[随机数字]-[随机数字]");
    rg_srand(7);
    EXPECT_EQ(Put(u"[随机数字]-[随机数字]"), first);
    ASSERT_EQ(first.GetLength(), 17);
    // Left(8) and Mid(9) are the two values around the dash; each occurrence is its own variable
    // record with its own draw.
    EXPECT_NE(first.Left(8), first.Mid(9)) << "two records, two values";
    // Unknown brackets and file-variable names pass through the reference pass untouched.
    EXPECT_EQ(Put(u"[未知][文件名]x"), CWString(u"[未知][文件名]x")) << "other brackets stay";
}

TEST_F(ReferenceVariables, WordGroupsSequentialAndRandomWithoutRepeats) {
    const CWString group(u"A\r\n  \r\n B b \n\nC\r");
    // Splitting takes CR LF, LF and CR as breaks, trims spaces at the ends and drops blank lines,
    // giving three entries with B b keeping its inner space.
    EXPECT_EQ(SplitWordGroup(group).GetCount(), 3);
    EXPECT_EQ(SplitWordGroup(group).GetAt(1), CWString(u"B b"));

    CObjectArray variables;
    BuildReferenceVariables(variables, CWString(u"[顺序词组]"), CWString(), group);
    std::vector<CWString> sequence;
    // The same variables serve every row, so the sequential group keeps its place and starts again
    // after C.
    for (int row = 0; row < 5; ++row) {
        CWString name(u"[顺序词组]");
        PutReferenceVariables(variables, name);
        sequence.push_back(name);
    }
    EXPECT_EQ(sequence, (std::vector<CWString>{u"A", u"B b", u"C", u"A", u"B b"}));

    BuildReferenceVariables(variables, CWString(u"[随机词组]"), group, CWString());
    std::set<CWString> firstRound;
    // Three draws from a three-entry group cover every entry once, so a repeat comes only after
    // the group is used up.
    for (int row = 0; row < 3; ++row) {
        CWString name(u"[随机词组]");
        PutReferenceVariables(variables, name);
        firstRound.insert(name);
    }
    EXPECT_EQ(firstRound, (std::set<CWString>{u"A", u"B b", u"C"})) << "each entry once before any repeats";

    // Put passes empty groups, so the variable is removed and the text around it closes up.
    EXPECT_EQ(Put(u"x[随机词组]y"), CWString(u"xy")) << "an empty group: the variable disappears";
}

TEST_F(ReferenceVariables, FirstOccurrenceIsReplacedEvenWhenAFileNamePutItThere) {
    rg_WenJianGaiMingChuanCanLei record;
    SetRecordName(record, CWString(u"[顺序词组].txt"));
    NumberingRuleInputs inputs;
    inputs.Template = CWString(u"[文件名][顺序词组]");
    inputs.Position = NumberNowhere;
    inputs.SequentialWordGroup = CWString(u"W");
    NumberingRuleSettings settings;
    PrepareNumberingRule(settings, inputs);
    ApplyNumberingRule(settings, record);
    // The file name puts a second [顺序词组] ahead of the template's own; only the first occurrence in
    // the text is replaced, and it is the one that came from the file name.
    EXPECT_EQ(record.NameStem, CWString(u"W[顺序词组]"));
}

TEST(ReferenceVariableRecord, CopiesAndStreamsItsFields) {
    rg_YinYongBianLiangShuJuLei variable;
    variable.Kind = SequentialWordGroupKind;
    variable.ReferenceText = CWString(u"[顺序词组]");
    variable.Words = SplitWordGroup(CWString(u"a\nb"));
    // One call takes a and moves to the next entry, so the clone must carry that position.
    variable.NextValue();
    // unique_ptr takes over the object Clone returns and frees it at the end of the test.
    std::unique_ptr<rg_YinYongBianLiangShuJuLei> copy(variable.Clone());
    EXPECT_TRUE(copy->Equals(&variable));
    EXPECT_EQ(copy->NextValue(), CWString(u"b")) << "the copy keeps the position";
}

// ---- Variable menu ------------------------------------------------------------

TEST(VariableMenu, DefinitionHoldsEveryVariableUnderOneTopItem) {
    std::vector<MenuItemRecord> items;
    ASSERT_TRUE(ParseMenuDefinition(rg_YinYongBianLiangCaiChanLei::BuildVariableMenu(), items));
    // 39 items are one top item and 38 below it, of which 2 are separators, leaving 36 variable
    // items whose ids must all be distinct and inside the variable menu range.
    ASSERT_EQ(items.size(), 39u);
    EXPECT_EQ(items[0].Level, 0);
    EXPECT_EQ(items[0].CommandId, 61000);
    int separators = 0;
    std::set<int> ids;
    for (std::size_t i = 1; i < items.size(); ++i) {
        EXPECT_EQ(items[i].Level, 1);
        EXPECT_EQ(items[i].ImageIndex, -1);
        separators += items[i].Separator ? 1 : 0;
        if (!items[i].Separator) {
            ids.insert(items[i].CommandId);
            EXPECT_GE(items[i].CommandId, kVariableMenuFirstId);
            EXPECT_LE(items[i].CommandId, kVariableMenuLastId);
        }
    }
    EXPECT_EQ(separators, 2);
    EXPECT_EQ(ids.size(), 36u) << "ids are unique";
    // Every file variable of the menu is one the template knows.
    for (int i = 0; i < kTemplateVariableCount; ++i) {
        const auto found = std::find_if(items.begin(), items.end(), [&](const MenuItemRecord& item) {
            return item.Caption == CWString(TemplateVariableText(i));
        });
        EXPECT_NE(found, items.end()) << CWString(TemplateVariableText(i)).ToUtf8();
    }
}

// ---- The panel ----------------------------------------------------------------

using NumberingPanel = PanelSettingsTest;

TEST_F(NumberingPanel, DefaultsTitleAndSize) {
    rg_WenJianGaiMingBianHaoLei panel;
    EXPECT_EQ(panel.Title, CWString(u"文件改名·编号"));
    EXPECT_EQ(panel.DesignedWidth(), 741);
    EXPECT_EQ(panel.DesignedHeight(), 100);
    // Only the height is checked after the scale change: 100 × 1.5 gives 150.
    DisplayScale = 1.5;
    EXPECT_EQ(panel.DesignedHeight(), 150);
    EXPECT_EQ(panel.PositionCombo.GetSelectedIndex(), NumberOnRight);
    EXPECT_EQ(panel.ZeroPadCombo.GetSelectedIndex(), ZeroPadAuto);
    EXPECT_EQ(panel.NumberTypeCombo.GetSelectedIndex(), NumberAsDigits);
    EXPECT_EQ(panel.StartCombo.GetDisplayedText(), CWString(u"1"));
    EXPECT_EQ(panel.StepCombo.GetDisplayedText(), CWString(u"1"));
    EXPECT_TRUE(panel.TemplateCombo.GetDisplayedText().IsEmpty());
}

TEST_F(NumberingPanel, SettingsRoundTripUnderTheDesignedKeys) {
    rg_WenJianGaiMingBianHaoLei saved;
    saved.StartCombo.SelectByText(CWString(u"5"));
    saved.StepCombo.SelectByText(CWString(u"2"));
    saved.ZeroPadCombo.SelectIndex(4);
    saved.NumberTypeCombo.SelectIndex(3);
    saved.SeparatorCombo.SelectByText(CWString(u"_"));
    saved.TemplateCombo.SelectByText(CWString(u"[文件夹名]"));
    saved.PerFolderCheck.Checked = 1;
    saved.PositionCombo.SelectIndex(0);
    // A first argument of 1 writes the panel to the store and 0 reads it back, as the two halves
    // of this test show.
    saved.ReadWriteSettings(1, 0);

    EXPECT_EQ(store.CurrentSection, CWString(u"文件改名·编号"));
    EXPECT_EQ(store.GetText(CWString(u"组合框起始编号.内容")), CWString(u"5"));
    EXPECT_EQ(store.GetText(CWString(u"组合框递进值.内容")), CWString(u"2"));
    // Text boxes are saved under their name plus .内容 and index boxes as integers; the default of
    // -9 would show a missing key.
    EXPECT_EQ(store.GetInt(CWString(u"组合框编号补零"), -9), 4);
    EXPECT_EQ(store.GetInt(CWString(u"组合框编号类型"), -9), 3);
    EXPECT_EQ(store.GetText(CWString(u"组合框编号间隔.内容")), CWString(u"_"));
    EXPECT_EQ(store.GetText(CWString(u"组合框文件名.内容")), CWString(u"[文件夹名]"));
    EXPECT_TRUE(store.GetBool(CWString(u"巧纶选中框目录独立"), false));
    EXPECT_EQ(store.GetInt(CWString(u"组合框编号位于"), -9), 0);

    rg_WenJianGaiMingBianHaoLei loaded;
    loaded.ReadWriteSettings(0, 0);
    EXPECT_EQ(loaded.StartCombo.GetDisplayedText(), CWString(u"5"));
    EXPECT_EQ(loaded.TemplateCombo.GetDisplayedText(), CWString(u"[文件夹名]"));
    EXPECT_EQ(loaded.NumberTypeCombo.GetSelectedIndex(), 3);
    EXPECT_EQ(loaded.PerFolderCheck.Checked, 1);
    // Loading number type 3 also updates the controls, leaving zero padding disabled because it
    // applies only to digits.
    EXPECT_EQ(loaded.ZeroPadCombo.Disabled, 1) << "zeros only for digits";
}

TEST_F(NumberingPanel, WordGroupsLiveInValueFilesOfTheSection) {
    rg_WenJianGaiMingBianHaoLei panel;
    panel.SetWordGroup(kEditSequentialWordGroupId, CWString(u"甲\r\n乙"));
    panel.SetWordGroup(kEditRandomWordGroupId, CWString(u"x"));
    // A word group is kept in its own file under the ini folder, named with the section in
    // brackets followed by the group name.
    EXPECT_TRUE(fs::exists(fs::u8path(folder + "/ini/[文件改名·编号]顺序词组")));

    rg_WenJianGaiMingBianHaoLei loaded;
    loaded.ReadWriteSettings(0, 0);
    EXPECT_EQ(loaded.SequentialWordGroup, CWString(u"甲\r\n乙"));
    EXPECT_EQ(loaded.RandomWordGroup, CWString(u"x"));
    loaded.TemplateCombo.SelectByText(CWString(u"[顺序词组]"));
    loaded.PositionCombo.SelectIndex(NumberNowhere);
    // PrepareRule takes the loaded group into the rule, and with NumberNowhere the stem is just
    // the group's first entry.
    loaded.PrepareRule(0);
    rg_WenJianGaiMingChuanCanLei record;
    loaded.ApplyRule(record);
    EXPECT_EQ(record.NameStem, CWString(u"甲"));
}

// The same list confirmed again after its file was removed is written again:
// the next start reads the list, not the default.
TEST_F(NumberingPanel, AWordGroupConfirmedAgainAfterItsFileWentIsWrittenAgain) {
    const fs::path file = fs::u8path(folder + "/ini/[文件改名·编号]顺序词组");
    rg_WenJianGaiMingBianHaoLei panel;
    panel.SetWordGroup(kEditSequentialWordGroupId, CWString(u"甲\r\n乙"));
    ASSERT_TRUE(fs::remove(file));
    panel.SetWordGroup(kEditSequentialWordGroupId, CWString(u"甲\r\n乙"));
    EXPECT_TRUE(fs::exists(file));

    rg_WenJianGaiMingBianHaoLei loaded;
    loaded.SequentialWordGroup = CWString(u"默认");
    loaded.ReadWriteSettings(0, 0);
    EXPECT_EQ(loaded.SequentialWordGroup, CWString(u"甲\r\n乙"));

    // A list its file cannot take (a folder stands at its name) is said to
    // be kept for this session only; one written says nothing.
    rg_ui::seams::ScriptMessageBoxAnswers({});
    panel.SetWordGroup(kEditSequentialWordGroupId, CWString(u"丙"));
    EXPECT_TRUE(rg_ui::seams::TakeRecordedMessageBoxes().empty());
    ASSERT_TRUE(fs::remove(file));
    fs::create_directory(file);
    // A folder now stands where the group file goes, so this write fails and one box says the
    // change is kept for this session only.
    panel.SetWordGroup(kEditSequentialWordGroupId, CWString(u"丁"));
    const auto boxes = rg_ui::seams::TakeRecordedMessageBoxes();
    // Scripting stops before the ASSERT below, so a failed check does not leave message boxes
    // scripted for the tests that follow.
    rg_ui::seams::StopScriptingMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, CWString(u"词组没能写入它的文件，下次启动时不会保留这次的修改。"));
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(NumberingPanel, ControlsFollowPositionAndNumberType) {
    rg_WenJianGaiMingBianHaoLei panel;
    const struct {
        std::int32_t Position;
        std::int32_t Type;
        bool ZeroPadOn;
        bool OthersOn;
    } rows[] = {{NumberOnRight, NumberAsDigits, true, true},
                {NumberOnLeft, NumberAsUpperLetters, false, true},
                {NumberNowhere, NumberAsDigits, false, false}};
    // Zero padding is on only for digits with a placed number; NumberNowhere turns off every
    // number control and the per-folder check; the controls change on the explicit update call
    // after both selections.
    for (const auto& row : rows) {
        panel.PositionCombo.SelectIndex(row.Position);
        panel.NumberTypeCombo.SelectIndex(row.Type);
        panel.UpdateNumberingControls();
        EXPECT_EQ(panel.ZeroPadCombo.Disabled == 0, row.ZeroPadOn) << row.Position << "/" << row.Type;
        for (const rg_QiaolunZuGeKuang1* box :
             {&panel.StartCombo, &panel.StepCombo, &panel.NumberTypeCombo, &panel.SeparatorCombo}) {
            EXPECT_EQ(box->Disabled == 0, row.OthersOn) << row.Position;
        }
        EXPECT_EQ(panel.PerFolderCheck.State,
                  row.OthersOn ? rg_QiaolunAnNiu1::StateNormal : rg_QiaolunAnNiu1::StateDisabled);
    }
}

TEST_F(NumberingPanel, OwnControlsAskForALivePreview) {
    CountingPage page;
    rg_WenJianGaiMingBianHaoLei panel;
    panel.PositionCombo.SelectIndex(NumberNowhere);
    // Position is set to NumberNowhere before binding, and Page is set after, so the requests
    // counted are those of the four fires below.
    panel.BindEvents();
    panel.Page = &page;
    panel.StartCombo.TextChanged.Fire(&panel.StartCombo);
    panel.TemplateCombo.TextChanged.Fire(&panel.TemplateCombo);
    panel.PerFolderCheck.Clicked.Fire(&panel.PerFolderCheck);
    // A position change both asks for a preview and updates the controls, so zero padding ends
    // disabled.
    panel.PositionCombo.SelectionChanged.Fire(&panel.PositionCombo, 2, CWString(u"无"));
    EXPECT_EQ(page.requests, 4);
    EXPECT_EQ(panel.ZeroPadCombo.Disabled, 1) << "a position change updates the controls";
    // These two fires and the stranger sender add no request: each handler answers only its listed
    // sender and event.
    panel.TemplateCombo.SelectionChanged.Fire(&panel.TemplateCombo, 0, CWString(u"[文件名]"));
    panel.PositionCombo.TextChanged.Fire(&panel.PositionCombo);
    rg_QiaolunZuGeKuang1 stranger;
    panel.StartCombo.TextChanged.Fire(&stranger);
    EXPECT_EQ(page.requests, 4) << "only the listed senders of each event";
}

TEST_F(NumberingPanel, MenuPickInsertsTheVariableAtTheCaret) {
    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 800, 200));
    rg_WenJianGaiMingBianHaoLei panel;
    ASSERT_TRUE(panel.Create(&form, 0, 0, panel.DesignedWidth(), panel.DesignedHeight(), 65535));
    // The panel is created on a real form so its template box has an edit control with a caret;
    // the id and left edge pin the designed layout.
    EXPECT_EQ(panel.TemplateCombo.GetId(), 104);
    EXPECT_EQ(panel.PerFolderCheck.GetLeft(), 645);
    panel.TemplateCombo.SelectByText(CWString(u"ab"));
    panel.TemplateCombo.EditBox.SetSelection(1, 1);
    // The caret sits between a and b, so the picked variable lands there; a return of 1 means the
    // pick was handled.
    EXPECT_EQ(panel.OnVariableMenuPick(61020), 1);
    EXPECT_EQ(panel.TemplateCombo.GetDisplayedText(), CWString(u"a[随机文字,3-5,大汉]b"));
    // An id below the menu range is not handled and returns 0, while the top item returns 1 and
    // inserts nothing.
    EXPECT_EQ(panel.OnVariableMenuPick(60999), 0);
    EXPECT_EQ(panel.OnVariableMenuPick(61000), 1) << "the top item does nothing";
}

TEST_F(NumberingPanel, LivePreviewLimitFollowsTheTemplatesContentVariables) {
    rg_WenJianGaiMingBianHaoLei panel;
    const struct {
        std::u16string_view Template;
        std::int32_t Limit;
    } rows[] = {
        {u"[文件名]", 100}, {u"[文件大小描述][扩展名]", 100}, {u"[md5]", 10}, {u"[非HTML行数]", 10}, {u"[sha256]", 10}};
    for (const auto& row : rows) {
        panel.TemplateCombo.SelectByText(CWString(row.Template));
        // PrepareRule runs after each template change so the limit follows the new template: 100
        // rows when only names and sizes are used, 10 when a variable reads file content.
        panel.PrepareRule(0);
        EXPECT_EQ(panel.LivePreviewRowLimit(), row.Limit) << CWString(row.Template).ToUtf8();
    }
}

} // namespace
