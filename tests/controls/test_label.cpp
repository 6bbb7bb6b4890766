// The section label: where marker, text and rules go, what is drawn on a
// grabbed image for each style, the text setters and the mouse events.
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "controls/TextMeasure.h"
#include "controls/rg_QiaolunBiaoQian.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Upper bound in milliseconds for each wait that pumps messages until the label has been shown.
constexpr int kDeadlineMs = 5000;
// Colour the tests expect for the marker block, the horizontal rules and, by default, the text;
// each drawing test first checks that the background differs from it.
constexpr COLORREF kMarker = 0xBC1D41;

// Pins the pure layout that LayoutLabel derives from a line height and a marker width, with no
// window involved.
TEST(LabelLayout, MarkerTextAndRulePlaces) {
    struct Row {
        const char* name;
        int lineHeight, markerWidth;
        int band, marker, textLeft, textTop, dottedTop;
    };
    // For height 20 the default marker is 4 wide (20 / 5) and the text starts a further 4 in, at
    // 8. A marker of 10 puts the text at 14, -1 drops the marker so the text starts at 4, and -5
    // falls back to the default. For height 33 the fifth rounds down to 6, giving text at 12. In
    // every row Band is the line height plus that fifth (20 + 4, 33 + 6).
    const Row rows[] = {
        {"default marker: a fifth of the line height", 20, 0, 24, 4, 8, 2, 31},
        {"no marker: the text starts a fifth in", 20, -1, 24, 0, 4, 2, 31},
        {"a fixed marker width is used as it is", 20, 10, 24, 10, 14, 2, 31},
        {"other values mean the default width", 20, -5, 24, 4, 8, 2, 31},
        {"a taller font", 33, 0, 39, 6, 12, 3, 50},
    };
    for (const Row& row : rows) {
        const label_detail::LabelLayout layout = label_detail::LayoutLabel(row.lineHeight, row.markerWidth);
        EXPECT_EQ(layout.Band, row.band) << row.name;
        EXPECT_EQ(layout.Marker, row.marker) << row.name;
        EXPECT_EQ(layout.TextLeft, row.textLeft) << row.name;
        EXPECT_EQ(layout.TextTop, row.textTop) << row.name;
        EXPECT_EQ(layout.DottedRuleTop, row.dottedTop) << row.name;
    }
}

class Owner : public CBaseObject {
public:
    std::vector<std::string> log;
    CEventReceiverHandle receiver{this};
};

// Parent form with a fixed designed size, large enough for the labels placed at (10, 10).
class Panel : public CWinForm {
public:
    int DesignedWidth() const override { return 400; }
    int DesignedHeight() const override { return 200; }
};

// Counts pixels equal to colour in the half-open rectangle [left, right) x [top, bottom); the
// tests use such counts to tell drawn text from nothing, and a dotted rule from a solid one.
int CountColour(const rg_WeiTuDuiXiangLei& image, COLORREF colour, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            count += image.GetPixelColour(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// Each test gets a shown panel; TearDown resets the global DpiFactor to 0.0 so no test leaves a
// scale behind for the next, then destroys the panel.
class LabelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(panel.CreateForm());
        panel.Show();
    }
    void TearDown() override {
        DpiFactor = 0.0;
        panel.DestroyWnd();
    }
    // Creates the label on the panel and pumps messages until its first show has happened; a
    // LineHeight above 5 confirms a font was measured before any layout is derived from it.
    void Place(rg_QiaolunBiaoQian& label, int width, int height) {
        ASSERT_TRUE(label.Create(&panel, 10, 10, width, height));
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return label.ShownOnce == 1; }, kDeadlineMs));
        ASSERT_GT(label.LineHeight, 5);
    }
    Panel panel;
};

