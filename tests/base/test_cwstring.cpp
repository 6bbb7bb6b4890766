/*
 * Checks CWString's behaviour through gtest cases. The text pointer is never null, and constant
 * text is shared until the first change. Comparison is ordinal by unsigned UTF-16 code unit,
 * searches and edits accept out-of-range indices, case folding touches ASCII only, and trimming
 * and UTF-8 conversion both ways are covered. Bad input becomes U+FFFD. The last test also drives
 * the free functions EncodeUtf8Into, CountUtf8Bytes and Utf16ToUtf8, placing each case after ASCII
 * prefixes and before tails of several lengths.
 */
#include "base/CWString.h"
#include "base/Utf8Encode.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// A default string, one built from a null pointer, and one emptied after an append all expose a
// readable terminator, so GetText()[0] can be read without a null check.
TEST(CWString, EmptyValueIsNeverNull) {
    CWString s;
    ASSERT_NE(s.GetText(), nullptr);
    EXPECT_EQ(s.GetText()[0], u'\0');
    // The cast selects the char16_t pointer constructor; a null argument gives an empty string,
    // not a null text.
    CWString fromNull(static_cast<const char16_t*>(nullptr));
    EXPECT_TRUE(fromNull.IsEmpty());
    ASSERT_NE(fromNull.GetText(), nullptr);
    s.Append(u"x");
    s.Empty();
    EXPECT_EQ(s.GetText()[0], u'\0');
}

// Const wraps the static array without copying it: GetText returns kText itself and OwnsBuffer is
// false. A copy keeps pointing at kText, the first Append gives the copy its own buffer, and the
// original still reads the unchanged text. A string made by the normal constructor owns its text,
// so copying it gives a different pointer.
TEST(CWString, ConstantTextIsReferredUntilChanged) {
    static const char16_t kText[] = u"常量";
    CWString c = CWString::Const(kText);
    EXPECT_EQ(c.GetText(), kText);
    EXPECT_FALSE(c.OwnsBuffer());
    CWString copy = c;
    EXPECT_EQ(copy.GetText(), kText);
    copy.Append(u'!');
    EXPECT_TRUE(copy.OwnsBuffer());
    EXPECT_EQ(copy, u"常量!");
    EXPECT_EQ(c, u"常量");
    CWString owned(u"abc");
    CWString deep = owned;
    EXPECT_NE(deep.GetText(), owned.GetText());
}

TEST(CWString, OrdinalOrderingByUnsignedCodeUnit) {
    // U+1F600 is stored as D83D DE00, which sorts before U+FF01 (ordinal, not code point order).
    const CWString smile = CWString::FromCodePoint(0x1F600);
    const CWString fullwidth(u"\uFF01");
    const CWString cjk(u"\u4E00");
    // The code point lies above U+FFFF, so it takes two UTF-16 units.
    EXPECT_EQ(smile.GetLength(), 2);
    // Units compare as unsigned values: 0x4E00 < 0xD83D < 0xFF01, so the surrogate pair sorts
    // between the two BMP characters.
    EXPECT_LT(cjk, smile);
    EXPECT_LT(smile, fullwidth);
    // 'A' is 0x41 and 'a' is 0x61; a proper prefix sorts before the longer string.
    EXPECT_LT(CWString(u"A"), CWString(u"a"));
    EXPECT_LT(CWString(u"ab"), CWString(u"abc"));
    std::vector<CWString> v{fullwidth, smile, cjk, CWString(u"z")};
    std::sort(v.begin(), v.end());
    // u'z' (0x7A) has the lowest first unit of the four, so it leads after sorting.
    EXPECT_EQ(v[0], u"z");
    EXPECT_EQ(v[1], cjk);
    EXPECT_EQ(v[2], smile);
    EXPECT_EQ(v[3], fullwidth);
}

