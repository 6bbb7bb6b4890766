// The content rule: golden folders of real files in several encodings run
// through the panel, the extraction steps on texts in memory, and the
// panel's tabs, rows, pop-up lists, live previews and per-tab settings.
//
// A golden folder tests/rename/golden_content/<case>/ holds settings.ini
// (the panel's sections), files/ (the files, copied into a fresh temporary
// folder; a sub-folder there is a row that names a folder), names.txt (one
// row name per line, also names of files that do not exist) and
// expected.txt (each row's name after a rename: the rule's stem, "." and the
// extension, or the old name when the rule gives no stem).
#include "base/CWString.h"
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "rename/RuleLogic_Content.h"
#include "rename/RulePanelFactory.h"
#include "rename/rg_WenJianGaiMingDiQuNeiRongLei.h"
#include "tests/rename/RulePanelTestSupport.h"
#include "tests/support/AddressSpaceLimit.h"
#include "tests/support/NestedPage.h"
#include "tests/support/OrdinaryPage.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"
#include "tests/support/TestFiles.h"
#include "tests/support/Unprivileged.h"
#include "text/HtmlText.h"
#include "text/LineHelpers.h"
#include "text/TextServices.h"
#include "web/rg_QiaolunWangYeJieXiLei.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using rg_test_print::PrintTo;

namespace fs = std::filesystem;

// Reads the whole file as bytes and splits it at '\n'. A trailing '\r' is dropped so that CRLF
// files give the same rows, and each line is decoded as UTF-8. getline gives no row for the end of
// a final newline, so "a\nb\n" gives two rows, while an empty line in the middle gives an empty
// name.
std::vector<CWString> ReadLines(const fs::path& path) {
    std::vector<CWString> lines;
    std::istringstream in(ReadBytes(path));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(CWString::FromUtf8(line));
    }
    return lines;
}

// Keeps the fixture's temporary folder as a filesystem path so tests can join names to it with
// '/'. The store, and the removal of the folder after each test, come from PanelSettingsTest.
class ContentRuleTest : public PanelSettingsTest {
protected:
    void SetUp() override {
        PanelSettingsTest::SetUp();
        // The base SetUp fills folder, so this copy must come after that call.
        m_folder = folder;
    }
    fs::path m_folder;
};

// ---- Golden folders ----------------------------------------------------------------------

std::vector<fs::path> GoldenFolders() {
    std::vector<fs::path> folders;
    // Every sub-folder of the golden directory is one case; plain files beside them are ignored.
    for (const auto& entry : fs::directory_iterator(RG_CONTENT_GOLDEN_DIR)) {
        if (entry.is_directory()) {
            folders.push_back(entry.path());
        }
    }
    // directory_iterator gives no fixed order, so sorting keeps the list of instantiated tests the
    // same from run to run.
    std::sort(folders.begin(), folders.end());
    return folders;
}

// Each parameter is one golden folder, and the fixture gives every case its own empty temporary
// folder and settings store.
class ContentGolden : public ContentRuleTest, public testing::WithParamInterface<fs::path> {};

TEST_P(ContentGolden, GivesTheExpectedNames) {
    const fs::path& folder = GetParam();
    // The rule works on a copy in the temporary folder. recursive keeps the sub-folders, which
    // stand for rows that name folders.
    fs::copy(folder / "files", m_folder / "files", fs::copy_options::recursive);
    // The case's settings.ini is parsed into the store before the panel exists, so
    // ReadWriteSettings(0, 0) loads the case's own sections.
    store.Parse(CWString::FromUtf8(ReadBytes(folder / "settings.ini")));

    rg_WenJianGaiMingDiQuNeiRongLei panel;
    panel.ReadWriteSettings(0, 0);
    const std::vector<CWString> names = ReadLines(folder / "names.txt");
    const std::vector<CWString> expected = ReadLines(folder / "expected.txt");
    // Rows pair by position, so counts that differ would compare names against the wrong
    // expectations; the case stops here instead.
    ASSERT_EQ(names.size(), expected.size()) << "one expected name per row";

    rg_WenJianGaiMingChuanCanLei record;
    // One record serves every row: RowCount holds the total for the whole batch, and RowIndex and
    // the name are set again for each row.
    record.RowCount = static_cast<std::int32_t>(names.size());
    // PrepareRule runs once for the whole batch, then ApplyRule runs once per row, in the order of
    // names.txt.
    panel.PrepareRule(0);
    for (std::size_t row = 0; row < names.size(); ++row) {
        SetRecordName(record, names[row]);
        // The folder is given with a trailing '/', the form the test passes for every row.
        record.FolderPath = CWString::FromUtf8((m_folder / "files").string() + "/");
        record.RowIndex = static_cast<std::int32_t>(row);
        panel.ApplyRule(record);
        // Builds the name the way expected.txt is written. An empty stem keeps the old name, and
        // an empty extension drops the dot. For example, stem "标题" with extension "html" gives
        // "标题.html".
        CWString newName = names[row];
        if (!record.NameStem.IsEmpty()) {
            newName = record.NameStem;
            if (!record.Extension.IsEmpty()) {
                newName += u".";
                newName += record.Extension;
            }
        }
        EXPECT_EQ(newName, expected[row]) << "row " << row << ": " << names[row].ToUtf8();
    }
}

