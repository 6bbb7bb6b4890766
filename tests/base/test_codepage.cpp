/*
 * Checks the text conversions of CodePage through their public calls: EncodeText and DecodeText
 * round trips per charset, bad bytes turned into U+FFFD, unencodable characters turned into "?",
 * the loss report, long texts encoded in pieces, GBK sizes counted from UTF-8, charset names and
 * locale-derived code pages, and byte order marks. Parameterised suites run one case per table
 * row, named by its label. The last part builds GBK decoding by iconv step by step and requires
 * both DoubleByteDecoder's tables and DecodeText to give the same units.
 */
#include "base/CodePage.h"
#include "base/DoubleByteDecoder.h"

#include "tests/support/PrintRows.h"
#include "tests/support/PrintTo.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iconv.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace std::literals;

namespace {

using rg_test_print::PrintTo;

// One charset with a text and the bytes it must encode to; `mark` is what EncodeText must put in
// front when `withMark` is set, and empty otherwise.
struct RoundTripCase {
    const char* label;
    std::u16string_view charset;
    std::u16string_view text;
    std::string_view bytes; // without a mark
    bool withMark;
    std::string_view mark;
};

// The `sv` suffix matters on the UTF-16 rows: a plain literal such as "\x4E\x2D\x00\x61" would
// become a string_view cut at its first zero byte, two bytes instead of four.
const RoundTripCase kRoundTrips[] = {
    {"gbk", u"GBK", u"中文a",
     "\xD6\xD0\xCE\xC4"
     "a",
     false, ""},
    {"gb2312_is_gbk", u"gb2312", u"中文", "\xD6\xD0\xCE\xC4", false, ""},
    {"big5", u"BIG5", u"繁體", "\xC1\x63\xC5\xE9", false, ""},
    {"utf16be", u"UTF-16BE", u"中a", "\x4E\x2D\x00\x61"sv, false, ""},
    {"utf16be_mark", u"UTF-16BE", u"中a", "\x4E\x2D\x00\x61"sv, true, "\xFE\xFF"},
    {"utf16le", u"UTF-16LE", u"中a", "\x2D\x4E\x61\x00"sv, false, ""},
    {"utf16_is_le_mark", u"UTF-16", u"中a", "\x2D\x4E\x61\x00"sv, true, "\xFF\xFE"},
    {"utf8", u"UTF-8", u"中文", "\xE4\xB8\xAD\xE6\x96\x87", false, ""},
    {"utf8_mark", u"utf-8", u"中文", "\xE4\xB8\xAD\xE6\x96\x87", true, "\xEF\xBB\xBF"},
    {"utf8_alias", u"UTF8", u"中", "\xE4\xB8\xAD", false, ""},
    {"gb18030_astral", u"GB18030", u"\U00020000", "\x95\x32\x82\x36", false, ""},
    {"shift_jis", u"Shift_JIS", u"日本", "\x93\xFA\x96\x7B", false, ""},
    {"windows1252_euro", u"windows-1252", u"€", "\x80", false, ""},
};

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The mark is detected on the encoded bytes before it is stripped, so an empty `mark` also checks
// that unmarked output such as GBK's is not taken for a mark.
TEST_P(RoundTrip, EncodesAndDecodes) {
    const RoundTripCase& c = GetParam();
    const EncodeResult encoded = EncodeText(c.text, c.charset, c.withMark);
    ASSERT_TRUE(encoded.ok);
    EXPECT_EQ(encoded.bytes, std::string(c.mark) + std::string(c.bytes));

    const ByteOrderMark mark = DetectByteOrderMark(encoded.bytes);
    EXPECT_EQ(ByteOrderMarkBytes(mark), c.mark);
    // Decoding uses the same charset name, so "UTF-16" must decode the little-endian bytes it
    // wrote.
    const DecodeResult decoded = DecodeText(StripByteOrderMark(encoded.bytes, mark), c.charset);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.text, c.text);
}

// The label becomes the test's name, so labels must stay unique and hold only identifier
// characters.
INSTANTIATE_TEST_SUITE_P(Charsets, RoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& p) { return std::string(p.param.label); });

struct InvalidCase {
    const char* label;
    std::u16string_view charset;
    std::string_view bytes;
    std::u16string_view text;
};

