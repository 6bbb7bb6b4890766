// The tag reader: attribute pairs, the wanted attribute, the records.
#include "web/HtmlTag.h"
#include "web/HtmlTagRecords.h"

#include "base/CMemBlock.h"
#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

namespace {

using rg_test_print::PrintTo;

// The pairs as "key=value;key=value".
CWString PairsText(const CObjectArray& pairs) {
    // A "?" marks an element that is not a pair, so a wrong type shows in the compared text; an
    // empty array gives "".
    CWString text;
    for (const CBaseObject* object : pairs) {
        const auto* pair = dynamic_cast<const rg_QiaolunJianZhiLei*>(object);
        if (!text.IsEmpty()) {
            text += u";";
        }
        text += pair ? pair->Key + u"=" + pair->Value : CWString(u"?");
    }
    return text;
}

struct TagCase {
    const char* name;
    const char16_t* tag;
    const char16_t* pairs;
};

// The expected pairs show that each blank-separated word of a value becomes its own pair, that "<a
// x y=1>" keeps only the word before "=", and that a tab does not separate attributes.
const TagCase kTagCases[] = {
    {"QuotedUnquotedAndSelfClosing", u"<a href=\"x\" title='y z' data=1/>", u"href=x;title=y;title=z;data=1"},
    {"BlanksAroundNameAndAfterEquals", u"<a  href = \"x\">", u"href=x"},
    {"NoEqualsNoPair", u"<input disabled>", u""},
    {"LastWordBeforeEqualsIsTheName", u"<a x y=1>", u"y=1"},
    {"NoBlankAfterClosingQuote", u"<a href=\"x\"title=\"y\">", u"href=x"},
    {"TabDoesNotSeparate", u"<a\thref=x>", u""},
    {"UnquotedValueLosesSlash", u"<img src=a.png/>", u"src=a.png"},
    {"ValueOfBlanksOnly", u"<a title=\"   \">", u"title="},
    {"EmptyQuotedValue", u"<div style=\"\">", u"style="},
    {"QuoteNeverClosed", u"<a title=\"abc", u"title=abc"},
    {"UnquotedToTheEnd", u"<a id=abc", u"id=abc"},
    {"LettersLowerCasedWordsSplit", u"<DIV CLASS='Nav  Main'>", u"class=nav;class=main"},
    {"LineBreaksSeparate", u"<a\r\nhref=x\nid=y>", u"href=x;id=y"},
    {"GreaterThanInsideQuotes", u"<a title=\"a>b\" id=1>", u"title=a>b;id=1"},
    {"UnquotedEndsAtLessThan", u"<a x=1<b>", u"x=1"},
    {"OtherQuoteInsideValue", u"<a title=\"it's\">", u"title=it's"},
    {"EmptyText", u"", u""},
    {"NotATag", u"plain words", u""},
};

class ParseHtmlTagTest : public testing::TestWithParam<TagCase> {};

// A stale pair is added first; since the expected text never holds it, ParseHtmlTag must empty the
// array before filling it, and with no wanted attribute it returns an empty value.
TEST_P(ParseHtmlTagTest, RecordsPairs) {
    const TagCase& c = GetParam();
    CObjectArray pairs;
    pairs.Add(new rg_QiaolunJianZhiLei(u"stale", u"pair"));
    EXPECT_EQ(ParseHtmlTag(CWString(c.tag), pairs), CWString());
    EXPECT_EQ(PairsText(pairs), CWString(c.pairs));
}

// The row names become test name suffixes, so they hold only letters.
INSTANTIATE_TEST_SUITE_P(Cases, ParseHtmlTagTest, testing::ValuesIn(kTagCases),
                         [](const testing::TestParamInfo<TagCase>& row) { return std::string(row.param.name); });

// pairsBefore holds the pairs recorded before the wanted attribute is reached; start and end are
// positions in the tag text, or -1 when it is absent.
struct WantedCase {
    const char* name;
    const char16_t* tag;
    const char16_t* wanted;
    const char16_t* value;
    const char16_t* pairsBefore;
    int start;
    int end;
};

// In "<a id=1 href='u'>" the h of href is at index 8 and the closing quote at 15; in the unquoted
// row End is 13, the index of the u itself.
const WantedCase kWantedCases[] = {
    {"QuotedInCapitals", u"<a id=1 href='u'>", u"HREF", u"u", u"id=1", 8, 15},
    {"UnquotedEndsBeforeGreater", u"<a id=1 href=u>", u"href", u"u", u"id=1", 8, 13},
    {"ValueKeepsCaseAndBlanks", u"<a Title=\" A b \">", u"title", u" A b ", u"", 3, 15},
    {"Absent", u"<a id=1 class=x>", u"href", u"", u"id=1;class=x", -1, -1},
};

class ParseHtmlTagWantedTest : public testing::TestWithParam<WantedCase> {};

TEST_P(ParseHtmlTagWantedTest, StopsAtTheWantedAttribute) {
    const WantedCase& c = GetParam();
    CObjectArray pairs;
    rg_QiaolunWeiZhiLei position;
    // Preset to -1 so the Absent row checks that a missing attribute leaves the position at -1.
    position.Start = -1;
    position.End = -1;
    EXPECT_EQ(ParseHtmlTag(CWString(c.tag), pairs, CWString(c.wanted), &position), CWString(c.value));
    EXPECT_EQ(PairsText(pairs), CWString(c.pairsBefore));
    EXPECT_EQ(position.Start, c.start);
    EXPECT_EQ(position.End, c.end);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseHtmlTagWantedTest, testing::ValuesIn(kWantedCases),
                         [](const testing::TestParamInfo<WantedCase>& row) { return std::string(row.param.name); });

TEST(AddAttributePairs, OnePairPerWordOrOneEmpty) {
    CObjectArray pairs;
    // The name is trimmed and lowercased, and the value is split on blanks including U+3000,
    // giving two pairs.
    AddAttributePairs(u" Class ", u"Nav\u3000 Main ", pairs);
    EXPECT_EQ(PairsText(pairs), CWString(u"class=nav;class=main"));
    pairs.RemoveAll();
    // An empty value still gives one pair, and an empty name is recorded too, as "=a" shows.
    AddAttributePairs(u"Style", u"", pairs);
    AddAttributePairs(u"", u"", pairs);
    AddAttributePairs(u"", u"A", pairs);
    EXPECT_EQ(PairsText(pairs), CWString(u"style=;=a"));
}

TEST(CopyHtmlTagName, LeavesTheTagAlone) {
    const CWString tag(u"<!DOCTYPE html>");
    EXPECT_EQ(CopyHtmlTagName(tag), CWString(u"!DOCTYPE"));
    EXPECT_EQ(tag, CWString(u"<!DOCTYPE html>"));
    // The name ends at a line break as well as at a blank, and its case is kept.
    EXPECT_EQ(CopyHtmlTagName(u"<TD\nclass=x>"), CWString(u"TD"));
}

TEST(HtmlTagRecords, PairTrimsOnlyLowBlanksAndIdeographicSpace) {
    // Tab, CR, LF, space and U+3000 are trimmed, but U+00A0 stays.
    const rg_QiaolunJianZhiLei pair(u"\u3000 key\t", u"\u00A0value\r\n");
    EXPECT_EQ(pair.Key, CWString(u"key"));
    EXPECT_EQ(pair.Value, CWString(u"\u00A0value"));
}

TEST(HtmlTagRecords, StreamsRoundTripInFieldOrder) {
    rg_QiaolunWeiZhiLei position;
    EXPECT_EQ(position.UpdateEdges, 1);
    position.Left = 2;
    position.Right = 3;
    position.NestedCount = 4;
    position.Start = 5;
    position.End = 6;
    rg_QiaolunJianZhiLei pair(u"k", u"v");
    rg_QiaolunWenBenQuChanZiLei chars;
    chars.Chars.Add(u'x');
    chars.Chars.Add(u'y');
    chars.Count = 2;

    CMemBlock bytes;
    {
        ObjectStream out = ObjectStream::Writer(bytes);
        position.SaveToStream(out);
        pair.SaveToStream(out);
        chars.SaveToStream(out);
    }
    // Eleven 32-bit fields, UpdateEdges first and End last.
    ASSERT_GE(bytes.GetSize(), 44);
    // The low byte comes first: byte 0 is UpdateEdges' 1, and byte 40, ten 4-byte fields in, is
    // End's 6.
    EXPECT_EQ(bytes.GetData()[0], 1);
    EXPECT_EQ(bytes.GetData()[40], 6);

    rg_QiaolunWeiZhiLei position2;
    rg_QiaolunJianZhiLei pair2;
    rg_QiaolunWenBenQuChanZiLei chars2;
    // The records are read back in the same order they were written.
    ObjectStream in = ObjectStream::Reader(bytes);
    position2.LoadFromStream(in);
    pair2.LoadFromStream(in);
    chars2.LoadFromStream(in);
    ASSERT_TRUE(in.IsGood());
    EXPECT_TRUE(position2.Equals(&position));
    EXPECT_TRUE(pair2.Equals(&pair));
    EXPECT_TRUE(chars2.Equals(&chars));

    // A short stream leaves the record as it was.
    rg_QiaolunWeiZhiLei untouched;
    // Twenty bytes are fewer than the 44 one position record needs, so loading fails and the
    // record stays equal to a freshly built one.
    ObjectStream shortIn = ObjectStream::Reader(bytes.GetData(), 20);
    untouched.LoadFromStream(shortIn);
    EXPECT_FALSE(shortIn.IsGood());
    const rg_QiaolunWeiZhiLei fresh;
    EXPECT_TRUE(untouched.Equals(&fresh));
}

} // namespace
