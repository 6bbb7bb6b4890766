/*
 * Checks rg_QiaolunDouRuYiHangLei, which cuts its Text field into lines at one separator or at the
 * earliest of a list of separators. Each test sets Text and then calls SetSeparator, which chooses
 * the separator and resets the read state. It then calls ReadLine while Position is not past
 * LastIndex, the loop that ReadAll wraps. Further tests cover reading past the end, leaving list
 * mode, Clone, Equals, stream save and load, and Reset.
 */
#include "text/LineReader.h"

#include "base/ObjectStream.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using rg_test_print::PrintTo;

// One read result: the line and the separator that ended it, which is empty for a final line with
// nothing after it. The defaulted == and PrintTo let gtest compare and print whole vectors of
// lines.
struct Line {
    CWString text;
    CWString separator;
    friend bool operator==(const Line&, const Line&) = default;
    friend void PrintTo(const Line& line, std::ostream* os) {
        *os << '{' << line.text.ToUtf8() << "|" << line.separator.ToUtf8() << '}';
    }
};

// Reads the way the callers do: test the position before each ReadLine.
std::vector<Line> ReadAll(rg_QiaolunDouRuYiHangLei& reader) {
    std::vector<Line> lines;
    // guard caps the loop at 1000 reads, so a ReadLine that fails to advance ends the test instead
    // of hanging it.
    for (int guard = 0; reader.Position <= reader.LastIndex && guard < 1000; ++guard) {
        // The separator starts as unchanged, so a ReadLine that never writes it shows up in the
        // comparison.
        Line line{CWString(), CWString(u"unchanged")};
        reader.ReadLine(line.text, line.separator);
        lines.push_back(line);
    }
    return lines;
}

// chosen is the separator SetSeparator must settle on, and lines is the full sequence ReadAll must
// return.
struct ReaderCase {
    const char* name;
    const char16_t* text;
    const char16_t* separator;
    const char16_t* chosen;
    std::vector<Line> lines;
};

// With an empty separator, CR LF anywhere in the text wins, then LF, then CR, and LF is used when
// there is none. An explicit CR LF is detected over again when the text lacks it, while LF or any
// other string is used as given. A separator at the very end yields no empty last line, adjacent
// separators yield an empty line, and empty text yields no lines.
const ReaderCase kReaderCases[] = {
    {"DetectsCrLf", u"a\r\nb\r\n", u"", u"\r\n", {{u"a", u"\r\n"}, {u"b", u"\r\n"}}},
    {"DetectsLf", u"a\n\nb", u"", u"\n", {{u"a", u"\n"}, {u"", u"\n"}, {u"b", u""}}},
    {"CrLfAnywhereWins", u"a\rb\r\nc", u"", u"\r\n", {{u"a\rb", u"\r\n"}, {u"c", u""}}},
    {"DetectsCr", u"a\rb", u"", u"\r", {{u"a", u"\r"}, {u"b", u""}}},
    {"ExplicitComma", u"x,y,,z", u",", u",", {{u"x", u","}, {u"y", u","}, {u"", u","}, {u"z", u""}}},
    {"ExplicitCrLfRedetected", u"a\nb", u"\r\n", u"\n", {{u"a", u"\n"}, {u"b", u""}}},
    {"ExplicitLfKept", u"a\r\nb", u"\n", u"\n", {{u"a\r", u"\n"}, {u"b", u""}}},
    {"NoSeparatorOneLine", u"abc", u"", u"\n", {{u"abc", u""}}},
    {"EmptyTextNoLines", u"", u"", u"\n", {}},
    {"MultiUnitSeparator", u"1<>2<>", u"<>", u"<>", {{u"1", u"<>"}, {u"2", u"<>"}}},
};

class LineReaderTest : public testing::TestWithParam<ReaderCase> {};