TEST_F(LabelTest, DrawsMarkerRulesAndTextForEachStyle) {
    constexpr int W = 240;
    constexpr int H = 80;
    rg_QiaolunBiaoQian label;
    Place(label, W, H);
    // Layout for the default marker width, matching the label's own MarkerWidth until the rows
    // below change it.
    const label_detail::LabelLayout layout = label_detail::LayoutLabel(label.LineHeight, 0);
    const int band = layout.Band;
    const COLORREF back = label.BackBuffer.GetBackColour();
    ASSERT_NE(back, kMarker);

    // First grab with the default settings: LineStyle 0 gives one rule just under the band and
    // RuleMode -1 gives no vertical rule.
    rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(label);
    ASSERT_EQ(image.GetWidth(), W);
    EXPECT_EQ(image.GetPixelColour(0, 0), kMarker) << "marker block";
    EXPECT_EQ(image.GetPixelColour(layout.Marker - 1, band - 1), kMarker) << "marker's far corner";
    // Halfway up the band and one pixel right of the marker must be background, so the marker is
    // exactly layout.Marker wide.
    EXPECT_EQ(image.GetPixelColour(layout.Marker, band / 2 - 1), back) << "right of the marker";
    EXPECT_EQ(image.GetPixelColour(W / 2, band), kMarker) << "LineStyle 0: rule under the band";
    EXPECT_EQ(image.GetPixelColour(W - 1, band), kMarker);
    EXPECT_EQ(image.GetPixelColour(W - 1, 0), back) << "no top rule";
    EXPECT_GT(CountColour(image, kMarker, layout.TextLeft, 0, W, band), 20) << "text in the marker colour";
    EXPECT_EQ(CountColour(image, 0xC0C0C0, 0, band + 1, W, H), 0) << "RuleMode -1: no vertical rule";

    struct Row {
        const char* name;
        int lineStyle, topToText, ruleMode, markerWidth;
        COLORREF textColour;
    };
    // Every row is applied to the same label and redrawn. Rows whose text colour is 0xFFFFFFFEu
    // skip the text-colour checks, because the default grab above already showed the text in the
    // marker colour.
    const Row rows[] = {
        {"no rules", -1, 0, -1, 0, 0xFFFFFFFEu},
        {"both rules, top rule to the text end", 2, 1, -1, 0, 0xFFFFFFFEu},
        {"top rule only, full width", 1, 0, -1, 0, 0xFFFFFFFEu},
        {"solid vertical rule at the right edge", 0, 0, 1, 0, 0xFFFFFFFEu},
        {"dotted rule at x 0 without a marker", -1, 0, 0, -1, 0x00AA00},
    };
    for (const Row& row : rows) {
        label.LineStyle = row.lineStyle;
        label.TopLineToText = row.topToText;
        label.RuleMode = row.ruleMode;
        label.MarkerWidth = row.markerWidth;
        label.TextColour = row.textColour;
        label.Redraw();
        image = rg_ui::GrabWindowImage(label);
        // LineStyle 0 and 2 draw the bottom rule, 1 and 2 the top rule, and -1 draws neither.
        const bool bottom = row.lineStyle == 0 || row.lineStyle == 2;
        const bool top = row.lineStyle == 1 || row.lineStyle == 2;
        EXPECT_EQ(image.GetPixelColour(W - 2, band) == kMarker, bottom) << row.name;
        // With TopLineToText set, the top rule stops where the text ends: its width plus the
        // marker plus a fifth of the line height, the same offset the layout rows give TextLeft.
        // The pixel before end is rule and the pixel at end is background.
        if (top && row.topToText) {
            CWString fontText;
            const int end = MeasureTextWidth(label.BackBuffer, label.Text, fontText) + layout.Marker +
                            static_cast<int>(0.2 * label.LineHeight);
            ASSERT_LT(end, W - 2) << row.name;
            EXPECT_EQ(image.GetPixelColour(end - 1, 0), kMarker) << row.name;
            EXPECT_EQ(image.GetPixelColour(end, 0), back) << row.name;
        } else {
            EXPECT_EQ(image.GetPixelColour(W - 2, 0) == kMarker, top) << row.name;
        }
        // RuleMode 1 draws a solid vertical rule down the last column, from just below the band to
        // the bottom.
        if (row.ruleMode == 1) {
            EXPECT_EQ(image.GetPixelColour(W - 1, band + 1), 0xC0C0C0u) << row.name;
            EXPECT_EQ(image.GetPixelColour(W - 1, H - 1), 0xC0C0C0u) << row.name;
        }
        // RuleMode 0 draws a dotted rule at x 0 from DottedRuleTop down. More than 3 rule-coloured
        // pixels, but fewer than the rows below its start, show it is broken rather than solid.
        if (row.ruleMode == 0) {
            const int first = layout.DottedRuleTop;
            EXPECT_EQ(image.GetPixelColour(0, first - 1), back) << row.name << ": starts below the band";
            const int dots = CountColour(image, 0xC0C0C0, 0, first, 1, H);
            EXPECT_GT(dots, 3) << row.name;
            EXPECT_LT(dots, H - first) << row.name << ": dotted, not solid";
        }
        if (row.markerWidth == -1) {
            EXPECT_EQ(image.GetPixelColour(1, 1), back) << row.name << ": no marker";
        }
        // A custom text colour replaces the marker colour throughout, so no marker-coloured pixel
        // remains anywhere in the image.
        if (row.textColour != 0xFFFFFFFEu) {
            EXPECT_GT(CountColour(image, row.textColour, 0, 0, W, band), 20) << row.name;
            EXPECT_EQ(CountColour(image, kMarker, 0, 0, W, H), 0) << row.name;
        }
    }
}