// The name generator turns each folder name into a test name. Every byte that is not an ASCII
// letter or digit becomes '_', so "utf-8 bom" becomes "utf_8_bom". In the default C locale, the
// bytes of a UTF-8 name are replaced the same way.
INSTANTIATE_TEST_SUITE_P(Folders, ContentGolden, testing::ValuesIn(GoldenFolders()),
                         [](const testing::TestParamInfo<fs::path>& row) {
                             std::string name = row.param.filename().string();
                             std::replace_if(
                                 name.begin(), name.end(),
                                 [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                             return name;
                         });

// ---- Extraction on texts in memory ---------------------------------------------------------

struct ExtractionRow {
    // Becomes the test's name suffix through the generator at INSTANTIATE_TEST_SUITE_P, so it must
    // be a valid identifier and unique among the rows.
    const char* Name;
    // Goes to PrepareContentRule and chooses which fields of Texts are read. Options carries its
    // own Mode, and every row keeps the two equal.
    std::int32_t Mode;
    ContentFieldTexts Texts;
    ContentRowOptions Options;
    // The three views point at string literals, so the rows stay valid for the whole run.
    std::u16string_view FileText;
    std::u16string_view OldStem;
    std::u16string_view Expected;
};

// Each builder fills only the fields of one mode and leaves the rest at their defaults. That is
// enough because PrepareContentRule reads only the current mode's fields, as ContentPrepare
// checks.
ContentFieldTexts Marks(std::u16string_view head, std::u16string_view tail) {
    ContentFieldTexts texts;
    texts.HeadMark = CWString(head);
    texts.TailMark = CWString(tail);
    return texts;
}

// Match and group stay text, as typed in the panel, and PrepareContentRule turns them into
// numbers. In the rows, "-1" takes the last match, and both "无" and "" take the whole match.
ContentFieldTexts Pattern(std::u16string_view pattern, std::u16string_view match, std::u16string_view group,
                          bool ignoreCase = true, bool multiLine = false) {
    ContentFieldTexts texts;
    texts.Pattern = CWString(pattern);
    texts.MatchIndex = CWString(match);
    texts.GroupIndex = CWString(group);
    texts.PatternIgnoreCase = ignoreCase;
    texts.PatternMultiLine = multiLine;
    return texts;
}

ContentFieldTexts Line(std::u16string_view number) {
    ContentFieldTexts texts;
    texts.LineNumber = CWString(number);
    return texts;
}

ContentFieldTexts Position(std::u16string_view position, std::u16string_view count) {
    ContentFieldTexts texts;
    texts.Position = CWString(position);
    texts.Count = CWString(count);
    return texts;
}

ContentFieldTexts Tags(std::u16string_view paths) {
    ContentFieldTexts texts;
    texts.TagPaths = CWString(paths);
    return texts;
}

// The defaults shared by the rows: marks are matched ignoring case, empty lines are skipped,
// counting starts at the beginning, the direction is chosen automatically, and tags and blank
// lines are stripped first. A row changes one of these through With.
ContentRowOptions Opts(std::int32_t mode) {
    ContentRowOptions options;
    options.Mode = mode;
    options.MarksIgnoreCase = true;
    options.SkipEmptyLines = true;
    options.From = ContentFromStart;
    options.Direction = ContentDirectionAuto;
    options.Preprocessing = ContentStripTagsAndBlankLines;
    return options;
}

// Takes the options by value and applies a lambda with no captures, which converts to this
// function pointer, so a table row can change one field inline.
ContentRowOptions With(ContentRowOptions options, void (*change)(ContentRowOptions&)) {
    change(options);
    return options;
}

// Worked rows: "<b></b>" gives an empty piece, so the search starts again after its tail and finds
// "x". With an empty tail mark, the rest of the text is taken as one line, so " one \r\n\r\n two "
// gives "onetwo". "-1" over "a1 b22 c333" takes "333". Position 4 with 10 units in "abcdef" is cut
// to "ef". With Mode -1, the old stem is only cleaned, so " <b>x</b> " gives "x".
const ExtractionRow kExtractionRows[] = {
    {"title_entity", ContentByMarks, Marks(u"<title>", u"</title>"), Opts(ContentByMarks),
     u"<html><title>A &amp; B</title>", u"old", u"A & B"},
    {"no_title_is_empty", ContentByMarks, Marks(u"<title>", u"</title>"), Opts(ContentByMarks), u"<p>x</p>", u"old",
     u""},
    {"empty_piece_retries_after_tail", ContentByMarks, Marks(u"<b>", u"</b>"), Opts(ContentByMarks),
     u"<b></b> <b>x</b>", u"old", u"x"},
    {"empty_tail_takes_rest_in_one_line", ContentByMarks, Marks(u"[", u""), Opts(ContentByMarks),
     u"a[ one \r\n\r\n two ", u"old", u"onetwo"},
    {"empty_tail_never_retries", ContentByMarks, Marks(u"[", u""), Opts(ContentByMarks), u"a[ <i></i> [x", u"old",
     u"[x"},
    {"colon_stays_slash_goes", ContentByMarks, Marks(u"<title>", u"</title>"), Opts(ContentByMarks),
     u"<title>第1章: 开始/a/b</title>", u"old", u"第1章: 开始ab"},
    {"end_first_empty_piece_retries", ContentByMarks, Marks(u"<b>", u"</b>"),
     With(Opts(ContentByMarks), [](ContentRowOptions& o) { o.EndMarkFirst = true; }), u"<b> </b> <b>x</b>", u"old",
     u"x"},
    {"end_first_head_before_position_gives_up", ContentByMarks, Marks(u"<b>", u"</b>"),
     With(Opts(ContentByMarks), [](ContentRowOptions& o) { o.EndMarkFirst = true; }), u"<b> </b> x</b>", u"old", u""},
    {"marks_case_sensitive", ContentByMarks, Marks(u"<b>", u"</b>"),
     With(Opts(ContentByMarks), [](ContentRowOptions& o) { o.MarksIgnoreCase = false; }), u"<B>no</B><b>yes</b>",
     u"old", u"yes"},
    {"tag_first_with_text", ContentByTag, Tags(u"p"), Opts(ContentByTag), u"<p><br></p><p> t </p>", u"old", u"t"},
    // The element's text is its outer markup, so an element empty inside is
    // empty only after cleaning and the next one is tried.
    {"tag_skips_an_element_empty_inside", ContentByTag, Tags(u"p"), Opts(ContentByTag), u"<p></p><p>t</p>", u"old",
     u"t"},
    {"tag_stops_when_elements_run_out", ContentByTag, Tags(u"p"), Opts(ContentByTag), u"<p><br></p>", u"old", u""},
    {"regex_last_match", ContentByRegex, Pattern(u"\\d+", u"-1", u"无"), Opts(ContentByRegex), u"a1 b22 c333", u"old",
     u"333"},
    {"regex_first_group_of_second", ContentByRegex, Pattern(u"(\\w)(\\d)", u"1", u"0"), Opts(ContentByRegex),
     u"a1 b2 c3", u"old", u"b"},
    {"regex_last_group", ContentByRegex, Pattern(u"(\\w)(\\d)", u"0", u"-1"), Opts(ContentByRegex), u"a1 b2", u"old",
     u"1"},
    {"regex_group_out_of_range", ContentByRegex, Pattern(u"(\\w)(\\d)", u"0", u"2"), Opts(ContentByRegex), u"a1",
     u"old", u""},
    {"regex_too_few_matches", ContentByRegex, Pattern(u"\\d", u"-3", u""), Opts(ContentByRegex), u"1 2", u"old", u""},
    {"regex_bad_pattern_is_empty", ContentByRegex, Pattern(u"(", u"0", u""), Opts(ContentByRegex), u"(", u"old", u""},
    {"regex_case_option", ContentByRegex, Pattern(u"ab", u"0", u"", false), Opts(ContentByRegex), u"AB ab", u"old",
     u"ab"},
    {"regex_multi_line", ContentByRegex, Pattern(u"^b.*$", u"0", u"", true, true), Opts(ContentByRegex), u"a\r\nbc",
     u"old", u"bc"},
    {"line_two_without_skip", ContentByLine, Line(u"2"),
     With(Opts(ContentByLine), [](ContentRowOptions& o) { o.SkipEmptyLines = false; }), u"a\r\n\r\nb", u"old", u""},
    {"line_two_with_skip", ContentByLine, Line(u"2"), Opts(ContentByLine), u"a\r\n\r\nb", u"old", u"b"},
    {"line_last", ContentByLine, Line(u"-1"), Opts(ContentByLine), u"a\r\n\r\nb", u"old", u"b"},
    {"line_lone_breaks", ContentByLine, Line(u"3"),
     With(Opts(ContentByLine), [](ContentRowOptions& o) { o.SkipEmptyLines = false; }), u"a\rb\nc", u"old", u"c"},
    {"line_zero", ContentByLine, Line(u"0"), Opts(ContentByLine), u"a", u"old", u""},
    {"position_forward_auto", ContentByPosition, Position(u"0", u"3个字"), Opts(ContentByPosition), u"一二三四五六",
     u"old", u"一二三"},
    {"position_backward_auto", ContentByPosition, Position(u"0", u"3个字"),
     With(Opts(ContentByPosition), [](ContentRowOptions& o) { o.From = ContentFromEnd; }), u"一二三四五六", u"old",
     u"四五六"},
    {"position_outside_keeps_old_stem_cleaned", ContentByPosition, Position(u"10", u"全部"),
     With(Opts(ContentByPosition), [](ContentRowOptions& o) { o.Preprocessing = ContentKeepText; }), u"12345",
     u"<i>old</i>", u"old"},
    {"position_outside_stripped_text_keeps_old_stem", ContentByPosition, Position(u"10", u"全部"),
     Opts(ContentByPosition), u"12345", u"a b", u"a b"},
    {"position_left_whole_start", ContentByPosition, Position(u"3", u"全部"),
     With(Opts(ContentByPosition), [](ContentRowOptions& o) { o.Direction = ContentDirectionLeft; }), u"abcdef", u"old",
     u"abcd"},
    {"position_right_count_too_long", ContentByPosition, Position(u"4", u"10个字"), Opts(ContentByPosition), u"abcdef",
     u"old", u"ef"},
    {"position_no_direction_is_left", ContentByPosition, Position(u"2", u"2"),
     With(Opts(ContentByPosition), [](ContentRowOptions& o) { o.Direction = -1; }), u"abcdef", u"old", u"bc"},
    {"position_raw_text_cleaned_after", ContentByPosition, Position(u"0", u"全部"),
     With(Opts(ContentByPosition), [](ContentRowOptions& o) { o.Preprocessing = ContentKeepText; }),
     u" a \r\n\r\n<b>b</b>&lt;", u"old", u"ab<"},
    {"no_mode_cleans_old_stem", -1, ContentFieldTexts{}, Opts(-1), u"text", u" <b>x</b> ", u"x"},
};

// Each row builds settings from its texts and extracts from the text in memory; no file is read.
class ContentExtraction : public testing::TestWithParam<ExtractionRow> {};

// The row's old stem is passed as well, since some rows expect the old stem, cleaned, instead of a
// piece of the text.
TEST_P(ContentExtraction, TakesThePiece) {
    const ExtractionRow& row = GetParam();
    ContentRuleSettings settings;
    PrepareContentRule(settings, row.Mode, row.Texts);
    CContentMatcher matcher;
    EXPECT_EQ(ExtractContent(CWString(row.FileText), settings, row.Options, CWString(row.OldStem), matcher),
              CWString(row.Expected));
}

// Test names come from each row's Name field.
INSTANTIATE_TEST_SUITE_P(Rows, ContentExtraction, testing::ValuesIn(kExtractionRows),
                         [](const testing::TestParamInfo<ExtractionRow>& row) { return std::string(row.param.Name); });

// The elements found once give, index by index, exactly what the parser's
// extraction by element index gives: nested, unclosed, self-closing and
// missing elements, several paths, attribute conditions and keyword forms.
TEST(ContentTagElements, EachIndexEqualsTheParsersExtractionByIndex) {
    // matchMode and matchAll go unchanged to both the element list and the parser, so each row
    // compares the two under the same matching settings.
    struct Row {
        const char16_t* html;
        const char16_t* paths;
        std::int32_t matchMode;
        bool matchAll;
    };
    // The fourth and fifth rows differ only in matchMode and matchAll. The last two have an empty
    // page and an empty path.
    const Row rows[] = {
        {u"<p>1</p><div><p>2<p>3</p></p></div><P>4</P><p>", u"p", 0, false},
        {u"<div><div>a</div><div>b<div>c</div></div></div><div>unclosed", u"div", 0, false},
        {u"<img src=a/><p>x</p><img src=b /><span>s</span>", u"img|p|span", 0, false},
        {u"<a class='x y'>1</a><a class=x>2</a><a id=k class=y>3</a>", u"a,class=x|a,id=k,class=y", 1, true},
        {u"<a class='x y'>1</a><a class=x>2</a><a id=k class=y>3</a>", u"a,class=x|a,id=k,class=y", 0, false},
        {u"<li data-k=\"v\">1</li><li>2</li><li data-k=v>3</li>", u"<li data-k=\"v\">", 0, false},
        {u"<h1>T</h1><p></p><p> </p><p>t</p>", u" p | h1 |  ", 0, false},
        {u"", u"p", 0, false},
        {u"<p>x</p>", u"", 0, false},
    };
    for (const Row& row : rows) {
        const CWString html(row.html);
        const ContentTagElements elements(html, row.paths, row.matchMode, row.matchAll);
        // Indexes up to 7 reach past the last element of these rows, so an index with no element
        // must also give what the parser gives for it.
        for (std::int32_t index = 0; index < 8; ++index) {
            // A new copy of the page and a new parser for each index, because ExtractByTagPaths
            // leaves its result in the text passed to it.
            CWString expected = row.html;
            rg_QiaolunWangYeJieXiLei parser;
            parser.ExtractByTagPaths(expected, row.paths, row.matchMode, row.matchAll, 0, false, false, index, {}, 0,
                                     {});
            EXPECT_EQ(elements.At(index), expected)
                << CWString(row.html).ToUtf8() << " / " << CWString(row.paths).ToUtf8() << " / " << index;
        }
    }
}

// What the rule's cleaning makes of an element's text, from the text services.
CWString Cleaned(CWString text) {
    // The steps run in this order: tags are removed, then character references are decoded, then
    // each line is trimmed. Because decoding comes after tag removal, a decoded "<" is never taken
    // for the start of a tag.
    RemoveHtmlTags(text, {}, {}, {}, {});
    DecodeCharEscapes(text, CharEscapesHtml);
    FilterTextLines(text, TrimEverywhere, {}, {}, {}, {});
    std::u16string joined;
    // Line breaks are dropped last, so the trimmed lines are joined with nothing between them, as
    // in the "onetwo" row.
    for (const char16_t unit : text.View()) {
        if (unit != u'\r' && unit != u'\n') {
            joined.push_back(unit);
        }
    }
    return CWString(joined);
}

// Sets only the mode and stripping tags as preprocessing; the other fields keep the defaults of
// ContentRowOptions.
ContentRowOptions TagOptions() {
    ContentRowOptions options;
    options.Mode = ContentByTag;
    options.Preprocessing = ContentStripTags;
    return options;
}

// Deep nesting: the elements the rule tries one by one are still, index by
// index, those of the parser's one pass, and the stem is the one element
// with text, the nested ones passed without cleaning each (the rule asks to
// go on between them).
TEST(ContentTagElements, NestedPageEqualsTheParsersPassByIndex) {
    constexpr int kDepth = 10000;
    // NestedPage adds one element with text to the kDepth nested ones, so the parser's pass finds
    // kDepth + 1 elements.
    const CWString page = NestedPage(kDepth);
    ContentTagElements elements(page, u"b", 0, false);
    rg_QiaolunWangYeJieXiLei parser;
    parser.CollectElements(page, u"b", 0, false);
    ASSERT_EQ(parser.Elements.GetCount(), kDepth + 1);
    // The indexes are the first and second elements, the middle, the last two nested ones, the
    // element with text at kDepth, and kDepth + 1 past the end.
    for (const int index : {0, 1, 2, kDepth / 2, kDepth - 2, kDepth - 1, kDepth, kDepth + 1}) {
        EXPECT_EQ(elements.At(index), parser.GetElementText(index)) << index;
    }
    for (const int index : {0, kDepth - 1}) {
        // A new copy of the page for each index, because ExtractByTagPaths leaves its result in
        // the text passed to it.
        CWString byIndex = page;
        rg_QiaolunWangYeJieXiLei single;
        single.ExtractByTagPaths(byIndex, u"b", 0, false, 0, false, false, index, {}, 0, {});
        EXPECT_EQ(elements.At(index), byIndex) << index;
    }
    EXPECT_TRUE(elements.CleansToNothing(0));
    EXPECT_TRUE(elements.CleansToNothing(kDepth - 1));
    EXPECT_FALSE(elements.CleansToNothing(kDepth)) << "the element with text is cleaned and seen";
    EXPECT_FALSE(elements.CleansToNothing(kDepth + 1)) << "past the last element";

    ContentRuleSettings settings;
    settings.TagPaths = u"b";
    CContentMatcher matcher;
    int asked = 0;
    // The callback counts how often the rule asks whether to stop. It always returns false, so the
    // extraction runs to its end.
    const CWString stem = ExtractContent(page, settings, TagOptions(), u"old", matcher, [&asked] {
        ++asked;
        return false;
    });
    EXPECT_EQ(stem, CWString(u"标题"));
    // At least one question for every 256 elements: for 10000 elements, that is at least 39
    // questions.
    EXPECT_GE(asked, kDepth / 256) << "the rule processes messages between the nested elements";
}

// Nested start tags whose attribute holds "<i>": the tag pass takes each
// start tag whole, so the nested elements still clean to nothing by the
// counts and are passed without cleaning each; the element with text is
// cleaned and seen.
TEST(ContentTagElements, NestedTagsWithBracketsInAttributesCleanToNothingByTheCounts) {
    constexpr int kDepth = 2000;
    // Three start-tag forms whose attribute values hold "<" or ">", one of them with a line break
    // inside the tag.
    for (const std::u16string_view open :
         {u"<b title=\"<i>\">", u"<b title='a<i>b' id=x>", u"<b\r\ntitle=\"<br/>\">"}) {
        const CWString page = NestedPage(kDepth, open);
        ContentTagElements elements(page, u"b", 0, false);
        for (const int index : {0, 1, kDepth / 2, kDepth - 1}) {
            // For each nested index, the real cleaning and the counts must both say empty.
            EXPECT_TRUE(Cleaned(elements.At(index)).IsEmpty()) << index;
            EXPECT_TRUE(elements.CleansToNothing(index)) << CWString(open).ToUtf8() << " / " << index;
        }
        EXPECT_FALSE(elements.CleansToNothing(kDepth));
        ContentRuleSettings settings;
        settings.TagPaths = u"b";
        CContentMatcher matcher;
        EXPECT_EQ(ExtractContent(page, settings, TagOptions(), u"old", matcher), CWString(u"标题"));
    }
}

// Elements met one by one on an ordinary page are answered from their own
// texts: an element with text costs what shows its text, not counts made
// over the whole page, and the answers agree with cleaning. Once such
// answers have cost the page's length, the counts are made once.
TEST(ContentTagElements, ElementsOfAnOrdinaryPageAreAnsweredFromTheirOwnText) {
    const CWString page = OrdinaryPage(200000, 7);
    struct Row {
        const char16_t* paths;
        int tried; // the elements before the first with text, and that one
    };
    // Five of the paths reach text with their first element. "div,class=ad" needs two, because its
    // first element cleans to nothing.
    const Row rows[] = {
        {u"title", 1}, {u"div,class=content", 1}, {u",class=title", 1}, {u"<h1 class=\"title\">|p", 1},
        {u"ul|li", 1}, {u"div,class=ad", 2},
    };
    for (const Row& row : rows) {
        ContentTagElements elements(page, row.paths, 0, false);
        // UnitsRead counts the units the element list has read, so the difference after the loop
        // is the cost of the answers alone.
        const std::int64_t before = elements.UnitsRead();
        std::int64_t lengths = 0;
        int tried = 0;
        for (std::int32_t index = 0;; ++index) {
            // Each path must reach an element with text before the elements run out, or the loop
            // would not end.
            ASSERT_TRUE(elements.Has(index)) << CWString(row.paths).ToUtf8();
            lengths += elements.LengthAt(index);
            ++tried;
            const bool nothing = elements.CleansToNothing(index);
            // Each answer is checked against the real cleaning of that element's text, not only
            // counted.
            EXPECT_EQ(nothing, Cleaned(elements.At(index)).IsEmpty()) << CWString(row.paths).ToUtf8() << " / " << index;
            if (!nothing) {
                break;
            }
        }
        EXPECT_EQ(tried, row.tried) << CWString(row.paths).ToUtf8();
        // The cost of the answers stays within the summed lengths of the elements tried, not the
        // length of the page.
        EXPECT_LE(elements.UnitsRead() - before, lengths) << CWString(row.paths).ToUtf8();
    }

    // Empty elements one after another: answered alone until their lengths
    // reach the page's, then by the counts, made once.
    std::u16string flat;
    // 20000 elements that hold only a blank, a line break tag and a non-breaking space reference,
    // followed by one element with text at index 20000.
    for (int i = 0; i < 20000; ++i) {
        flat += u"<p> <br/>&nbsp;</p>";
    }
    flat += u"<p>标题</p>";
    const CWString flatPage(flat);
    ContentTagElements elements(flatPage, u"p", 0, false);
    const std::int64_t before = elements.UnitsRead();
    for (std::int32_t index = 0; index < 20000; ++index) {
        ASSERT_TRUE(elements.CleansToNothing(index)) << index;
    }
    EXPECT_FALSE(elements.CleansToNothing(20000));
    // All 20001 answers together cost at most three times the page's length, however many empty
    // elements come first.
    EXPECT_LE(elements.UnitsRead() - before, 3 * static_cast<std::int64_t>(flat.size()));
}

// A stop asked for during the parsers' pass ends it within a bounded number
// of units read, whatever is left of the page, and the rule gives no stem.
TEST(ContentTagElements, AStopDuringTheParsersPassEndsItPromptly) {
    // 40000 repeats of "<div " closed by a single ">", placed before a nested page with 2000
    // levels.
    std::u16string hostile;
    for (int i = 0; i < 40000; ++i) {
        hostile += u"<div ";
    }
    hostile += u">";
    const CWString page(hostile + std::u16string(NestedPage(2000).View()));
    // The stop comes at the first question, early on, mid-way and late. Each time, the element
    // list must record the stop and ask exactly that many times.
    for (const int askedBeforeStop : {1, 5, 20000, 40001}) {
        int asked = 0;
        // The two paths make the parser look for both the b elements and the div elements with a
        // class.
        const ContentTagElements elements(page, u"b|div,class=x", 0, false, [&] { return ++asked >= askedBeforeStop; });
        EXPECT_TRUE(elements.Stopped()) << askedBeforeStop;
        EXPECT_EQ(asked, askedBeforeStop) << "nothing is asked once stopped";
    }
    ContentRuleSettings settings;
    settings.TagPaths = u"div,class=x|b";
    CContentMatcher matcher;
    int asked = 0;
    // A stop on the third question leaves the extraction with no stem, and nothing more is asked
    // after it.
    EXPECT_TRUE(
        ExtractContent(page, settings, TagOptions(), u"old", matcher, [&asked] { return ++asked >= 3; }).IsEmpty());
    EXPECT_EQ(asked, 3);
}

// A stop asked for while the nested elements are tried ends the extraction
// with no stem; messages are processed before each question.
TEST(ContentTagElements, AStopDuringTheNestedElementsEndsTheExtraction) {
    const CWString page = NestedPage(10000);
    ContentRuleSettings settings;
    settings.TagPaths = u"b";
    CContentMatcher matcher;
    int pumps = 0;
    // The hook counts each message pump the rule runs. It is cleared at 745, before any check can
    // end the test, so later tests do not see it.
    SetMessagePumpForTests([&pumps] { ++pumps; });
    // The parser asks as it collects; the stop comes after that.
    int parseAsks = 0;
    {
        // This probe's callback never stops, since ++parseAsks < 0 is false for counts from 1 up,
        // so it counts the questions the parse alone asks.
        const ContentTagElements probe(page, u"b", 0, false, [&parseAsks] { return ++parseAsks < 0; });
    }
    int asked = 0;
    int pumpsWhenStopped = -1;
    const CWString stem = ExtractContent(page, settings, TagOptions(), u"old", matcher, [&] {
        // The stop comes on the third question after the parse's share, so it falls while the
        // nested elements are being tried.
        if (++asked == parseAsks + 3) {
            pumpsWhenStopped = pumps;
            return true;
        }
        return false;
    });
    const int pumpsAtEnd = pumps;
    SetMessagePumpForTests({});
    EXPECT_TRUE(stem.IsEmpty()) << stem.ToUtf8();
    EXPECT_EQ(asked, parseAsks + 3) << "nothing is asked once stopped";
    // No pump runs after the stop: the count taken at the stop equals the final count.
    EXPECT_EQ(pumpsAtEnd, pumpsWhenStopped) << "the extraction ends at the stop";
}

// Whenever the counts say an element cleans to nothing, cleaning its text
// gives nothing indeed: tags holding "<" or ">", references that stand for
// blanks or for more, unclosed "<", several paths.
TEST(ContentTagElements, CleansToNothingOnlyWhenCleaningLeavesNothing) {
    struct Row {
        const char16_t* html;
        const char16_t* paths;
    };
    // The rows mix tags whose attributes hold "<" or ">", references with and without ';',
    // references for blanks (&#32;, &#x3000;, &nbsp;) and for other characters (&#65;, &amp;,
    // &#0;), references split by tags, unclosed elements and several paths.
    const Row rows[] = {
        {u"<b><b> &nbsp; </b>&#32;&#x3000;\r\n\t</b><b>x</b>", u"b"},
        {u"<b><i>&#0;</i></b><b>&#65;</b><b>&amp;</b><b>&#32</b><b>&nbsp</b>", u"b"},
        {u"<b title=\"<i>\"> </b><b title='a>b'></b><b>a < b</b><b><</b><b>></b>", u"b"},
        {u"<b>&<i>#32;</i></b><b>&am<i></i>p;</b><b>&#12288;&#xA0;</b><b>\u3000\u00A0</b>", u"b"},
        {u"<p><b></b></p><p> <i>x</i></p><b> </b><p></p>", u"p|b|i"},
        {u"<b><b><b>unclosed", u"b"},
        {u"<div><div></div>", u"div"},
        {u"<b>\r\n<br/>\r\n</b><b><br/>t</b><img src=x/>", u"b|img"},
    };
    for (const Row& row : rows) {
        const CWString html(row.html);
        ContentTagElements elements(html, row.paths, 0, false);
        for (std::int32_t index = 0; index < 12; ++index) {
            const CWString text = elements.At(index);
            // For each index up to 11, Has must agree with At giving text.
            EXPECT_EQ(elements.Has(index), !text.IsEmpty()) << CWString(row.html).ToUtf8() << " / " << index;
            // Only one direction is checked: the counts may answer no when cleaning gives nothing,
            // but any yes must match an empty cleaning.
            if (elements.CleansToNothing(index)) {
                EXPECT_TRUE(Cleaned(text).IsEmpty()) << CWString(row.html).ToUtf8() << " / " << index;
            }
        }
    }
    // And it does answer for the plain cases: tags, blanks, blank references.
    const CWString plainPage(u"<b><i> </i>&nbsp;&#32;\r\n</b><b><br/></b>");
    // This plain page shows that the check above is not passed by a list that never answers yes.
    ContentTagElements plain(plainPage, u"b", 0, false);
    EXPECT_TRUE(plain.CleansToNothing(0));
    EXPECT_TRUE(plain.CleansToNothing(1));
    EXPECT_FALSE(plain.CleansToNothing(2)) << "no such element";
}

TEST(ContentPrepare, ReadsOnlyTheCurrentModesFields) {
    ContentRuleSettings settings;
    // " -2abc" gives -2 as the match index, so the leading blank and the trailing letters do not
    // stop the number.
    ContentFieldTexts texts = Pattern(u"x", u" -2abc", u"无");
    texts.Count = CWString(u"提取10个字");
    texts.Position = CWString(u"7");
    PrepareContentRule(settings, ContentByRegex, texts);
    EXPECT_EQ(settings.MatchIndex, -2);
    EXPECT_EQ(settings.GroupIndex, kContentWholeMatch);
    // Pattern leaves ignore case on and multi-line off here. After multi-line is turned on at 807,
    // the expected value becomes 10.
    EXPECT_EQ(settings.PatternOptions, 8);
    EXPECT_EQ(settings.ContentCount, 0) << "fields of other modes keep their values";

    PrepareContentRule(settings, ContentByPosition, texts);
    // "提取10个字" gives a count of 10, and "全部" below gives -1.
    EXPECT_EQ(settings.ContentCount, 10);
    EXPECT_EQ(settings.ContentPosition, 7);
    texts.Count = CWString(u"全部");
    PrepareContentRule(settings, ContentByPosition, texts);
    EXPECT_EQ(settings.ContentCount, -1);

    // An emptied group index still gives the whole match, the same as "无".
    texts.GroupIndex = CWString();
    texts.PatternMultiLine = true;
    PrepareContentRule(settings, ContentByRegex, texts);
    EXPECT_EQ(settings.GroupIndex, kContentWholeMatch);
    EXPECT_EQ(settings.PatternOptions, 10);

    ContentRuleSettings untouched;
    // With mode 5, the fresh settings keep their default match index and an empty pattern.
    PrepareContentRule(untouched, 5, texts);
    EXPECT_EQ(untouched.MatchIndex, 0);
    EXPECT_TRUE(untouched.ContentPattern.IsEmpty());
}

TEST(ContentCap, CutsToTheRoomTheFolderLeaves) {
    // The room for a stem is 250 units less the folder. Here the folder is 39 units plus "/", 40
    // in all, so 250 − 40 = 210 units are kept.
    CWString folder = CWString::Repeat(u'f', 39);
    folder += u"/";
    CWString stem = CWString::Repeat(u'x', 400);
    CapContentLength(stem, folder);
    EXPECT_EQ(stem.GetLength(), 210);

    // A 260-unit folder leaves no room at all, so the stem is emptied.
    CWString deep = CWString::Repeat(u'f', 260);
    CWString gone(u"abc");
    CapContentLength(gone, deep);
    EXPECT_TRUE(gone.IsEmpty());

    // 249 units of folder leave one: a pair is not split.
    CWString pairFolder = CWString::Repeat(u'f', 249);
    CWString emoji(u"\U0001F600z");
    CapContentLength(emoji, pairFolder);
    EXPECT_TRUE(emoji.IsEmpty());
}

// ---- Reading files --------------------------------------------------------------------------

TEST_F(ContentRuleTest, UnreadableFileGivesNoStem) {
    const fs::path file = m_folder / "locked.html";
    std::ofstream(file, std::ios::binary) << "<title>t</title>";
    // The file gets no permissions while the folder gets all, so the row is found but its file
    // cannot be read.
    fs::permissions(file, fs::perms::none);
    fs::permissions(m_folder, fs::perms::all);
    Unprivileged user;
    ContentRuleSettings settings;
    PrepareContentRule(settings, ContentByMarks, Marks(u"<title>", u"</title>"));
    rg_WenJianGaiMingChuanCanLei record;
    SetRecordName(record, CWString(u"locked.html"));
    record.FolderPath = CWString::FromUtf8(m_folder.string() + "/");
    CContentMatcher matcher;
    ApplyContentRule(settings, Opts(ContentByMarks), matcher, record);
    // A read that fails leaves the stem empty.
    EXPECT_TRUE(record.NameStem.IsEmpty());
}

// ---- The panel ---------------------------------------------------------------------------------

// A 1.5 GiB file (its first lines, then a hole that holds no disk block) in
// a child with a 2.5 GB address space: settings that take from the text's
// start read only as far as they need and name the row; those that need the
// whole text fail that row with the reason, and the child lives on.
TEST_F(ContentRuleTest, ALargeFileIsReadAsFarAsTheSettingsNeed) {
    // std::uintmax_t{3} << 29 is 1610612736 bytes, all but the leading lines a hole.
    MakeSparseFile(m_folder / "huge.html", std::uintmax_t{3} << 29,
                   "<title>标题</title>\r\n第二行\r\n\r\n第四行 & more\r\n");
    struct Row {
        const char* row;
        std::int32_t mode;
        ContentFieldTexts texts;
        ContentRowOptions options;
        const char* expected; // the stem, or the failure's reason after "!"
    };
    ContentFieldTexts line2;
    line2.LineNumber = CWString(u"2");
    ContentFieldTexts line3 = line2;
    line3.LineNumber = CWString(u"3");
    ContentFieldTexts lastLine = line2;
    lastLine.LineNumber = CWString(u"-1");
    ContentFieldTexts position;
    // Position 19 counts units from the start of the raw text: "<title>" is 7 units, "标题" 2,
    // "</title>" 8 and "\r\n" 2, so unit 19 begins "第二行". 3 units take exactly that line.
    position.Position = CWString(u"19");
    position.Count = CWString(u"提取3个字");
    const auto raw = [](std::int32_t mode) {
        ContentRowOptions options = Opts(mode);
        options.Preprocessing = ContentKeepText;
        options.SkipEmptyLines = false;
        return options;
    };
    const Row rows[] = {
        {"marks", ContentByMarks, Marks(u"<title>", u"</title>"), Opts(ContentByMarks), "标题"},
        {"line", ContentByLine, line2, raw(ContentByLine), "第二行"},
        {"line_skipping_empty", ContentByLine, line3, Opts(ContentByLine), "第四行 & more"},
        {"position_from_start", ContentByPosition, position, raw(ContentByPosition), "第二行"},
        {"regex_needs_it_all", ContentByRegex, Pattern(u"标.", u"0", u"无"), Opts(ContentByRegex), "!文件太大"},
        {"last_line_needs_it_all", ContentByLine, lastLine, raw(ContentByLine), "!文件太大"},
    };
    // The child's address space is 2500 << 20 bytes. Each row's outcome is added to one report
    // string, which the child returns for comparison after it ends.
    const LimitedRun run = RunWithAddressSpaceLimit(std::size_t{2500} << 20, [&] {
        std::string report;
        CContentMatcher matcher;
        for (const Row& row : rows) {
            ContentRuleSettings settings;
            PrepareContentRule(settings, row.mode, row.texts);
            rg_WenJianGaiMingChuanCanLei record;
            SetRecordName(record, CWString(u"huge.html"));
            record.FolderPath = CWString::FromUtf8(m_folder.string() + "/");
            CWString problem;
            const std::int32_t result = ApplyContentRule(settings, row.options, matcher, record, {}, &problem);
            report += row.row;
            // A row that cannot be named reports "!" and the reason; any other row reports its
            // stem. This matches the way the expected strings are written.
            report += result == kRowCannotBeNamed ? " !" + problem.ToUtf8() : " " + record.NameStem.ToUtf8();
            report += "\n";
        }
        return report;
    });
    // Exited is false when a signal ended the child; the signal is printed in that case.
    EXPECT_TRUE(run.Exited) << "the child ended by signal " << run.Signal;
    EXPECT_EQ(run.ExitCode, 0);
    std::string expected;
    for (const Row& row : rows) {
        expected += std::string(row.row) + " " + row.expected + "\n";
    }
    EXPECT_EQ(run.Report, expected);
}

// One-line pages of 300, 500 and 700 MiB (an element around a hole that
// holds no disk block) in a child with a 2.5 GB address space: the exact-tag
// mode asks for its working set before the parse and before cutting and
// cleaning an element, so each row fails with the reason and the child
// lives on.
TEST_F(ContentRuleTest, ATooLargePageFailsItsRowInTheExactTagMode) {
    const std::uintmax_t sizes[] = {std::uintmax_t{300} << 20, std::uintmax_t{500} << 20, std::uintmax_t{700} << 20};
    for (const std::uintmax_t size : sizes) {
        const fs::path file = m_folder / (std::to_string(size >> 20) + ".html");
        // The sparse part takes all but the last four bytes, and "</p>" is appended to fill them,
        // so each file has exactly its stated size.
        MakeSparseFile(file, size - 4, "<p>标题");
        std::ofstream(file, std::ios::binary | std::ios::app) << "</p>";
    }
    const LimitedRun run = RunWithAddressSpaceLimit(std::size_t{2500} << 20, [&] {
        std::string report;
        CContentMatcher matcher;
        ContentRuleSettings settings;
        // The settings are prepared once and reused for the three pages.
        PrepareContentRule(settings, ContentByTag, Tags(u"p"));
        for (const std::uintmax_t size : sizes) {
            rg_WenJianGaiMingChuanCanLei record;
            SetRecordName(record, CWString::FromUtf8(std::to_string(size >> 20) + ".html"));
            record.FolderPath = CWString::FromUtf8(m_folder.string() + "/");
            CWString problem;
            const std::int32_t result = ApplyContentRule(settings, TagOptions(), matcher, record, {}, &problem);
            report += std::to_string(size >> 20);
            report += result == kRowCannotBeNamed ? " !" + problem.ToUtf8() : " " + record.NameStem.ToUtf8();
            report += "\n";
        }
        return report;
    });
    EXPECT_TRUE(run.Exited) << "the child ended by signal " << run.Signal;
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Report, "300 !文件太大\n500 !文件太大\n700 !文件太大\n");
}

// One-line pages of 300, 500 and 700 MiB in a child with a 2.5 GB address
// space: their text can be read, but the last-line rule's work on a line
// that long (its copy, cleaning it of tags) cannot be held. It asks for
// that first and fails the row with the reason; the child lives on.
TEST_F(ContentRuleTest, ALineTooLongToCleanFailsItsRowWithTheReason) {
    ContentFieldTexts lastLine;
    lastLine.LineNumber = CWString(u"-1");
    const fs::path page = m_folder / "page.html";
    for (const std::uintmax_t mebibytes : {300, 500, 700}) {
        // One page file is made for each size and removed at 975 before the next, so at most one
        // large page exists at a time.
        MakeOneLinePage(page, mebibytes << 20);
        const LimitedRun run = RunWithAddressSpaceLimit(std::size_t{2500} << 20, [&] {
            ContentRuleSettings settings;
            PrepareContentRule(settings, ContentByLine, lastLine);
            rg_WenJianGaiMingChuanCanLei record;
            SetRecordName(record, CWString(u"page.html"));
            record.FolderPath = CWString::FromUtf8(m_folder.string() + "/");
            CWString problem;
            CContentMatcher matcher;
            const std::int32_t result = ApplyContentRule(settings, Opts(ContentByLine), matcher, record, {}, &problem);
            // A row that cannot be named reports "!" and the reason; otherwise the report is the
            // stem.
            return result == kRowCannotBeNamed ? "!" + problem.ToUtf8() : record.NameStem.ToUtf8();
        });
        fs::remove(page);
        EXPECT_TRUE(run.Exited) << mebibytes << " MiB: the child ended by signal " << run.Signal;
        EXPECT_EQ(run.ExitCode, 0) << mebibytes << " MiB";
        EXPECT_EQ(run.Report, "!文件太大") << mebibytes << " MiB";
    }
}

TEST_F(ContentRuleTest, FactoryTitleAndDesignedSize) {
    // Index 8 must give the content panel; its designed size is then checked at scale 1.25.
    // TearDown sets the scale back to 1.0.
    auto panel = MakeRulePanel(8);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsKindOf<rg_WenJianGaiMingDiQuNeiRongLei>());
    EXPECT_EQ(panel->Title, CWString(u"文件改名·提取内容"));
    DisplayScale = 1.25;
    EXPECT_EQ(panel->DesignedWidth(), 926);
    EXPECT_EQ(panel->DesignedHeight(), 541);
}

