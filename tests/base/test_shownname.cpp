/*
 * Tests ShownName and ShownText, which turn a stored file name or text into a form fit to show.
 * Hidden characters are written as 〈U+XXXX〉, and bytes that are not UTF-8 are written as 〈\xNN〉.
 * Table tests run both functions over stored and expected strings. A property test reads the
 * machine's Unicode data and checks IsHiddenInName against every code point. A last test checks
 * that showing an already shown string changes nothing.
 */
#include "base/ShownName.h"

#include "base/FileNameCodec.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// One case shared by both forms: a UTF-16 stored string and the result both ShownName and
// ShownText must give, labelled by name in failure traces.
struct ShownRow {
    const char* name;
    const char16_t* stored;
    const char16_t* shown;
};

// Joiners, variation selectors and tags are kept only inside a sequence they complete. For
// example, U+200D stays between two emoji but is spelt out between Latin or Chinese letters. A tag
// run stays only after U+1F3F4 and closed by U+E007F.
const ShownRow kShown[] = {
    {"plain name unchanged", u"发票_pdf.exe", u"发票_pdf.exe"},
    {"right-to-left override", u"发票_\u202Efdp.exe", u"发票_〈U+202E〉fdp.exe"},
    {"every embedding and override", u"\u202Aa\u202Bb\u202Cc\u202Dd\u202E",
     u"〈U+202A〉a〈U+202B〉b〈U+202C〉c〈U+202D〉d〈U+202E〉"},
    {"every isolate", u"\u2066a\u2067b\u2068c\u2069", u"〈U+2066〉a〈U+2067〉b〈U+2068〉c〈U+2069〉"},
    {"neighbours of the ranges stay", u"\u2027\u202F\u205F\u2070\u00A0\u007E", u"\u2027\u202F\u205F\u2070\u00A0\u007E"},
    {"line and paragraph separators", u"a\u2028b\u2029c", u"a〈U+2028〉b〈U+2029〉c"},
    {"C1 controls, next line too", u"a\u0080b\u0085c\u009F", u"a〈U+0080〉b〈U+0085〉c〈U+009F〉"},
    {"the bidi marks", u"a\u200E\u200F\u061Cb", u"a〈U+200E〉〈U+200F〉〈U+061C〉b"},
    {"marks that swap a name's parts", u"\u200Ftxt\u200F.exe", u"〈U+200F〉txt〈U+200F〉.exe"},
    {"arabic letter marks", u"\u061Cpdf\u061C.sh", u"〈U+061C〉pdf〈U+061C〉.sh"},
    {"zero width space, word joiner, no-break zero width space", u"a\u200Bb\u2060c\uFEFF",
     u"a〈U+200B〉b〈U+2060〉c〈U+FEFF〉"},
    {"soft hyphen and invisible operators", u"ab\u00ADc\u2061\u2062\u2063\u2064",
     u"ab〈U+00AD〉c〈U+2061〉〈U+2062〉〈U+2063〉〈U+2064〉"},
    {"deprecated format controls and annotation marks", u"\u206A\u206F\uFFF9\uFFFB",
     u"〈U+206A〉〈U+206F〉〈U+FFF9〉〈U+FFFB〉"},
    {"hangul fillers drawn blank", u"a\u3164b\uFFA0", u"a〈U+3164〉b〈U+FFA0〉"},
    {"beyond the first plane", u"a\U0001D173b\U0001BCA0", u"a〈U+1D173〉b〈U+1BCA0〉"},
    {"emoji family with joiners", u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466.jpg",
     u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466.jpg"},
    {"non-joiner in persian", u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645.txt",
     u"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645.txt"},
    {"joiner in devanagari", u"\u0915\u094D\u200D\u0937.txt", u"\u0915\u094D\u200D\u0937.txt"},
    {"variation selectors and an ideographic variant", u"\u2764\uFE0F\u845B\U000E0100",
     u"\u2764\uFE0F\u845B\U000E0100"},
    {"flag of a tag sequence", u"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F",
     u"\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F"},
    {"neighbours of the invisible ranges stay", u"\u200A\u2010\u205F\u2070\u00AC\u00AE\uFEFE\uFF00\uFFFC",
     u"\u200A\u2010\u205F\u2070\u00AC\u00AE\uFEFE\uFF00\uFFFC"},
    {"hebrew letters stay", u"שלום.txt", u"שלום.txt"},
    {"mongolian vowel separator", u"a\u180Eb", u"a〈U+180E〉b"},
    {"combining grapheme joiner", u"a\u034Fb", u"a〈U+034F〉b"},
    {"inherent khmer vowels", u"\u1780\u17B4\u17B5.txt", u"\u1780〈U+17B4〉〈U+17B5〉.txt"},
    {"hangul choseong and jungseong fillers", u"a\u115F\u1160b", u"a〈U+115F〉〈U+1160〉b"},
    {"syriac abbreviation mark", u"exe\u070F\u070Ftxt\u070F", u"exe〈U+070F〉〈U+070F〉txt〈U+070F〉"},
    {"prepended concatenation marks and hieroglyph controls", u"\u0600\u06DD\u08E2\U00013430",
     u"〈U+0600〉〈U+06DD〉〈U+08E2〉〈U+13430〉"},
    {"unassigned default ignorable", u"a\u2065\U000E0FFF", u"a〈U+2065〉〈U+E0FFF〉"},
    {"tags outside a tag sequence", u"a\U000E0041\U000E007F.txt", u"a〈U+E0041〉〈U+E007F〉.txt"},
    {"tags after another emoji", u"\U0001F600\U000E0067\U000E007F", u"\U0001F600〈U+E0067〉〈U+E007F〉"},
    {"tag sequence without its cancel tag", u"\U0001F3F4\U000E0067\U000E0062.txt",
     u"\U0001F3F4〈U+E0067〉〈U+E0062〉.txt"},
    {"cancel tag alone after a flag", u"\U0001F3F4\U000E007F", u"\U0001F3F4〈U+E007F〉"},
    {"flag of england", u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F.png",
     u"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F.png"},
    {"a tag after a whole sequence", u"\U0001F3F4\U000E0067\U000E007F\U000E0067",
     u"\U0001F3F4\U000E0067\U000E007F〈U+E0067〉"},
    {"variation selector at the start", u"\uFE0Fa", u"〈U+FE0F〉a"},
    {"variation selector after a latin letter", u"a\uFE0Fb\U000E0100", u"a〈U+FE0F〉b〈U+E0100〉"},
    {"second variation selector", u"\u2764\uFE0F\uFE0E", u"\u2764\uFE0F〈U+FE0E〉"},
    {"keycap", u"1\uFE0F\u20E3.txt", u"1\uFE0F\u20E3.txt"},
    {"mongolian free variation selector", u"\u1820\u180B", u"\u1820\u180B"},
    {"emoji with joiner and selectors", u"\u2764\uFE0F\u200D\U0001F525\U0001F3C3\u200D\u2640\uFE0F",
     u"\u2764\uFE0F\u200D\U0001F525\U0001F3C3\u200D\u2640\uFE0F"},
    {"joiners between latin letters", u"a\u200Db\u200Cc", u"a〈U+200D〉b〈U+200C〉c"},
    {"joiners between chinese characters", u"名\u200D文\u200C字", u"名〈U+200D〉文〈U+200C〉字"},
    {"joiners at the ends", u"\u200D\U0001F468\u200D", u"〈U+200D〉\U0001F468〈U+200D〉"},
    {"doubled joiner", u"\U0001F468\u200D\u200D\U0001F469", u"\U0001F468〈U+200D〉〈U+200D〉\U0001F469"},
    {"lone surrogates", u"a\xD800" u"b\xDC00", u"a〈U+D800〉b〈U+DC00〉"},
    {"empty", u"", u""},
};

// Neither a name nor a text the program wrote holds these, so both forms
// spell them out alike.
TEST(ShownName, HiddenCharactersAreSpeltOut) {
    // SCOPED_TRACE adds the row's name to any failure inside this iteration, so a failed row can
    // be found without an index.
    for (const ShownRow& row : kShown) {
        SCOPED_TRACE(row.name);
        // Both functions must give the same result here, because these rows hold no line breaks.
        EXPECT_EQ(ShownName(CWString(row.stored)), CWString(row.shown));
        EXPECT_EQ(ShownText(CWString(row.stored)), CWString(row.shown));
    }
}

// The two expected forms are separate because ShownText keeps CR LF and LF while ShownName spells
// them out. Views let the null row hold an embedded U+0000 through the sv literal.
struct LineRow {
    const char* name;
    std::u16string_view stored;
    std::u16string_view shownName;
    std::u16string_view shownText;
};

// The C0 controls and DEL are spelt out like every hidden unit; a text keeps
// only its own line breaks.
const LineRow kLines[] = {
    {"line feed", u"旧照片\n(空文件夹)", u"旧照片〈U+000A〉(空文件夹)", u"旧照片\n(空文件夹)"},
    {"carriage return and line feed", u"a\r\nb", u"a〈U+000D〉〈U+000A〉b", u"a\r\nb"},
    {"lone carriage return", u"a\rb", u"a〈U+000D〉b", u"a〈U+000D〉b"},
    {"tab and delete", u"a\tb\u007F", u"a〈U+0009〉b〈U+007F〉", u"a〈U+0009〉b〈U+007F〉"},
    {"null and unit separator", u"\u0000\u001F"sv, u"〈U+0000〉〈U+001F〉", u"〈U+0000〉〈U+001F〉"},
    {"break at the end", u"a\r\n", u"a〈U+000D〉〈U+000A〉", u"a\r\n"},
};

TEST(ShownName, ControlsAreSpeltOutAndTextsKeepTheirLineBreaks) {
    for (const LineRow& row : kLines) {
        SCOPED_TRACE(row.name);
        // One CWString is built once and fed to both functions, so both see identical input.
        const CWString stored(row.stored);
        EXPECT_EQ(ShownName(stored), CWString(row.shownName));
        EXPECT_EQ(ShownText(stored), CWString(row.shownText));
    }
}

// Bytes that are not UTF-8 each show as their own escape, so names that
// differ only in them look different.
TEST(ShownName, BytesThatAreNotUtf8AreShownEachAsItself) {
    // 0xFF and 0xFE never start UTF-8. 0xC3 begins a two-byte sequence, but '(' is not a
    // continuation byte, so each of the three bytes shows alone.
    EXPECT_EQ(ShownName(NativeToPath("a\xFF\xFE" "b\xC3(.txt")), CWString(u"a〈\\xFF〉〈\\xFE〉b〈\\xC3〉(.txt"));
    // E4 B8 is a three-byte lead and one continuation with the third byte missing, so both bytes
    // are shown as escapes.
    EXPECT_EQ(ShownName(NativeToPath("\xE4\xB8")), CWString(u"〈\\xE4〉〈\\xB8〉")) << "a cut-off character";
    // The complete sequence E4 B8 AD decodes to a normal character and is not escaped.
    EXPECT_EQ(ShownName(NativeToPath("\xE4\xB8\xAD")), CWString(u"中"));
    std::set<CWString> shown;
    // Each high byte alone between 'x' and 'y' is invalid UTF-8. Every one must show without
    // U+FFFD and without surrogate units, and all 128 results must differ.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string name{'x', static_cast<char>(byte), 'y'};
        const CWString one = ShownName(NativeToPath(name));
        EXPECT_EQ(one.View().find_first_of(u"\xFFFD"), std::u16string_view::npos);
        EXPECT_TRUE(std::none_of(one.View().begin(), one.View().end(),
                                 [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }));
        shown.insert(one);
    }
    EXPECT_EQ(shown.size(), 128u);
}