// Each bad spot costs one U+FFFD and the bytes after it decode as usual: in "gbk_bad_trail" the
// lead D6 followed by a space gives U+FFFD, then the space and "x" survive. In "utf16le_odd" the
// three bytes "a\0b" give 'a' from the first two and one U+FFFD for the odd last byte.
const InvalidCase kInvalid[] = {
    {"gbk_lone_ff", u"GBK",
     "a\xFF"
     "b\xD6\xD0",
     u"a\uFFFDb中"},
    {"gbk_bad_trail", u"GBK",
     "\xD6\x20"
     "x",
     u"\uFFFD x"},
    {"gbk_cut_at_end", u"GBK", "\xD6\xD0\xCE", u"中\uFFFD"},
    {"big5_bad_trail", u"BIG5", "\xC1 A\xC5\xE9", u"\uFFFD A體"},
    {"big5_only_bad", u"BIG5", "\xFF", u"\uFFFD"},
    {"utf8_lone_continuation", u"UTF-8",
     "a\x80"
     "b",
     u"a\uFFFDb"},
    {"utf8_cut_sequence", u"UTF-8",
     "\xE4\xB8"
     "z",
     u"\uFFFDz"},
    {"utf16le_odd", u"UTF-16LE", "a\0b"sv, u"a\uFFFD"},
    {"utf16be_odd", u"UTF-16BE", "\0a\x4E"sv, u"a\uFFFD"},
    {"utf16_one_byte", u"UTF-16", "x", u"\uFFFD"},
};

class InvalidInput : public ::testing::TestWithParam<InvalidCase> {};

// Bad bytes never make the result fail: `ok` stays true and only the text shows the damage.
TEST_P(InvalidInput, BecomesReplacementCharacterWithRestIntact) {
    const InvalidCase& c = GetParam();
    const DecodeResult decoded = DecodeText(c.bytes, c.charset);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(Charsets, InvalidInput, ::testing::ValuesIn(kInvalid),
                         [](const auto& p) { return std::string(p.param.label); });

TEST(CodePage, UnencodableCharactersBecomeQuestionMarks) {
    // One "?" per character, also for a pair and a lone surrogate.
    const EncodeResult r = EncodeText(u"a\u00E9\U0001F600\xD800z中", u"GBK");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bytes, "a\xA8\xA6??z\xD6\xD0");
    const EncodeResult big5 = EncodeText(u"x\u0E01y", u"BIG5");
    ASSERT_TRUE(big5.ok);
    EXPECT_EQ(big5.bytes, "x?y");
}