TEST_F(ContentRuleTest, EveryTabKeepsItsSettingsInItsOwnSection) {
    // The page saves only panels whose window exists; the tabs have heads then.
    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 1300, 700));
    rg_WenJianGaiMingDiQuNeiRongLei saved;
    ASSERT_TRUE(saved.Create(&form, 0, 0, saved.DesignedWidth(), saved.DesignedHeight(), 65535));
    // The mode tab is set to by-marks, while the other fields belong to the other tabs. Saving
    // must still write each tab's fields into that tab's section.
    saved.ModeTabs.CurrentIndex = ContentByMarks;
    saved.HeadMarkField.SelectByText(CWString(u"<h1>"));
    saved.MarksCaseOption.Checked = 0;
    saved.PatternCaseOption.Checked = 1;
    saved.TagPathField.SelectByText(CWString(u"div,id=a"));
    saved.PatternField.SelectByText(CWString(u"(\\d+)"));
    saved.GroupIndexBox.SelectByText(CWString(u"0"));
    saved.LineNumberField.SelectByText(CWString(u"-2"));
    saved.FromBox.SelectIndex(ContentFromEnd);
    saved.CountBox.SelectByText(CWString(u"5个字"));
    saved.PreprocessBox.SelectIndex(ContentKeepText);
    // The first argument 1 saves; the loaded panel at 1025 reads with 0.
    saved.ReadWriteSettings(1, 0);

    // Saving leaves the store in the position tab's section, so each check below first selects the
    // section it reads.
    EXPECT_EQ(store.CurrentSection, CWString(u"文件改名·提取内容·指定位置"));
    store.CurrentSection = CWString(u"文件改名·提取内容");
    // The current mode is stored as its tab index; by-marks is index 0 here.
    EXPECT_EQ(store.GetInt(CWString(u"巧纶选择夹提取方式"), -9), 0);
    store.CurrentSection = CWString(u"文件改名·提取内容·头尾标记");
    EXPECT_EQ(store.GetText(CWString(u"组合框头标记文本.内容")), CWString(u"<h1>"));
    // Flags are stored as the words "真" and "假". The marks tab and the regex tab use the same key,
    // each in its own section, and the two values differ.
    EXPECT_EQ(store.GetText(CWString(u"巧纶选中框忽略大小写")), CWString(u"假"));
    store.CurrentSection = CWString(u"文件改名·提取内容·正则匹配");
    EXPECT_EQ(store.GetText(CWString(u"巧纶选中框忽略大小写")), CWString(u"真"));
    EXPECT_EQ(store.GetText(CWString(u"组合框提取子索引.内容")), CWString(u"0"));
    store.CurrentSection = CWString(u"文件改名·提取内容·指定位置");
    EXPECT_EQ(store.GetInt(CWString(u"组合框从"), -9), 1);
    EXPECT_EQ(store.GetText(CWString(u"组合框提取字数.内容")), CWString(u"5个字"));

    rg_WenJianGaiMingDiQuNeiRongLei loaded;
    loaded.ReadWriteSettings(0, 0);
    EXPECT_EQ(loaded.HeadMarkField.GetDisplayedText(), CWString(u"<h1>"));
    // The tail mark was never set in this test, so "</title>" here is the panel's own value, saved
    // and loaded back.
    EXPECT_EQ(loaded.TailMarkField.GetDisplayedText(), CWString(u"</title>"));
    EXPECT_EQ(loaded.MarksCaseOption.Checked, 0);
    EXPECT_EQ(loaded.PatternCaseOption.Checked, 1);
    EXPECT_EQ(loaded.TagPathField.GetDisplayedText(), CWString(u"div,id=a"));
    EXPECT_EQ(loaded.PatternField.GetDisplayedText(), CWString(u"(\\d+)"));
    EXPECT_EQ(loaded.LineNumberField.GetDisplayedText(), CWString(u"-2"));
    EXPECT_EQ(loaded.FromBox.GetSelectedIndex(), ContentFromEnd);
    EXPECT_EQ(loaded.PreprocessBox.GetSelectedIndex(), ContentKeepText);
    EXPECT_EQ(loaded.CountBox.GetDisplayedText(), CWString(u"5个字"));
}

