// The tree box's pure geometry at display scales 1.0 and 1.5.
#include "lists/TreeLayout.h"

#include <gtest/gtest.h>

using namespace tree_layout;

namespace {

struct RowCase {
    const char* name;
    double scale;
    int checkBoxes; // 1: check size = glyph size
    int iconSize;
    int leftOffset;
    int levelOneIndent;
    // -1 in most cases; in the third case a value of 0 with level 0 drops the check part.
    int noCheckBoxLevel;
    int level;
    RowParts expected;
};

TEST(TreeLayout, RowPartsFollowIndentationGlyphCheckIconAndText) {
    // Level 1 places every part 21 pixels further right than level 0 at scale 1.0. With the 1.5
    // metrics, level 2 sits only 14 pixels right of level 1. With no check part the icon takes the
    // check's left, 25.
    const RowCase cases[] = {
        {"level 0 with all parts", 1.0, 1, 16, 0, 0, -1, 0, {6, 25, 46, 68}},
        {"level 1 with all parts", 1.0, 1, 16, 0, 0, -1, 1, {27, 46, 67, 89}},
        {"no check box level leaves no room", 1.0, 1, 16, 0, 0, 0, 0, {6, kNoPart, 25, 47}},
        {"no check boxes, no icons", 1.0, 0, 0, 0, 0, -1, 0, {6, kNoPart, kNoPart, 25}},
        {"1.5: offsets scale, level one indent", 1.5, 1, 24, 4, 10, -1, 1, {56, 83, 112, 142}},
        {"1.5: level one indent only on level 1", 1.5, 1, 24, 4, 10, -1, 2, {70, 97, 126, 156}},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int glyph = GlyphSizeFor(c.scale);
        // Field order: glyph, check size (equal to the glyph or 0), icon size, 6, left offset,
        // level-one indent, no-check level, scale.
        const RowMetrics m{glyph,        c.checkBoxes ? glyph : 0, c.iconSize,        6,
                           c.leftOffset, c.levelOneIndent,         c.noCheckBoxLevel, c.scale};
        const RowParts p = LayoutRow(m, c.level);
        EXPECT_EQ(p.Indent, c.expected.Indent);
        EXPECT_EQ(p.CheckLeft, c.expected.CheckLeft);
        EXPECT_EQ(p.IconLeft, c.expected.IconLeft);
        EXPECT_EQ(p.TextLeft, c.expected.TextLeft);
        // The hit area starts at the icon when there is one, otherwise at the text.
        EXPECT_EQ(HitLeftOf(p), c.iconSize ? c.expected.IconLeft : c.expected.TextLeft);
    }
}

TEST(TreeLayout, MetricsAtBothScales) {
    // Glyph sizes are odd: 15, 23 (22 rounded up) and 31.
    EXPECT_EQ(GlyphSizeFor(1.0), 15);
    EXPECT_EQ(GlyphSizeFor(1.5), 23) << "22 made odd";
    EXPECT_EQ(GlyphSizeFor(2.0), 31);
    // -1 keeps the text height of 17; 20 at scale 1.5 becomes 30; the height is raised to the
    // 24-pixel icon and to the 15-pixel glyph.
    EXPECT_EQ(ComputeRowHeight(-1, 17, 15, 0, 1.0), 17);
    EXPECT_EQ(ComputeRowHeight(20, 17, 15, 0, 1.5), 30) << "setting is logical";
    EXPECT_EQ(ComputeRowHeight(-1, 12, 15, 24, 1.0), 24) << "raised to the icon";
    EXPECT_EQ(ComputeRowHeight(5, 12, 15, 0, 1.0), 15) << "raised to the glyph";
    // Rows are counted rounding up: 401 / 20 gives 21, and a height of 0 gives 0.
    EXPECT_EQ(ComputeVisibleRows(400, 20), 20);
    EXPECT_EQ(ComputeVisibleRows(401, 20), 21) << "a cut last row counts";
    EXPECT_EQ(ComputeVisibleRows(0, 20), 0);
    // (20 - 15) / 2 = 2.5 rounds up to 3, giving 103; (20 - 16) / 2 = 2 gives 102.
    EXPECT_EQ(CentredTop(100, 20, 15), 103) << "half pixel goes down";
    EXPECT_EQ(CentredTop(100, 20, 16), 102);
}

// The mark keeps its shape at every scale: inside the cell, frame, gap and bar
// thicknesses equal, the bars centred in the box, the cross symmetric.
TEST(TreeLayout, ExpandGlyphFollowsTheScale) {
    struct Row {
        double scale;
        GlyphRect box;
        int line;
        GlyphRect across;
    };
    const Row rows[] = {
        {1.0, {2, 2, 13, 13}, 1, {4, 7, 11, 8}},   // as drawn with one-pixel lines
        {2.0, {4, 4, 26, 26}, 2, {8, 14, 22, 16}}, // the scale-1 mark doubled
        {1.5, {3, 3, 21, 21}, 2, {7, 11, 17, 13}}, {1.25, {3, 3, 18, 18}, 1, {5, 10, 16, 11}},
        {0.65, {1, 1, 8, 8}, 1, {3, 4, 6, 5}}, // a lowered layout: still a cross of three
        {0.5, {0, 0, 7, 7}, 1, {2, 3, 5, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scale);
        const int size = GlyphSizeFor(row.scale);
        const ExpandGlyphParts p = LayoutExpandGlyph(size, row.scale);
        const auto same = [](const GlyphRect& a, const GlyphRect& b) {
            return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
        };
        EXPECT_TRUE(same(p.Box, row.box))
            << p.Box.Left << "," << p.Box.Top << " " << p.Box.Right << "," << p.Box.Bottom;
        EXPECT_EQ(p.Line, row.line);
        EXPECT_TRUE(same(p.Across, row.across))
            << p.Across.Left << "," << p.Across.Top << " " << p.Across.Right << "," << p.Across.Bottom;
        EXPECT_TRUE(same(p.Down, (GlyphRect{p.Across.Top, p.Across.Left, p.Across.Bottom, p.Across.Right})))
            << "the down bar is the across bar turned";
        // The box never extends past the glyph cell.
        EXPECT_LE(p.Box.Right, size);
        EXPECT_EQ(p.Across.Left - p.Box.Left, 2 * p.Line) << "frame and gap";
        EXPECT_EQ(p.Box.Right - p.Across.Right, 2 * p.Line);
        EXPECT_EQ(p.Across.Top - p.Box.Top, p.Box.Bottom - p.Across.Bottom) << "centred";
        EXPECT_GE(p.Across.Right - p.Across.Left, 3) << "a bar, not a dot";
    }
}

TEST(TreeLayout, HitTestsAreStrictAndTheGapBelongsToRowZero) {
    // Rows start after the 6-pixel gap and are 20 tall, so y 25 is still row 0 and 26 starts row
    // 1; the gap 0..5 counts as row 0, and y -30 gives -1.
    EXPECT_EQ(RowAt(0, 6, 20), 0);
    EXPECT_EQ(RowAt(25, 6, 20), 0);
    EXPECT_EQ(RowAt(26, 6, 20), 1);
    EXPECT_EQ(RowAt(-30, 6, 20), -1);
    // Both edges are excluded: 10 and 10 + 15 = 25 miss, 11 hits; kNoPart never hits.
    EXPECT_FALSE(InPart(10, 10, 15));
    EXPECT_TRUE(InPart(11, 10, 15));
    EXPECT_FALSE(InPart(25, 10, 15));
    EXPECT_FALSE(InPart(5, kNoPart, 15));
    EXPECT_FALSE(InPart(kNoPart + 0, kNoPart, 15));
    // The right end of a span is excluded, so 60 misses 40..60.
    EXPECT_TRUE(InSpan(50, 40, 60));
    EXPECT_FALSE(InSpan(60, 40, 60));
}

TEST(TreeLayout, ScrollRanges) {
    // Passing true raises the maximum by one, from 82 to 83.
    EXPECT_EQ(VerticalMaximum(100, 20, false), 82);
    EXPECT_EQ(VerticalMaximum(100, 20, true), 83);
    // The width is capped at 65535; a 100-pixel item in a 400-pixel view with 17 taken away gives
    // 383.
    EXPECT_EQ(ContentWidth(70000, 400, 17), 65535);
    EXPECT_EQ(ContentWidth(100, 400, 17), 383);
    // 117 pixels of overflow at 17 per step: 7 steps, plus one.
    EXPECT_EQ(HorizontalMaximum(17, 500, 400, 17), 8);
    // Position 1 is the origin and each further step moves the canvas 17 pixels left; the last
    // position uses the full 117 overflow instead of 7 * 17 = 119.
    EXPECT_EQ(CanvasLeft(2, 8, 17, 400, 500, 17), -17);
    EXPECT_EQ(CanvasLeft(8, 8, 17, 400, 500, 17), -117) << "right ends meet at the last position";
    EXPECT_EQ(CanvasLeft(1, 8, 17, 400, 500, 17), 0);
}

} // namespace