// The loss report counts characters the charset lacks, gives the UTF-16 index of the first one (-1
// when none), and lists distinct lost characters.
TEST(CodePage, EncodingSaysWhichCharactersBecameQuestionMarks) {
    struct Row {
        const char* label;
        std::u16string text;
        const char16_t* charset;
        std::int64_t count;
        std::int64_t firstAt;
        std::u32string examples;
    };
    // A run that outgrows the first buffer (escapes around each kanji) with
    // a loss in it: the conversion starts over and counts it once.
    std::u16string grows;
    for (int i = 0; i < 200; ++i) {
        grows += u"a\u65E5";
    }
    grows += u"\U0001F600";
    const Row rows[] = {
        {"gbk", u"a\u00E9\U0001F600\xD800z\u4E2D\u2713\U0001F600", u"GBK", 4, 2, U"\U0001F600\xD800\u2713"},
        {"none_lost", u"\u4E2D\u6587", u"GBK", 0, -1, U""},
        {"first_five_different", u"\u2713\u2714\u2713\u2715\u2716\u2717\u2718\u2719", u"GBK", 8, 0,
         U"\u2713\u2714\u2715\u2716\u2717"},
        {"stateful_restart", grows, u"ISO-2022-JP", 1, 400, U"\U0001F600"},
        {"utf8_keeps_all", u"\U0001F600\u2713", u"UTF-8", 0, -1, U""},
        {"utf16_keeps_all", u"\U0001F600\u2713", u"UTF-16BE", 0, -1, U""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EncodeLosses losses;
        losses.count = 99; // left from an earlier use
        const EncodeResult r = EncodeText(row.text, TextEncoding::FromName(row.charset), false, &losses);
        ASSERT_TRUE(r.ok);
        // Asking for a report must not change the bytes written.
        EXPECT_EQ(r.bytes, EncodeText(row.text, row.charset).bytes) << "the same bytes as without the report";
        // The expected figure, not 99 plus it, shows that the call resets the report instead of
        // adding to it.
        EXPECT_EQ(losses.count, row.count);
        EXPECT_EQ(losses.firstAt, row.firstAt);
        EXPECT_TRUE(losses.examples == row.examples);
    }
}

// A long text goes to iconv in pieces of 256 units, the next starting
// after a character the charset lacks: a pair, such a character or a shift
// state at a seam comes out as each character alone does.
TEST(CodePage, EncodingALongTextInPiecesGivesWhatEachCharacterDoes) {
    // With 255 units before it, a pair's high surrogate is unit 255 and its low one unit 256,
    // astride the first 256-unit seam.
    const std::u16string a255(255, u'a');
    const std::u16string pair = u"\U0001F600";
    const struct {
        const char* name;
        std::u16string text;
        std::int64_t lost;
    } rows[] = {
        {"a pair astride the first seam", a255 + pair + u"b", 1},
        {"a lone high surrogate at the seam", a255 + u'\xD800' + u"b", 1},
        {"a character GBK lacks at the seam, a pair at the next", a255 + u"\u2713" + a255 + pair + u"b", 2},
        {"a pair astride a seam after a loss", u"\uFFFD" + a255 + pair + u"\u4E2D", 2},
        {"a million-like run of U+FFFD", std::u16string(3000, u'\uFFFD') + u"\u4E2D", 3000},
        {"a high surrogate at the very end", std::u16string(300, u'a') + u'\xD83D', 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string alone;
        // The reference output: each character encoded alone, a valid pair as two units, a lone
        // surrogate as one, concatenated.
        for (std::size_t at = 0; at < row.text.size();) {
            const std::size_t units =
                IsHighSurrogate(row.text[at]) && at + 1 < row.text.size() && IsLowSurrogate(row.text[at + 1]) ? 2 : 1;
            alone += EncodeText(row.text.substr(at, units), u"GBK").bytes;
            at += units;
        }
        EncodeLosses losses;
        const EncodeResult gbk = EncodeText(row.text, TextEncoding::FromName(u"GBK"), false, &losses);
        ASSERT_TRUE(gbk.ok);
        EXPECT_TRUE(gbk.bytes == alone);
        // The loss count must match the row too, so a seam neither doubles nor drops a loss.
        EXPECT_EQ(losses.count, row.lost);
    }
    // A shift state carried over every seam.
    std::u16string japanese;
    // Every third step adds two kanji, so the encoder shifts in and out of its kanji state
    // hundreds of times across many seams; decoding back must give the input unchanged.
    for (int i = 0; i < 600; ++i) {
        japanese += i % 3 == 0 ? u"\u65E5\u672C" : u"ab";
    }
    const EncodeResult jis = EncodeText(japanese, u"ISO-2022-JP");
    ASSERT_TRUE(jis.ok);
    EXPECT_EQ(DecodeText(jis.bytes, u"ISO-2022-JP").text, std::u16string_view(japanese));
}

// A text's size in GBK counted from its UTF-8 by each character's size is
// the size of what the encoder writes; other bytes and charsets are not
// counted.
TEST(CodePage, Utf8CountedInGbkIsWhatTheEncoderWrites) {
    // EncodedSizeOfUtf8 must equal the byte count EncodeText writes for the same text in GBK.
    const TextEncoding gbk = TextEncoding::FromName(u"GBK");
    const struct {
        const char* name;
        std::u16string text;
    } rows[] = {
        {"ASCII, NUL, CR and LF", std::u16string(u"a\0b\r\nc\n", 7)},
        {"Chinese", u"中文的日记"},
        {"what GBK lacks", u"\uFFFD\u2713\U0001F600\u00E9\u20AC"},
        {"all kinds", u"x\u4E2D\uFFFD\r\n\U0001F600\u3000\uFF01z"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string utf8 = Utf16ToUtf8(row.text);
        EXPECT_EQ(EncodedSizeOfUtf8(utf8, gbk), static_cast<std::int64_t>(EncodeText(row.text, gbk).bytes.size()));
    }
    const struct {
        const char* name;
        std::string bytes;
    } refused[] = {
        {"a lone continuation byte", "a\x80"},
        {"a cut character", "\xE4\xB8"},
        {"an overlong slash", "\xC0\xAF"},
        {"a surrogate", "\xED\xA0\x80"},
    };
    // Malformed UTF-8 yields -1 rather than a size: a lone continuation byte, a cut sequence, an
    // overlong form or an encoded surrogate.
    for (const auto& row : refused) {
        EXPECT_EQ(EncodedSizeOfUtf8(row.bytes, gbk), -1) << row.name;
    }
    // Only GBK is counted; for these other charsets the answer is -1 even for plain ASCII.
    EXPECT_EQ(EncodedSizeOfUtf8("abc", TextEncoding::FromName(u"UTF-8")), -1);
    EXPECT_EQ(EncodedSizeOfUtf8("abc", TextEncoding::FromName(u"ISO-2022-JP")), -1);
}

// A lone low surrogate passes through UTF-16LE unchanged, but UTF-8 cannot hold it and writes the
// three bytes of U+FFFD.
TEST(CodePage, LoneSurrogatesSurviveUtf16AndBecomeReplacementInUtf8) {
    const std::u16string text = u"a\xDC80";
    const EncodeResult le = EncodeText(text, u"UTF-16LE");
    EXPECT_EQ(DecodeText(le.bytes, u"UTF-16LE").text, std::u16string_view(text));
    EXPECT_EQ(EncodeText(text, u"UTF-8").bytes, "a\xEF\xBF\xBD");
}

// A charset that cannot be resolved fails with empty text, and so do an empty name, a name with an
// iconv "//TRANSLIT" suffix and an unknown code page number. By contrast, empty input in a known
// charset succeeds with empty output.
TEST(CodePage, UnknownCharsetFailsUnlikeEmptyInput) {
    const DecodeResult unknown = DecodeText("abc", u"NO-SUCH-CHARSET");
    EXPECT_FALSE(unknown.ok);
    EXPECT_TRUE(unknown.text.IsEmpty());
    EXPECT_FALSE(EncodeText(u"abc", u"NO-SUCH-CHARSET").ok);
    EXPECT_FALSE(DecodeText("abc", u"").ok);
    EXPECT_FALSE(DecodeText("abc", u"UTF-8//TRANSLIT").ok);
    EXPECT_FALSE(DecodeText("abc", 12345).ok);

    const DecodeResult empty = DecodeText("", u"GBK");
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.text.IsEmpty());
    const EncodeResult emptyBytes = EncodeText(u"", u"BIG5");
    EXPECT_TRUE(emptyBytes.ok);
    EXPECT_TRUE(emptyBytes.bytes.empty());
}

struct AliasCase {
    std::u16string_view name;
    TextEncoding::Kind kind;
    int codePage;
    const char* iconvName;
};

// Both "gb2312" and "gbk" reach code page 936 and iconv's CP936, and "iso-8859-1" is taken as
// windows-1252. "koi8-t" has code page 0 yet an iconv name, so a name outside the table still
// works when iconv knows it.
TEST(CodePage, AliasNamesResolveIgnoringAsciiCase) {
    const AliasCase cases[] = {
        {u"UTF8", TextEncoding::Kind::Utf8, 65001, "UTF-8"},
        {u"utf-8", TextEncoding::Kind::Utf8, 65001, "UTF-8"},
        {u"Unicode", TextEncoding::Kind::Utf16LE, 1200, "UTF-16LE"},
        {u"utf-16", TextEncoding::Kind::Utf16LE, 1200, "UTF-16LE"},
        {u"utf-16be", TextEncoding::Kind::Utf16BE, 1201, "UTF-16BE"},
        {u"gb2312", TextEncoding::Kind::Iconv, 936, "CP936"},
        {u"gbk", TextEncoding::Kind::Iconv, 936, "CP936"},
        {u"big5", TextEncoding::Kind::Iconv, 950, "CP950"},
        {u"ks_c_5601-1987", TextEncoding::Kind::Iconv, 949, "CP949"},
        {u"iso-8859-1", TextEncoding::Kind::Iconv, 1252, "WINDOWS-1252"},
        {u"us-ascii", TextEncoding::Kind::Iconv, 20127, "ASCII"},
        {u"iso-8859-15", TextEncoding::Kind::Iconv, 28605, "ISO-8859-15"},
        {u"koi8-t", TextEncoding::Kind::Iconv, 0, "KOI8-T"}, // not in the table, known to iconv
    };
    for (const AliasCase& c : cases) {
        SCOPED_TRACE(CWString(c.name).ToUtf8());
        const TextEncoding e = TextEncoding::FromName(c.name);
        EXPECT_EQ(e.GetKind(), c.kind);
        EXPECT_EQ(e.GetCodePage(), c.codePage);
        EXPECT_EQ(e.GetIconvName(), c.iconvName);
    }
    // Looking up a code page number and the matching name must give equal encodings.
    EXPECT_EQ(TextEncoding::FromCodePage(936), TextEncoding::FromName(u"GBK"));
    EXPECT_EQ(TextEncoding::FromCodePage(65001), TextEncoding::FromName(u"UTF-8"));
    EXPECT_EQ(TextEncoding::FromCodePage(1201), TextEncoding::FromName(u"UTF-16BE"));
}

struct LocaleCase {
    const char* lang;
    int codePage;
};

// Only Taiwan and Hong Kong give 950, Japanese 932 and Korean 949; every other value here,
// including en_US, C, an empty LANG and a bare "zh", falls back to 936.
TEST(CodePage, SystemCodePageFollowsLanguage) {
    const LocaleCase cases[] = {
        {"zh_CN.UTF-8", 936},  {"zh_TW.UTF-8", 950}, {"zh_HK.big5hkscs", 950}, {"zh_SG", 936}, {"ja_JP.UTF-8", 932},
        {"ko_KR.EUC-KR", 949}, {"en_US.UTF-8", 936}, {"C.UTF-8", 936},         {"C", 936},     {"", 936},
        {"zh", 936},           {"de_DE@euro", 936},
    };
    // LC_ALL and LC_CTYPE are cleared so that LANG alone decides SystemCodePage.
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv ctype("LC_CTYPE", nullptr);
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.lang);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(CodePageForLocale(c.lang), c.codePage);
        EXPECT_EQ(SystemCodePage(), c.codePage);
    }
}

