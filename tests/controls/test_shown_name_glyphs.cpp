// What a name is shown as is drawn, never left as empty boxes: whatever
// control a name holds, every character of its shown form has a glyph in
// an installed font, in the faces names are painted with.
#include "text/PathText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>

#include <string>
#include <vector>

namespace {

// How many glyphs of `text` laid out in `font`, fallback fonts included,
// are missing: glyph 0 is the empty box.
int Undrawn(const std::u16string& text, const QFont& font) {
    QTextLayout layout(QString::fromStdU16String(text), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int missing = 0;
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (const quint32 glyph : run.glyphIndexes()) {
            ++glyphs;
            missing += glyph == 0 ? 1 : 0;
        }
    }
    return glyphs > 0 ? missing : -1;
}

TEST(ShownNameGlyphs, EveryControlANameHoldsIsShownInGlyphsAnInstalledFontHas) {
    std::vector<std::u16string> controls;
    for (char16_t unit = 0; unit < 0x20; ++unit) {
        controls.emplace_back(1, unit);
    }
    // Bidi controls and marks, and what draws nothing and joins nothing.
    // Format characters and default ignorables that draw nothing or a blank,
    // tags outside a flag, a selector after a latin letter.
    for (const char16_t* hidden :
         {u"\u007F", u"\u202E", u"\u2066", u"\u200E", u"\u200F", u"\u061C", u"\u200B", u"\u2060", u"\uFEFF",
          u"\u00AD", u"\U0001D173", u"\u180E", u"\u034F", u"\u17B4", u"\u17B5", u"\u115F", u"\u1160", u"\u3164",
          u"\uFFA0", u"\u070F", u"\U000E0067", u"\U000E007F", u"\U000E0FFF", u"\uFE0F", u"\u200D"}) {
        controls.emplace_back(hidden);
    }
    // Bytes of a name that are not UTF-8.
    controls.emplace_back(1, static_cast<char16_t>(0xDC80));
    controls.emplace_back(1, static_cast<char16_t>(0xDCFF));
    // The interface face (as the settings name it) and the application's own.
    for (const QFont& font : {QFont(QStringLiteral("微软雅黑")), QApplication::font()}) {
        SCOPED_TRACE(font.family().toStdString());
        for (const std::u16string& hidden : controls) {
            SCOPED_TRACE(static_cast<int>(hidden[0]));
            CWString name(u"名a");
            name += CWString(hidden);
            name += u"b.txt";
            const CWString shown = VisibleName(name);
            EXPECT_NE(shown, name) << "spelt out";
            EXPECT_EQ(Undrawn(shown.ToU16(), font), 0) << shown.ToUtf8();
        }
    }
}

} // namespace
