/*
 * Tests conversion between named encodings. ConvertEncoding rewrites a byte block in place, from
 * the encoding named in its first variable to the one in its second. It writes the normalised
 * names back into those variables and drops a given count of leading bytes; for an unknown name it
 * returns false and leaves the block empty. The other tests cover code page names and the
 * CodePageTable text, the system encoding chosen from LANG, byte order marks, whole-block
 * converters and UrlDecode.
 */
#include "core/TextEncodings.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the bytes into a block; the length is narrowed to int.
CMemBlock Bytes(std::string_view bytes) {
    return CMemBlock(bytes.data(), static_cast<int>(bytes.size()));
}

std::string Str(const CMemBlock& block) {
    return std::string(block.View());
}

// Text -> bytes in `name` -> text, through ConvertEncoding both ways.
struct RoundTrip {
    // The target name as ConvertEncoding left it.
    CWString encoded;
    // The text converted back from the target bytes.
    CWString decoded;
    // The bytes in the target encoding.
    CMemBlock bytes;
    // True only when both directions succeeded.
    bool ok = false;
};

// Starts from the text's UTF-16 code units as bytes and converts them to name, then converts a
// copy back to UTF-16LE. The forward bytes stay in bytes for the caller to compare.
RoundTrip Convert(const CWString& text, const CWString& name) {
    RoundTrip r;
    r.bytes = CMemBlock::FromText(text.View());
    CWString from = CWString::Const(u"UTF-16");
    CWString to = name;
    r.ok = ConvertEncoding(r.bytes, from, to, 0, CWString());
    r.encoded = to;
    CMemBlock back = r.bytes;
    CWString from2 = name;
    CWString to2 = CWString::Const(u"UTF-16LE");
    // The call comes before && r.ok, so the way back runs even after the forward conversion
    // failed.
    r.ok = ConvertEncoding(back, from2, to2, 0, CWString()) && r.ok;
    r.decoded = back.ToText();
    return r;
}

TEST(TextEncodings, CodePageNamesComeFromTheTable) {
    // Names come from a table. An unlisted code page such as 437 gives empty text, and 52936 has a
    // name of its own, not that of 936.
    const struct {
        const char* row;
        int codePage;
        const char16_t* name;
    } cases[] = {
        {"gbk", 936, u"GBK"},
        {"utf8", 65001, u"UTF-8"},
        {"latin1_label", 1252, u"ISO-8859-1"},
        {"turkish", 1254, u"ISO-8859-9"},
        {"hz_not_936", 52936, u"HZ-GB-2312"},
        {"unlisted", 437, u""},
        {"big5", 950, u"BIG5"},
        {"korean", 949, u"KS_C_5601-1987"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CodePageName(c.codePage), c.name) << c.row;
    }
    const CWString table(CodePageTable);
    EXPECT_TRUE(table.StartsWith(u"\r\n"));
    EXPECT_TRUE(table.EndsWith(u"Unicode (UTF-8) \r\n"));
    int lines = 0;
    // Counts the line ends after the leading CRLF: the table must hold 31 of them, the last one
    // closing the UTF-8 row.
    for (int at = table.Find(u"\r\n", 2); at >= 0; at = table.Find(u"\r\n", at + 2)) {
        ++lines;
    }
    EXPECT_EQ(lines, 31);
}

TEST(TextEncodings, SystemEncodingNameFollowsTheLanguage) {
    EXPECT_EQ(SystemEncodingName(), u"GBK"); // LANG=C.UTF-8 in tests
    // LANG is saved and set back after the expectations, which do not stop the test, so later
    // tests see the same language.
    const std::string saved = getenv("LANG") ? getenv("LANG") : "";
    setenv("LANG", "zh_TW.UTF-8", 1);
    EXPECT_EQ(SystemEncodingName(), u"BIG5");
    setenv("LANG", saved.c_str(), 1);
}