// LC_ALL is read before LC_CTYPE, and LC_CTYPE before LANG.
TEST(CodePage, LcAllThenLcCtypeOverrideLang) {
    ScopedEnv lang("LANG", "zh_CN.UTF-8");
    ScopedEnv ctype("LC_CTYPE", "ja_JP.UTF-8");
    ScopedEnv all("LC_ALL", "zh_TW.UTF-8");
    EXPECT_EQ(SystemCodePage(), 950);
    {
        // An empty LC_ALL counts as unset, so LC_CTYPE's Japanese locale decides (932).
        ScopedEnv noAll("LC_ALL", "");
        EXPECT_EQ(SystemCodePage(), 932);
    }
}

// "ANSI" in any ASCII case, "系统默认" and CodePages::kSystem all resolve to the system code page,
// here 950 from LC_ALL, so the same two bytes decode as a traditional character.
TEST(CodePage, AnsiAndSystemDefaultMeanTheSystemCodePage) {
    ScopedEnv all("LC_ALL", "zh_TW.UTF-8");
    for (std::u16string_view name : {u"ANSI", u"ansi", u"系统默认"}) {
        const TextEncoding e = TextEncoding::FromName(name);
        EXPECT_EQ(e.GetCodePage(), 950);
        EXPECT_EQ(DecodeText("\xC5\xE9", name).text, u"體");
    }
    EXPECT_EQ(DecodeText("\xC5\xE9", CodePages::kSystem).text, u"體");
}

