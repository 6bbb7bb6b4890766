#include "base/ShownName.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using namespace std::string_view_literals;

struct ShownRow {
    const char* name;
    const char16_t* stored;
    const char16_t* shown;
};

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
    {"empty", u"", u""},
};

// Neither a name nor a text the program wrote holds these, so both forms
// spell them out alike.
TEST(ShownName, HiddenCharactersAreSpeltOut) {
    for (const ShownRow& row : kShown) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ShownName(CWString(row.stored)), CWString(row.shown));
        EXPECT_EQ(ShownText(CWString(row.stored)), CWString(row.shown));
    }
}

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
        const CWString stored(row.stored);
        EXPECT_EQ(ShownName(stored), CWString(row.shownName));
        EXPECT_EQ(ShownText(stored), CWString(row.shownText));
    }
}

TEST(ShownName, ShownTwiceIsShownOnce) {
    const CWString once = ShownName(CWString(u"a\u202Eb\u2067c\n\u2028\u0085\u200F\u061C\U0001D173"));
    EXPECT_FALSE(HasBidiControls(once.View()));
    EXPECT_EQ(ShownName(once), once);
    EXPECT_EQ(ShownText(once), once);
}

} // namespace