TEST_F(ContentRuleTest, ResultChangingEventsAskForLivePreviews) {
    CountingPage page;
    rg_WenJianGaiMingDiQuNeiRongLei panel;
    // The events are bound on a panel with no window; firing them by hand is enough to reach the
    // handlers.
    panel.BindEvents();
    panel.Page = &page;
    for (rg_QiaolunXuanZhongKuang1* option :
         {&panel.SkipEmptyLinesOption, &panel.PatternCaseOption, &panel.MultiLineOption, &panel.MatchAllOption,
          &panel.ContainsMatchOption, &panel.MarksCaseOption, &panel.EndMarkFirstOption}) {
        option->Clicked.Fire(option);
    }
    // Seven options clicked give seven requests; the nine text fields bring the count to 16, and
    // the three list picks bring it to 19.
    EXPECT_EQ(page.requests, 7);
    for (rg_QiaolunZuGeKuang1* field :
         {&panel.PositionField, &panel.CountBox, &panel.HeadMarkField, &panel.TailMarkField, &panel.TagPathField,
          &panel.PatternField, &panel.MatchIndexBox, &panel.GroupIndexBox, &panel.LineNumberField}) {
        field->TextChanged.Fire(field);
    }
    EXPECT_EQ(page.requests, 16);
    panel.FromBox.SelectionChanged.Fire(&panel.FromBox, 1, CWString(u"反向"));
    panel.DirectionBox.SelectionChanged.Fire(&panel.DirectionBox, 2, CWString(u"右边"));
    panel.PreprocessBox.SelectionChanged.Fire(&panel.PreprocessBox, 0, CWString(u"无"));
    EXPECT_EQ(page.requests, 19);
    panel.CountBox.SelectionChanged.Fire(&panel.CountBox, 1, CWString(u"1个字"));
    EXPECT_EQ(page.requests, 19) << "a pick in an editable box previews through its text change only";
    rg_QiaolunZuGeKuang1 stranger;
    // A text change whose sender is a control outside the panel adds no request, so the handlers
    // check the sender.
    panel.PatternField.TextChanged.Fire(&stranger);
    EXPECT_EQ(page.requests, 19);
}