TEST_P(LineReaderTest, ReadsLines) {
    const ReaderCase& c = GetParam();
    rg_QiaolunDouRuYiHangLei reader;
    reader.Text = CWString(c.text);
    reader.SetSeparator(CWString(c.separator));
    EXPECT_EQ(reader.Separator, CWString(c.chosen));
    EXPECT_EQ(reader.SeparatorLength, reader.Separator.GetLength());
    // LastIndex is the index of the last unit, -1 for empty text, and it is what stops ReadAll.
    EXPECT_EQ(reader.LastIndex, reader.Text.GetLength() - 1);
    EXPECT_EQ(ReadAll(reader), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineReaderTest, testing::ValuesIn(kReaderCases),
                         [](const testing::TestParamInfo<ReaderCase>& row) { return std::string(row.param.name); });

// After the only line has been read, a further ReadLine clears the line but leaves the separator
// argument and Position as they were.
TEST(LineReader, ReadingPastTheEndChangesNothing) {
    rg_QiaolunDouRuYiHangLei reader;
    reader.Text = CWString(u"a");
    reader.SetSeparator(CWString());
    CWString line;
    reader.ReadLine(line);
    const int position = reader.Position;
    CWString separator(u"kept");
    line = CWString(u"stale");
    reader.ReadLine(line, separator);
    EXPECT_EQ(line, CWString());
    EXPECT_EQ(separator, CWString(u"kept"));
    EXPECT_EQ(reader.Position, position);
}

// Even after a line was read, SetSeparator moves Position back to 0 and turns UseSeparatorList
// off, so the next read starts again at a.
TEST(LineReader, SetSeparatorRewindsAndLeavesListMode) {
    rg_QiaolunDouRuYiHangLei reader;
    reader.Text = CWString(u"a,b");
    reader.SetSeparator(CWString(u","));
    CWString line;
    reader.ReadLine(line);
    reader.UseSeparatorList = true;
    reader.SetSeparator(CWString(u","));
    EXPECT_FALSE(reader.UseSeparatorList);
    EXPECT_EQ(reader.Position, 0);
    reader.ReadLine(line);
    EXPECT_EQ(line, CWString(u"a"));
}

struct ListCase {
    const char* name;
    const char16_t* text;
    std::vector<CWString> separators;
    std::vector<Line> lines;
};

// In list mode, the entry found earliest in the text cuts the line. When two entries match at the
// same place, the one listed first wins, so \r listed before \r\n leaves the \n at the start of
// the next line. Empty entries are skipped, and with no usable entry the whole text is one line.
const ListCase kListCases[] = {
    {"CrLfListedFirst", u"a\r\nb", {u"\r\n", u"\r"}, {{u"a", u"\r\n"}, {u"b", u""}}},
    {"CrListedFirst", u"a\r\nb", {u"\r", u"\r\n"}, {{u"a", u"\r"}, {u"\nb", u""}}},
    {"EarliestHitWins", u"a;b,c", {u",", u";"}, {{u"a", u";"}, {u"b", u","}, {u"c", u""}}},
    {"EmptyEntryIgnored", u"a,b", {u"", u","}, {{u"a", u","}, {u"b", u""}}},
    {"OnlyEmptyEntries", u"ab", {u""}, {{u"ab", u""}}},
};

class LineReaderListTest : public testing::TestWithParam<ListCase> {};

TEST_P(LineReaderListTest, CutsAtTheEarliestEntry) {
    const ListCase& c = GetParam();
    rg_QiaolunDouRuYiHangLei reader;
    reader.Text = CWString(c.text);
    // SetSeparator sets LastIndex and Position and clears UseSeparatorList, so the entries and the
    // flag must be set after it.
    reader.SetSeparator(CWString());
    for (const CWString& entry : c.separators) {
        reader.Separators.Add(entry);
    }
    reader.UseSeparatorList = true;
    EXPECT_EQ(ReadAll(reader), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, LineReaderListTest, testing::ValuesIn(kListCases),
                         [](const testing::TestParamInfo<ListCase>& row) { return std::string(row.param.name); });

TEST(LineReader, ObjectOperations) {
    rg_QiaolunDouRuYiHangLei reader;
    reader.Text = CWString(u"x|y");
    reader.SetSeparator(CWString(u"|"));
    reader.Separators.Add(CWString(u";"));
    CWString line;
    reader.ReadLine(line);
    EXPECT_EQ(reader.GetClassInfo().GetFullName(), CWString(u"rg_tarsk_app::rg_QiaolunDouRuYiHangLei"));

    // Clone also copies the read position, so the copy equals the original until it reads further;
    // after that read, Equals no longer holds. A reader saved after its first line loads into a
    // fresh reader that equals it, and Reset clears Text, Position and Separators.
    std::unique_ptr<rg_QiaolunDouRuYiHangLei> copy(reader.Clone());
    EXPECT_TRUE(copy->Equals(&reader));
    copy->ReadLine(line);
    EXPECT_EQ(line, CWString(u"y"));
    EXPECT_FALSE(copy->Equals(&reader));

    CMemBlock bytes;
    {
        ObjectStream out = ObjectStream::Writer(bytes);
        reader.SaveToStream(out);
        ASSERT_TRUE(out.IsGood());
    }
    rg_QiaolunDouRuYiHangLei loaded;
    ObjectStream in = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(in);
    ASSERT_TRUE(in.IsGood());
    EXPECT_TRUE(loaded.Equals(&reader));

    reader.Reset();
    EXPECT_EQ(reader.Text, CWString());
    EXPECT_EQ(reader.Position, 0);
    EXPECT_TRUE(reader.Separators.IsEmpty());
}

} // namespace