// The family is closed by property, not by examples: every control, format
// character (Cf), separator of lines and paragraphs, default-ignorable code
// point and surrogate of the Unicode data on this machine, and nothing else.
// Each is spelt out between two characters it cannot join or vary; the
// joiners, selectors and tags stay only in their sequences (above).
TEST(ShownName, EveryCharacterOfTheFamilyIsSpeltOut) {
    // These are fixed system paths. The ASSERT stops the test with a hint naming the package when
    // either file cannot be opened.
    std::ifstream data("/usr/share/unicode/UnicodeData.txt");
    std::ifstream derived("/usr/share/unicode/DerivedCoreProperties.txt");
    ASSERT_TRUE(data && derived) << "the unicode-data package";
    // One flag per code point over the whole range 0..0x10FFFF.
    std::vector<bool> family(0x110000, false);
    std::string line;
    char32_t rangeFirst = 0;
    // Lines are "code;name;category;...". A range is given as a line whose name starts with '<'
    // and ends "First>", followed by a matching "Last>" line. The First line only records the
    // start, and the Last line fills from there up to its own code.
    while (std::getline(data, line)) {
        const std::size_t name = line.find(';');
        const std::size_t category = line.find(';', name + 1);
        const char32_t code = static_cast<char32_t>(std::stoul(line.substr(0, name), nullptr, 16));
        const std::string kind = line.substr(category + 1, 2);
        if (line.compare(name + 1, 1, "<") == 0 && line.find("First>") != std::string::npos) {
            rangeFirst = code;
            continue;
        }
        const char32_t first = line.find("Last>") != std::string::npos ? rangeFirst : code;
        for (char32_t c = first; c <= code; ++c) {
            // Assigning here rather than OR-ing is harmless, since this file is read before the
            // derived properties, which only add flags.
            family[c] = kind == "Cc" || kind == "Cf" || kind == "Zl" || kind == "Zp" || kind == "Cs";
        }
    }
    std::size_t ignorables = 0;
    // Entries look like "00AD ; Default_Ignorable_Code_Point" or "180B..180D ; ...". stoul reads
    // the leading hex and stops at '.' or a space.
    while (std::getline(derived, line)) {
        if (line.find("; Default_Ignorable_Code_Point") == std::string::npos) {
            continue;
        }
        const std::size_t dots = line.find("..");
        const char32_t first = static_cast<char32_t>(std::stoul(line, nullptr, 16));
        // ".." counts as a range only before the ';', so dots in the trailing comment are ignored.
        const char32_t last = dots != std::string::npos && dots < line.find(';')
                                  ? static_cast<char32_t>(std::stoul(line.substr(dots + 2), nullptr, 16))
                                  : first;
        for (char32_t c = first; c <= last; ++c) {
            family[c] = true;
            ++ignorables;
        }
    }
    // This guards against a file that opened but parsed to little. A single range such as
    // E0000..E0FFF already adds 4096.
    ASSERT_GT(ignorables, 4000u);
    int spelt = 0;
    // IsHiddenInName must agree with the family in both directions at every code point. A mismatch
    // prints the code in hex.
    for (char32_t code = 0; code < 0x110000; ++code) {
        ASSERT_EQ(IsHiddenInName(code), family[code]) << std::hex << static_cast<unsigned>(code);
        if (!family[code]) {
            continue;
        }
        std::u16string alone;
        // The code is encoded to UTF-16 by hand. For U+1D173, 0x1D173 - 0x10000 = 0xD173. Shifting
        // right by 10 gives 0x34, so the high unit is D834. The low ten bits are 0x173, so the low
        // unit is DD73.
        if (code >= 0x10000) {
            alone += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            alone += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            alone += static_cast<char16_t>(code);
        }
        // "%04X" pads to four digits and gives five or six above the first plane, which fits in 8
        // chars with the NUL. For DC80..DCFF, hex+2 keeps the last two digits, so DCFF shows as
        // 〈\xFF〉.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(code));
        // An escaped byte of a name shows as the byte (above).
        const std::u16string form = code >= 0xDC80 && code <= 0xDCFF
                                        ? u"〈\\x" + CWString::FromUtf8(hex + 2).ToU16() + u"〉"
                                        : u"〈U+" + CWString::FromUtf8(hex).ToU16() + u"〉";
        // A selector after a CJK character may pick its variant (U+E0100...).
        const bool selector = (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0xE0100 && code <= 0xE01EF) ||
                              (code >= 0x180B && code <= 0x180F);
        // Each code is checked between Latin letters and between Chinese characters. A selector
        // checked between two CJK characters could be kept as an ideographic variant, so selectors
        // are checked between Latin letters twice instead.
        for (const std::u16string around : {u"a", selector ? u"a" : u"名"}) {
            ASSERT_EQ(ShownName(CWString(around + alone + around)), CWString(around + form + around)) << hex;
        }
        ++spelt;
    }
    // spelt counts the code points that passed the per-character checks, a second guard that the
    // loop really covered the family.
    EXPECT_GT(spelt, 4000);
}

TEST(ShownName, ShownTwiceIsShownOnce) {
    // The input mixes an override, an isolate, LF, a line separator, NEL, RLM, ALM and a character
    // beyond the first plane. One pass must leave no bidi controls. A second pass of either
    // function must return the same string, since the brackets, "U+" and hex digits of the output
    // are not themselves spelt out.
    const CWString once = ShownName(CWString(u"a\u202Eb\u2067c\n\u2028\u0085\u200F\u061C\U0001D173"));
    EXPECT_FALSE(HasBidiControls(once.View()));
    EXPECT_EQ(ShownName(once), once);
    EXPECT_EQ(ShownText(once), once);
}

} // namespace