TEST_F(ContentRuleTest, PickedListItemsGoIntoThePatternField) {
    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 1300, 700));
    rg_WenJianGaiMingDiQuNeiRongLei panel;
    ASSERT_TRUE(panel.Create(&form, 0, 0, panel.DesignedWidth(), panel.DesignedHeight(), 65535));
    CountingPage page;
    panel.Page = &page;
    int syntaxRow = -1;
    // The loop keeps the last row whose text starts with "\d" followed by two ideographic spaces;
    // only the part before those spaces goes into the field.
    for (int i = 0; i < panel.SyntaxList.GetItemCount(); ++i) {
        if (panel.SyntaxList.GetItemText(i).StartsWith(u"\\d　　")) {
            syntaxRow = i;
        }
    }
    ASSERT_GE(syntaxRow, 0);
    // The field is emptied first, so the text it shows afterwards comes from the pick alone.
    panel.PatternField.SelectByText(CWString());
    panel.SyntaxList.SelectIndex(syntaxRow);
    EXPECT_EQ(panel.PatternField.GetDisplayedText(), CWString(u"\\d"));
    EXPECT_EQ(page.requests, 1) << "the field's own change asks for the preview";
    panel.PresetList.SelectIndex(0); // a heading has no separator
    EXPECT_EQ(panel.PatternField.GetDisplayedText(), CWString(u"\\d"));
}

