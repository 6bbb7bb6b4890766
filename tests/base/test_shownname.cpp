#include "base/ShownName.h"

#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

namespace {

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
    {"neighbours of the ranges stay", u"\u2029\u202F\u2065\u206A", u"\u2029\u202F\u2065\u206A"},
    {"marks stay", u"a\u200E\u200F\u061Cb", u"a\u200E\u200F\u061Cb"},
    {"hebrew letters stay", u"שלום.txt", u"שלום.txt"},
    {"empty", u"", u""},
};

TEST(ShownName, BidiControlsAreSpeltOut) {
    for (const ShownRow& row : kShown) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(WithVisibleBidiControls(CWString(row.stored)), CWString(row.shown));
        EXPECT_EQ(HasBidiControls(row.stored), CWString(row.stored) != CWString(row.shown));
    }
}

TEST(ShownName, ShownTwiceIsShownOnce) {
    const CWString once = WithVisibleBidiControls(CWString(u"a\u202Eb\u2067c"));
    EXPECT_FALSE(HasBidiControls(once.View()));
    EXPECT_EQ(WithVisibleBidiControls(once), once);
}

} // namespace