// Find returns -1 when nothing matches. From start 1 the first "abc" is skipped and the next one
// is found at 6. A start equal to the length (9) finds no "c", but the empty needle matches there.
// A negative start behaves like 0.
TEST(CWString, SearchPositions) {
    const CWString s(u"abcABCabc");
    struct Case {
        const char16_t* needle;
        int start;
        int expect;
    } cases[] = {{u"abc", 0, 0}, {u"abc", 1, 6}, {u"ABC", 0, 3}, {u"x", 0, -1},
                 {u"c", 9, -1},  {u"", 9, 9},    {u"abc", -5, 0}};
    for (const auto& c : cases) {
        // On failure the message gives the needle's length and the start, to identify the row.
        EXPECT_EQ(s.Find(c.needle, c.start), c.expect) << std::u16string_view(c.needle).size() << " from " << c.start;
    }
    // In "abcABCabc", "BcA" matches "bcA" at 1. "cab" would first match at 2 ("cAB"), so starting
    // from 3 finds "Cab" at 5.
    EXPECT_EQ(s.FindNoCase(u"BcA"), 1);
    EXPECT_EQ(s.FindNoCase(u"cab", 3), 5);
    // ReverseFind gives the last occurrence, 6, not the first at 0.
    EXPECT_EQ(s.ReverseFind(u'a'), 6);
    EXPECT_EQ(s.ReverseFind(u"Z"), -1);
    EXPECT_EQ(s.CompareNoCase(u"ABCabcABC"), 0);
    EXPECT_LT(CWString(u"a").CompareNoCase(u"B"), 0);
}

// Only A-Z and a-z change case; é, É and fullwidth ａ are left alone, so CompareNoCase also keeps é
// and É apart.
TEST(CWString, CaseFoldingIsAsciiOnly) {
    CWString s(u"aZ\u00e9\u00c9\uff41"); // é É ａ stay as they are
    EXPECT_EQ(s.ToUpper(), u"AZ\u00e9\u00c9\uff41");
    EXPECT_EQ(s.ToLower(), u"az\u00e9\u00c9\uff41");
    EXPECT_NE(CWString(u"\u00e9").CompareNoCase(u"\u00c9"), 0);
}

// Insert at 99, past the end, appends, giving ">hello<"; Remove(1, 2) drops "he". Remove(-1, 3)
// spans indices -1 to 1, and only the two that exist are removed, so ">l" goes and "lo<" stays.
// Mid(-1, 2) likewise yields only index 0. Mid(5) past the end is empty, and Left(10) returns the
// whole string.
TEST(CWString, EditingKeepsTextConsistent) {
    CWString s(u"hello");
    s.Insert(0, u">");
    s.Insert(99, u"<");
    EXPECT_EQ(s, u">hello<");
    s.Remove(1, 2);
    EXPECT_EQ(s, u">llo<");
    s.Remove(-1, 3);
    EXPECT_EQ(s, u"lo<");
    EXPECT_EQ(s.Mid(1), u"o<");
    EXPECT_EQ(s.Mid(-1, 2), u"l");
    EXPECT_EQ(s.Mid(5), u"");
    EXPECT_EQ(s.Left(10), u"lo<");
    EXPECT_EQ(s.Right(2), u"o<");
    // The view refers to s's own text, so source and destination of the append are the same
    // buffer.
    s.Append(s.View()); // appending itself
    EXPECT_EQ(s, u"lo<lo<");
    // Replace returns how many matches it replaced.
    EXPECT_EQ(s.Replace(u"lo", u"LOL"), 2);
    EXPECT_EQ(s, u"LOL<LOL<");
    CWString aaa(u"aaa");
    // Matches do not overlap: once the "aa" at 0 becomes "b", only one "a" is left to scan, so the
    // count is 1.
    EXPECT_EQ(aaa.Replace(u"aa", u"b"), 1);
    EXPECT_EQ(aaa, u"ba");
    CWString n(u"#");
    // AppendInt returns the string so calls chain; -2147483648 keeps its sign and 0 appends "0",
    // giving "#-2147483648" then "0".
    n.AppendInt(-2147483648LL).AppendInt(0);
    EXPECT_EQ(n, u"#-21474836480");
}

// Trim strips U+3000, space, tab, CR and LF from both ends, but keeps the no-break space U+00A0.
TEST(CWString, PlatformTrimLeavesNoBreakSpace) {
    CWString s(u"\u3000 \t\u00a0x\u00a0\r\n\u3000");
    s.Trim();
    EXPECT_EQ(s, u"\u00a0x\u00a0");
}

// Valid UTF-8, including a four-byte sequence, round-trips. A stray 0xFF becomes one U+FFFD, and a
// three-byte sequence cut after two bytes becomes one U+FFFD. The overlong C0 80 gives two, one
// per byte. An unpaired high surrogate encodes as EF BF BD, the UTF-8 form of U+FFFD.
TEST(CWString, Utf8RoundTripAndInvalidBytes) {
    const CWString s = CWString::FromUtf8("中文 \xF0\x9F\x98\x80");
    EXPECT_EQ(s, u"中文 \U0001F600");
    EXPECT_EQ(s.ToUtf8(), "中文 \xF0\x9F\x98\x80");
    EXPECT_EQ(CWString::FromUtf8("a\xFF"
                                 "b"),
              u"a\uFFFDb");
    EXPECT_EQ(CWString::FromUtf8("a\xE4\xB8"), u"a\uFFFD");
    EXPECT_EQ(CWString::FromUtf8("\xC0\x80"), u"\uFFFD\uFFFD");
    EXPECT_EQ(CWString(u"\xD800x").ToUtf8(), "\xEF\xBF\xBDx");
}