// A mark is found only when all its bytes are present: two of UTF-8's three give None.
TEST(CodePage, ByteOrderMarks) {
    EXPECT_EQ(DetectByteOrderMark("\xEF\xBB\xBFx"), ByteOrderMark::Utf8);
    EXPECT_EQ(DetectByteOrderMark("\xFF\xFE"), ByteOrderMark::Utf16LE);
    EXPECT_EQ(DetectByteOrderMark("\xFE\xFF\0"sv), ByteOrderMark::Utf16BE);
    EXPECT_EQ(DetectByteOrderMark("\xEF\xBB"), ByteOrderMark::None);
    EXPECT_EQ(StripByteOrderMark("\xEF\xBB\xBFx", ByteOrderMark::Utf8), "x");
    // Stripping removes only the mark it is given; told Utf16BE, bytes starting with the
    // little-endian mark are returned whole.
    EXPECT_EQ(StripByteOrderMark("\xFF\xFEx", ByteOrderMark::Utf16BE), "\xFF\xFEx");
    // Only UTF-8 and UTF-16 carry a mark.
    EXPECT_EQ(EncodeText(u"a", u"GBK", true).bytes, "a");
}

// The encoder switches back to ASCII before "b", so the output ends in the initial shift state and
// decodes back alone.
TEST(CodePage, StatefulCharsetRoundTrips) {
    const EncodeResult jis = EncodeText(u"a日本b", u"ISO-2022-JP");
    ASSERT_TRUE(jis.ok);
    EXPECT_EQ(jis.bytes, "a\x1B$BF|K\\\x1B(Bb");
    EXPECT_EQ(DecodeText(jis.bytes, u"ISO-2022-JP").text, u"a日本b");
}