// Each row checks the exact bytes in the target and the text that comes back; the names are given
// in mixed case.
TEST(TextEncodings, RoundTripsThroughEveryKindOfPath) {
    const struct {
        const char* row;
        const char16_t* name;
        const char16_t* text;
        std::string bytes;
    } cases[] = {
        {"gbk_native", u"GBK", u"中文abc",
         "\xD6\xD0\xCE\xC4"
         "abc"},
        {"gbk_lower_case", u"gbk", u"中文", "\xD6\xD0\xCE\xC4"},
        {"gb2312_other_path", u"GB2312", u"中文", "\xD6\xD0\xCE\xC4"},
        {"big5", u"Big5", u"繁體", "\xC1\x63\xC5\xE9"},
        {"utf8", u"UTF-8", u"中", "\xE4\xB8\xAD"},
        {"utf16be", u"UTF-16BE", u"A中", std::string("\x00\x41\x4E\x2D", 4)},
        {"shift_jis", u"shift_jis", u"日本", "\x93\xFA\x96\x7B"},
        {"supplementary_plane", u"UTF-8", u"\U0001F600", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        const RoundTrip r = Convert(c.text, c.name);
        EXPECT_TRUE(r.ok) << c.row;
        EXPECT_EQ(Str(r.bytes), c.bytes) << c.row;
        EXPECT_EQ(r.decoded, c.text) << c.row;
    }
}

TEST(TextEncodings, NamesAreNormalisedInTheCallersVariables) {
    // Only the source name is checked. UTF8 in any case becomes UTF-8; ANSI becomes the default
    // name or, with none, the system GBK; any other name is kept as written, lower case included.
    const struct {
        const char* row;
        const char16_t* from;
        const char16_t* defaultName;
        const char16_t* normalised;
    } cases[] = {
        {"utf8_spelling", u"UTF8", u"", u"UTF-8"}, {"utf8_lower", u"utf8", u"", u"UTF-8"},
        {"ansi_system", u"ANSI", u"", u"GBK"},     {"ansi_default", u"ansi", u"Big5", u"Big5"},
        {"other_kept", u"gb2312", u"", u"gb2312"},
    };
    for (const auto& c : cases) {
        CMemBlock bytes = Bytes("abc");
        CWString from = c.from;
        CWString to = CWString::Const(u"UTF-16");
        EXPECT_TRUE(ConvertEncoding(bytes, from, to, 0, c.defaultName)) << c.row;
        EXPECT_EQ(from, c.normalised) << c.row;
        EXPECT_EQ(bytes.ToText(), u"abc") << c.row;
    }
}

// Source and target name the same encoding once case is ignored, so no conversion runs and only
// the given count of leading bytes, 3 here, is dropped.
TEST(TextEncodings, SameEncodingOnlyDropsTheSkippedBytes) {
    CMemBlock bytes = Bytes("\xEF\xBB\xBF\xFF\xFEz"); // not even valid UTF-8: left alone
    CWString from = CWString::Const(u"utf-8");
    CWString to = CWString::Const(u"UTF-8");
    EXPECT_TRUE(ConvertEncoding(bytes, from, to, 3, CWString()));
    EXPECT_EQ(Str(bytes), "\xFF\xFEz");

    CMemBlock pair = Bytes(std::string_view("\xFF\xFE\x41\x00", 4));
    CWString le = CWString::Const(u"UTF-16");
    CWString le2 = CWString::Const(u"UTF-16LE");
    // UTF-16 and UTF-16LE count as the same: dropping the 2-byte mark leaves 41 00 as it was.
    EXPECT_TRUE(ConvertEncoding(pair, le, le2, 2, CWString()));
    EXPECT_EQ(Str(pair), std::string("\x41\x00", 2));
}

// Three bytes of UTF-16BE: the pair 00 41 becomes 41 00, and the lone third byte becomes 00 in its
// place, so the length stays 3.
TEST(TextEncodings, OddLengthUtf16KeepsItsLastBytePlace) {
    CMemBlock bytes = Bytes(std::string("\x00\x41\x42", 3));
    CWString from = CWString::Const(u"UTF-16BE");
    CWString to = CWString::Const(u"UTF-16");
    EXPECT_TRUE(ConvertEncoding(bytes, from, to, 0, CWString()));
    EXPECT_EQ(Str(bytes), std::string("\x41\x00\x00", 3));

    CMemBlock toUtf8 = Bytes(std::string("\x00\x41\x42", 3));
    CWString from2 = CWString::Const(u"UTF-16BE");
    CWString to2 = CWString::Const(u"UTF-8");
    // To UTF-8 the lone byte is not carried: only "A" comes out.
    EXPECT_TRUE(ConvertEncoding(toUtf8, from2, to2, 0, CWString()));
    EXPECT_EQ(Str(toUtf8), "A");
}

// Empty input converts to empty text and returns true. An unknown name returns false and also
// empties the block, so only the result tells the two apart.
TEST(TextEncodings, FailureIsToldApartFromEmptyInput) {
    CMemBlock empty;
    CWString from = CWString::Const(u"GBK");
    CWString to = CWString::Const(u"UTF-16");
    EXPECT_TRUE(ConvertEncoding(empty, from, to, 0, CWString()));
    EXPECT_TRUE(empty.IsEmpty());

    CMemBlock bytes = Bytes("abc");
    CWString unknown = CWString::Const(u"no-such-charset");
    CWString to2 = CWString::Const(u"UTF-16");
    EXPECT_FALSE(ConvertEncoding(bytes, unknown, to2, 0, CWString()));
    EXPECT_TRUE(bytes.IsEmpty());
}

TEST(TextEncodings, BadBytesAreReplacedNotDropped) {
    // Each bad byte becomes one U+FFFD: a stray byte in UTF-8, a GBK lead byte with no trail at
    // the end, and a byte GBK does not use after a whole pair.
    const struct {
        const char* row;
        const char16_t* from;
        std::string bytes;
        const char16_t* text;
    } cases[] = {
        {"utf8_stray_byte", u"UTF-8",
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {"gbk_lone_lead_byte_at_end", u"GBK", "ab\xD6", u"ab\uFFFD"},
        {"gbk_invalid_byte", u"GBK", "\xD6\xD0\xFFx", u"中\uFFFDx"},
    };
    for (const auto& c : cases) {
        CMemBlock bytes = Bytes(c.bytes);
        CWString from = c.from;
        CWString to = CWString::Const(u"UTF-16");
        EXPECT_TRUE(ConvertEncoding(bytes, from, to, 0, CWString())) << c.row;
        EXPECT_EQ(bytes.ToText(), c.text) << c.row;
    }
    // A character the target cannot hold becomes "?".
    CMemBlock text = CMemBlock::FromText(u"a\u0E01b");
    CWString from = CWString::Const(u"UTF-16");
    CWString to = CWString::Const(u"GBK");
    EXPECT_TRUE(ConvertEncoding(text, from, to, 0, CWString()));
    EXPECT_EQ(Str(text), "a?b");
}

TEST(TextEncodings, ByteOrderMarks) {
    // Marks are given for UTF-8, UTF-16 (little-endian) and UTF-16BE, matched in any case. There
    // is none for other encodings, none when not wanted, and none for the spelling UTF8, which
    // ByteOrderMark does not normalise.
    const struct {
        const char* row;
        const char16_t* name;
        bool wanted;
        std::string mark;
    } cases[] = {
        {"utf8", u"UTF-8", true, "\xEF\xBB\xBF"},      {"utf16le_lower", u"utf-16le", true, "\xFF\xFE"},
        {"utf16", u"UTF-16", true, "\xFF\xFE"},        {"utf16be", u"UTF-16BE", true, "\xFE\xFF"},
        {"gb2312_none", u"GB2312", true, ""},          {"not_wanted", u"UTF-8", false, ""},
        {"utf8_spelling_has_none", u"UTF8", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str(ByteOrderMark(c.name, c.wanted)), c.mark) << c.row;
    }
}

TEST(TextEncodings, BlockConverters) {
    EXPECT_EQ(Str(AnsiToUtf8(Bytes("\xD6\xD0"))), "\xE4\xB8\xAD");
    EXPECT_EQ(Str(Utf8ToAnsi(Bytes("\xE4\xB8\xAD"))), "\xD6\xD0");
    EXPECT_EQ(AnsiToUtf16(Bytes("\xD6\xD0")).ToText(), u"中");
    EXPECT_EQ(Str(Utf16ToAnsi(CMemBlock::FromText(u"中"))), "\xD6\xD0");
    EXPECT_EQ(Utf8ToUtf16(Bytes("\xE4\xB8\xAD")).ToText(), u"中");
    EXPECT_EQ(Str(Utf16ToUtf8(Bytes(std::string("A\x00Z", 3)))), "A"); // odd last byte ignored
    EXPECT_TRUE(Utf8ToUtf16(CMemBlock()).IsEmpty());

    CMemBlock odd = Bytes("abc");
    // The pair "ab" swaps to "ba" and the lone third byte becomes 0, so the length stays 3.
    SwapBytePairs(odd);
    EXPECT_EQ(Str(odd), std::string("ba\x00", 3));
}

TEST(TextEncodings, UrlDecode) {
    // Mode 1 decodes escapes as UTF-8 and + as a space; a cut or non-hex escape stays as written,
    // and %00 ends the text. Mode 0 decodes with the named encoding or, with none, the system code
    // page, and leaves plain characters as they are.
    const struct {
        const char* row;
        const char16_t* text;
        int mode;
        const char16_t* encoding;
        const char16_t* decoded;
    } cases[] = {
        {"utf8_letter_and_plus", u"%41+b", 1, u"", u"A b"},
        {"utf8_multibyte", u"%E4%B8%AD", 1, u"", u"中"},
        {"percent_at_end", u"a%", 1, u"", u"a%"},
        {"one_digit", u"a%4", 1, u"", u"a%4"},
        {"not_hex", u"%G1%zz", 1, u"", u"%G1%zz"},
        {"lower_case_hex", u"%e4%b8%ad", 1, u"", u"中"},
        {"zero_ends_text", u"a%00b", 1, u"", u"a"},
        {"system_code_page", u"%D6%D0", 0, u"", u"中"},
        {"named_utf8", u"%E4%B8%AD", 0, u"UTF-8", u"中"},
        {"named_big5", u"%C1%63", 0, u"Big5", u"繁"},
        {"named_keeps_plain_text", u"中+%41", 0, u"UTF-8", u"中 A"},
    };
    for (const auto& c : cases) {
        CWString text = c.text;
        UrlDecode(text, c.mode, c.encoding);
        EXPECT_EQ(text, c.decoded) << c.row;
    }
}

} // namespace