// Each window test runs at display scales 1.0 and 1.5.
class ContentPanelWindow : public ContentRuleTest, public testing::WithParamInterface<double> {};

TEST_P(ContentPanelWindow, FirstLoadShowsTheCurrentTabInTheSharedRows) {
    DisplayScale = GetParam();
    store.CurrentSection = CWString(u"文件改名·提取内容");
    // The mode is stored before the panel is created, so the first ReadWriteSettings loads the
    // by-line tab.
    store.SetInt(CWString(u"巧纶选择夹提取方式"), ContentByLine);
    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 1300, 700));
    rg_WenJianGaiMingDiQuNeiRongLei panel;
    ASSERT_TRUE(panel.Create(&form, 0, 0, panel.DesignedWidth(), panel.DesignedHeight(), 65535));
    form.Show();
    panel.Show();
    EXPECT_TRUE(panel.HeadMarkField.IsVisible()) << "every control shows until the first load";
    // Before the load, the line field sits at its designed place. After the load, the current
    // tab's row moves up to the shared row at 42.
    EXPECT_EQ(panel.LineNumberField.GetTop(), DesignedPixels(304));
    panel.ReadWriteSettings(0, 0);

    EXPECT_EQ(panel.CurrentMode(), ContentByLine);
    const int rowTop = panel.FromBox.GetTop();
    EXPECT_EQ(rowTop, DesignedPixels(42));
    for (std::int32_t mode = 0; mode < kContentModeCount; ++mode) {
        for (CWinControl* control : panel.ModeControls(mode)) {
            // For each mode, every control of that mode is checked: only the by-line controls
            // show.
            EXPECT_EQ(control->IsVisible(), mode == ContentByLine) << "mode " << mode << " id " << control->GetId();
        }
    }
    EXPECT_EQ(panel.LineNumberField.GetTop(), rowTop);
    EXPECT_EQ(panel.SkipEmptyLinesOption.GetTop(), rowTop);
    EXPECT_EQ(panel.LineNumberField.GetLeft(), DesignedPixels(11)) << "only the rows move";
    EXPECT_EQ(panel.HeadMarkField.GetTop(), rowTop);
    EXPECT_EQ(panel.TagPathField.GetTop(), rowTop);
    // The pattern field sits 5 scaled pixels above the shared row, truncated to whole pixels: 5 at
    // scale 1.0, and 7 at 1.5 since 7.5 is cut to 7.
    EXPECT_EQ(panel.PatternField.GetTop(), rowTop - static_cast<int>(5 * GetParam()));
    // The match index box goes one row lower, by exactly the height of FromBox.
    EXPECT_EQ(panel.MatchIndexBox.GetTop(), rowTop + panel.FromBox.GetHeight());
    EXPECT_FALSE(panel.SyntaxList.IsVisible());
    EXPECT_FALSE(panel.PresetList.IsVisible());
}