TEST(CWString, Utf8OfAnyLengthDecodesAlike) {
    // Short texts and long ones (a file's) take different buffers; ASCII runs
    // are taken eight bytes at a time, so the cases sit at every place of a word.
    const struct {
        const char* row;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"ascii", "plain text", u"plain text"},
        {"chinese", "\xE4\xB8\xAD\xE6\x96\x87", u"中文"},
        {"four_byte", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"stray",
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {"cut_short", "\xE4\xB8", u"\uFFFD"},
        {"overlong", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"zero", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    // The three bytes of an encoded surrogate give a single U+FFFD, while the overlong pair gives
    // one per byte.
    for (const auto& c : cases) {
        for (const std::size_t ascii : {std::size_t(0), std::size_t(5), std::size_t(3000), std::size_t(3003)}) {
            for (int tail = 0; tail < 9; ++tail) {
                const std::string bytes =
                    std::string(ascii, 'x') + c.bytes + std::string(static_cast<std::size_t>(tail), 'y');
                const std::u16string text =
                    std::u16string(ascii, u'x') + c.text + std::u16string(static_cast<std::size_t>(tail), u'y');
                // View is compared with a u16string, so the embedded zero of the "zero" row and
                // the units after it are part of the check.
                EXPECT_TRUE(CWString::FromUtf8(bytes).View() == text) << c.row << " after " << ascii << ", " << tail;
            }
        }
    }
}

TEST(CWString, Utf8EncodingOfAnyLengthAndInPieces) {
    // Texts are encoded eight ASCII units at a time and a file's text in
    // pieces, so every case sits at every place of a word; the length counted
    // beforehand is the length written.
    const struct {
        const char* row;
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {"ascii", u"plain text", "plain text"},
        {"two_byte", u"\u00E9\u07FF", "\xC3\xA9\xDF\xBF"},
        {"three_byte", u"中\u0800\uFFFF", "\xE4\xB8\xAD\xE0\xA0\x80\xEF\xBF\xBF"},
        {"pair", u"\U0001F600\U0010FFFF", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {"lone_high", u"\xD800", "\xEF\xBF\xBD"},
        {"lone_low", u"\xDC00", "\xEF\xBF\xBD"},
        {"pair_reversed", u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"high_then_ascii",
         u"\xD83D"
         u"a",
         "\xEF\xBF\xBD"
         "a"},
        {"zero_and_del", std::u16string(u"\0\x7F\x80", 3), std::string("\0\x7F\xC2\x80", 4)},
    };
    for (const auto& c : cases) {
        for (const std::size_t ascii :
             {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(8), std::size_t(13)}) {
            for (int tail = 0; tail < 10; ++tail) {
                const std::u16string text =
                    std::u16string(ascii, u'x') + c.text + std::u16string(static_cast<std::size_t>(tail), u'y');
                const std::string bytes =
                    std::string(ascii, 'x') + c.bytes + std::string(static_cast<std::size_t>(tail), 'y');
                // Three bytes per unit bounds the output: a BMP unit needs at most three bytes,
                // and a pair's four bytes span two units. The '#' filler sits after whatever was
                // written.
                std::string out(text.size() * 3, '#');
                // EncodeUtf8Into returns the bytes it wrote; CountUtf8Bytes has to predict that
                // same count and Utf16ToUtf8 has to give the same bytes. Lone or reversed
                // surrogates each become EF BF BD, and a high surrogate followed by 'a' gives one
                // replacement, then the 'a'.
                const std::size_t written = EncodeUtf8Into(text, out.data());
                EXPECT_EQ(out.substr(0, written), bytes) << c.row << " after " << ascii << ", " << tail;
                EXPECT_EQ(CountUtf8Bytes(text), bytes.size()) << c.row << " after " << ascii << ", " << tail;
                EXPECT_EQ(Utf16ToUtf8(text), bytes) << c.row << " after " << ascii << ", " << tail;
            }
        }
    }
}