// 100,000 repetitions give 300,000 bytes and 200,000 units; the cut-off lead byte at the end adds
// one U+FFFD, and re-encoding the first 200,000 units must reproduce the first 300,000 bytes.
TEST(CodePage, LargeGbkInputDecodesWhole) {
    std::string bytes;
    std::u16string expected;
    for (int i = 0; i < 100000; ++i) {
        bytes += "\xD6\xD0"
                 "a";
        expected += u"中a";
    }
    bytes += "\x81"; // cut off
    expected += u'\uFFFD';
    const DecodeResult r = DecodeText(bytes, 936);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, std::u16string_view(expected));
    EXPECT_EQ(EncodeText(r.text.View().substr(0, 200000), 936).bytes, bytes.substr(0, 300000));
}

// Four threads, even ones on GBK and odd ones on BIG5, each run 500 round trips at once; any
// failed encode or differing decode is counted.
TEST(CodePage, ThreadsConvertAtTheSameTime) {
    // Pool workers read file texts concurrently; each thread keeps its own converters.
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&mismatches, t] {
            const std::u16string_view charset = t % 2 == 0 ? u"GBK" : u"BIG5";
            const std::u16string_view text = t % 2 == 0 ? u"中文名称" : u"繁體名稱";
            for (int i = 0; i < 500; ++i) {
                const EncodeResult bytes = EncodeText(text, charset);
                if (!bytes.ok || DecodeText(bytes.bytes, charset).text != text) {
                    ++mismatches;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

// 81 bytes become 321 units (40 × 4, one U+FFFD, 40 × 4 again), so the output buffer must grow
// past the input's size, and the bad byte in the middle must not lose the second run.
TEST(CodePage, OutputLongerThanInputGrows) {
    // One TSCII byte is four code points; a bad byte sits between the runs.
    const std::string bytes = std::string(40, '\x82') + "\xFF" + std::string(40, '\x82');
    std::u16string expected;
    for (int i = 0; i < 40; ++i) {
        expected += u"\u0BB8\u0BCD\u0BB0\u0BC0";
    }
    expected += u'\uFFFD';
    expected += expected.substr(0, 160);
    const DecodeResult r = DecodeText(bytes, u"TSCII");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.text, std::u16string_view(expected));
}

// 1000 × U+00FF at four bytes each plus 中 at two give 4002 bytes; from byte 3996 stand the last
// U+00FF's four bytes and 中's two.
TEST(CodePage, EncodingLongerThanTwoBytesPerUnitGrows) {
    // Outside GBK, GB18030 spends four bytes on one BMP character.
    const std::u16string text = std::u16string(1000, u'\u00FF') + u"中";
    const EncodeResult r = EncodeText(text, u"GB18030");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bytes.size(), 4002u);
    EXPECT_EQ(r.bytes.substr(3996), "\x81\x30\x8B\x37\xD6\xD0");
    EXPECT_EQ(DecodeText(r.bytes, u"GB18030").text, std::u16string_view(text));
}

} // namespace