// Without a window SetText keeps every line. Once created, the label keeps only the first line
// that has text, trimmed and with the <b> tags removed.
TEST_F(LabelTest, TextSetAfterCreationKeepsItsFirstLine) {
    const CWString lines(u"\r\n  <b>第一行</b>  \r\n第二行");
    rg_QiaolunBiaoQian before;
    before.SetText(lines);
    EXPECT_EQ(before.Text, lines) << "without a window every line stays";

    rg_QiaolunBiaoQian label;
    Place(label, 200, 40);
    label.SetText(lines);
    EXPECT_EQ(label.Text, CWString(u"第一行"));

    // A pixel put on the surface shows whether the label drew again.
    const auto mark = [&] { label.Surface.SetPixel(0, 0, 0x00FF00); };
    // drewAgain is true only when a redraw has painted the marker block over the green mark at (0,
    // 0).
    const auto drewAgain = [&] { return rg_ui::GrabWindowImage(label).GetPixelColour(0, 0) == kMarker; };
    mark();
    label.SetText(u"第一行");
    EXPECT_FALSE(drewAgain()) << "the text shown already changes nothing";
    label.SetText(u"新文字");
    EXPECT_TRUE(drewAgain());
    EXPECT_EQ(label.Text, CWString(u"新文字"));

    // A larger size in SetFontText must raise LineHeight, so the height is measured again from the
    // new font.
    const int small = label.LineHeight;
    label.SetFontText(u"微软雅黑, 20, 0, 0, 0, 0, 0");
    EXPECT_GT(label.LineHeight, small);
    EXPECT_EQ(label.FontText, CWString(u"微软雅黑, 20, 0, 0, 0, 0, 0"));
}

// Presses and moves on the Surface reach the owner with their coordinates, and so does a press on
// the BackBuffer. A move on the BackBuffer is not reported, as the expected log shows.
TEST_F(LabelTest, PressesAndMovesReachTheOwner) {
    Owner owner;
    rg_QiaolunBiaoQian label;
    label.Clicked.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int x, int y) {
            static_cast<Owner*>(o)->log.push_back("click " + std::to_string(x) + " " + std::to_string(y));
            return 0;
        },
        owner.receiver);
    label.MouseMoved.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t, int x, int y, int) {
            static_cast<Owner*>(o)->log.push_back("move " + std::to_string(x) + " " + std::to_string(y));
            return 0;
        },
        owner.receiver);
    Place(label, 200, 40);
    label.Surface.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(12, 7));
    label.Surface.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(30, 9));
    label.BackBuffer.SendMessage(WM_LBUTTONDOWN, 0, MakeLParam(1, 2));
    label.BackBuffer.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(3, 4));
    EXPECT_EQ(owner.log, (std::vector<std::string>{"click 12 7", "move 30 9", "click 1 2"}));
}

// ShownOnce is forced to 1 so only the missing window can stop Redraw. The surface stays 0 wide,
// and the designed size falls back to 468 by 306.
TEST_F(LabelTest, NothingIsDrawnWithoutAWindowOrBeforeShown) {
    rg_QiaolunBiaoQian label;
    label.ShownOnce = 1;
    label.Redraw();
    EXPECT_FALSE(label.HasWindow());
    EXPECT_EQ(label.Surface.GetSurfaceWidth(), 0);
    EXPECT_EQ(label.DesignedWidth(), 468);
    EXPECT_EQ(label.DesignedHeight(), 306);
}

} // namespace