TEST_P(ContentPanelWindow, HoveringSyntaxPopsItsListUpUntilTheMouseLeavesIt) {
    DisplayScale = GetParam();
    CWinForm form;
    ASSERT_TRUE(form.Create(nullptr, 0, 0, 1300, 700));
    rg_WenJianGaiMingDiQuNeiRongLei panel;
    ASSERT_TRUE(panel.Create(&form, 0, 0, panel.DesignedWidth(), panel.DesignedHeight(), 65535));
    form.Show();
    panel.Show();
    panel.PopUpList(&panel.MarksCaseOption, 2, 2);
    EXPECT_FALSE(panel.SyntaxList.IsVisible()) << "only the two buttons pop a list up";

    panel.PopUpList(&panel.SyntaxButton, 3, 3);
    ASSERT_TRUE(panel.SyntaxList.IsVisible());
    EXPECT_FALSE(panel.PresetList.IsVisible());
    EXPECT_EQ(panel.SyntaxList.GetLeft(), panel.SyntaxButton.GetLeft());
    EXPECT_EQ(panel.SyntaxList.GetTop(), panel.SyntaxButton.GetTop());
    // The list runs from the button's left edge to 8 scaled pixels short of the client width; at
    // scale 1.5 that margin is 12 pixels.
    EXPECT_EQ(panel.SyntaxList.GetWidth(),
              panel.GetClientWidth() - static_cast<int>(8 * GetParam()) - panel.SyntaxButton.GetLeft());

    // Entering the list and then moving to another control hides it, except while ListOpen is set,
    // as when its drop-down is open.
    panel.Tracker.TrackMouseMove(&panel.SyntaxList, 2, 2);
    panel.SyntaxList.ListOpen = 1;
    panel.Tracker.TrackMouseMove(&panel.PatternField, 2, 2);
    EXPECT_TRUE(panel.SyntaxList.IsVisible()) << "an open drop-down keeps the list";
    panel.SyntaxList.ListOpen = 0;
    panel.Tracker.TrackMouseMove(&panel.SyntaxList, 2, 2);
    // With ListOpen cleared, the same two moves now hide the list.
    panel.Tracker.TrackMouseMove(&panel.PatternField, 2, 2);
    EXPECT_FALSE(panel.SyntaxList.IsVisible());
}

INSTANTIATE_TEST_SUITE_P(Scales, ContentPanelWindow, testing::Values(1.0, 1.5));

} // namespace