namespace {

// GBK as iconv decodes it, step by step: a byte iconv refuses, alone or as
// the lead of a pair, gives U+FFFD and the next byte starts afresh; a lead
// byte cut off by the end gives U+FFFD.
std::u16string GbkByIconv(std::string_view bytes) {
    // Native byte order lets iconv's output bytes be read directly as the char16_t units of
    // `text`.
    const char* utf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
    const iconv_t cd = iconv_open(utf16, "CP936");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // One unit per input byte plus a spare; the unused tail is cut off at the end.
    std::u16string text(bytes.size() + 1, u'\0');
    auto* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    auto* out = reinterpret_cast<char*>(text.data());
    std::size_t outLeft = text.size() * 2;
    // After a failed call the U+FFFD goes where iconv stopped; for EILSEQ one byte is skipped and
    // conversion resumes, while EINVAL, a sequence cut off by the end, ends the loop.
    while (inLeft > 0 && iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        const int error = errno;
        *reinterpret_cast<char16_t*>(out) = 0xFFFD;
        out += 2;
        outLeft -= 2;
        if (error == EINVAL)
            break;
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    // `outLeft` holds unused bytes, two per unit, which are trimmed off.
    text.resize(text.size() - outLeft / 2);
    return text;
}

std::u16string GbkByTables(std::string_view bytes) {
    const DoubleByteDecoder* decoder = DoubleByteDecoder::For("CP936");
    EXPECT_NE(decoder, nullptr);
    std::u16string text(bytes.size(), u'\0');
    // Decode returns the number of units it wrote into a buffer sized to one unit per input byte;
    // without a decoder the result is empty and the EXPECT_NE above has failed.
    text.resize(decoder ? decoder->Decode(bytes, text.data()) : 0);
    return text;
}

} // namespace

TEST(CodePage, GbkTablesDecodeAsIconvDoes) {
    // A linear congruential generator with a fixed seed, so the soup is the same on every run;
    // bits 16 to 23 of the state make each byte.
    std::uint32_t state = 7;
    const auto next = [&] {
        state = state * 1103515245u + 12345u;
        return static_cast<unsigned char>(state >> 16);
    };
    std::string everyPair; // each byte, then each byte before each byte, between ASCII
    // Every ordered pair of byte values appears once, each followed by "a": 65,536 triples,
    // 196,608 bytes.
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            everyPair += static_cast<char>(first);
            everyPair += static_cast<char>(second);
            everyPair += 'a';
        }
    }
    std::string soup; // high bytes mostly: leads next to refused trails and lone bytes
    for (int k = 0; k < 200000; ++k) {
        const unsigned char b = next();
        // About one draw in five is masked down to ASCII and the rest forced high, giving many
        // lead bytes next to refused trails.
        soup += static_cast<char>(b % 5 == 0 ? b & 0x7F : b | 0x80);
    }
    const std::string dense = "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4\xA1\xA3\xB5\xC4\xD2\xBB";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"every pair", everyPair},
        {"byte soup", soup},
        {"dense text", dense + dense + dense},
        {"a lead byte at the end", dense + "\xD6"},
        {"a lead byte before a refused trail", "\x81\x30\x81\x7F\x81\xFF"},
        {"the euro sign and a refused byte", "\x80\xFF"},
        {"zero bytes", std::string("a\0\xD6\0", 4)},
        {"empty", ""},
    };
    // Texts of up to 200,000 units: a difference is told by where it starts.
    const auto firstDifference = [](const std::u16string& a, const std::u16string& b) {
        // std::mismatch with both ends given stops at the shorter text, so a result that is only
        // shorter is reported where it ends.
        return std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
    };
    for (const Case& c : cases) {
        const std::u16string expected = GbkByIconv(c.bytes);
        const std::u16string tables = GbkByTables(c.bytes);
        // The public DecodeText with CodePages::kGbk must agree with iconv as well, not just the
        // tables.
        const std::u16string decoded = DecodeText(c.bytes, CodePages::kGbk).text.ToU16();
        EXPECT_TRUE(tables == expected) << c.name << ": from unit " << firstDifference(tables, expected);
        EXPECT_TRUE(decoded == expected) << c.name << ": from unit " << firstDifference(decoded, expected);
    }
}

TEST(CodePage, TablesTakeOverOnlyCharsetsOfSingleBytesAndPairs) {
    // For hands out a decoder for CP936 and none for UTF-8; Build refuses GB18030 and unknown
    // names.
    EXPECT_NE(DoubleByteDecoder::For("CP936"), nullptr);
    EXPECT_EQ(DoubleByteDecoder::For("UTF-8"), nullptr);
    // GB18030's four-byte sequences do not fit pairs.
    EXPECT_EQ(DoubleByteDecoder::Build("GB18030"), nullptr);
    EXPECT_EQ(DoubleByteDecoder::Build("NO-SUCH-CHARSET"), nullptr);
}
