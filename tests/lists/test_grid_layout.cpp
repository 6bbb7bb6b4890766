// The grid's pure geometry at display scales 1.0 and 1.5: row metrics, row
// positions, column edges, cell parts, hit tests and scroll ranges.

#include "lists/GridLayout.h"
#include "lists/GridSelection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace grid_layout;

// Each row's expected height agrees with the text height plus 6 scaled by the display scale (15 +
// 6 = 21 at 1.0, 22 + 9 = 31 at 1.5), or with a non-negative override scaled (30 × 1.5 = 45). The
// result is then raised to at least the check box or icon size, so 32 and 22 win over smaller
// values.
TEST(GridLayout, RowAndHeaderMetrics) {
    struct Row {
        const char* name;
        int override, textHeight, checkBox, icon;
        double scale;
        int rowHeight;
    };
    const Row rows[] = {
        {"text + 6 at 1.0", -1, 15, 15, 0, 1.0, 21},        {"text + 9 at 1.5", -1, 22, 22, 0, 1.5, 31},
        {"override scaled", 30, 15, 15, 0, 1.5, 45},        {"raised to the icon", -1, 15, 15, 32, 1.0, 32},
        {"raised to the check box", 5, 10, 22, 0, 1.0, 22},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ComputeRowHeight(r.override, r.textHeight, r.checkBox, r.icon, r.scale), r.rowHeight) << r.name;
    }
    // These expectations agree with taking 2 from the height and rounding up: (302 − 2) / 30 is
    // exactly 10, (303 − 2) / 30 is just over 10 and gives 11, and a height of 2 leaves 0 rows.
    EXPECT_EQ(ComputeVisibleRows(302, 30), 10) << "exact fit";
    EXPECT_EQ(ComputeVisibleRows(303, 30), 11) << "a partly visible row counts";
    EXPECT_EQ(ComputeVisibleRows(2, 30), 0);
    // The header expectations agree with text height plus 6 scaled, or the override scaled, with
    // the 10 added unscaled: 16 + 6 + 10 = 32, 24 + 9 + 10 = 43, 20 × 1.5 + 10 = 40.
    EXPECT_EQ(ComputeHeaderHeight(-1, 16, 15, 0, 10, 1.0), 32);
    EXPECT_EQ(ComputeHeaderHeight(-1, 24, 22, 0, 10, 1.5), 43);
    EXPECT_EQ(ComputeHeaderHeight(20, 16, 15, 0, 10, 1.5), 40);
}

// Rights are cumulative scaled widths from the first shown column. The zero-width column keeps the
// previous right, and the strip width clips the column it cuts (150 → 120) and drops every column
// after it.
TEST(GridLayout, ColumnEdgesAndHitTests) {
    const std::vector<std::int32_t> widths = {100, 0, 50, 200};
    struct Row {
        const char* name;
        double scale;
        int first, strip;
        std::vector<int> rights;
    };
    const Row rows[] = {
        {"all at 1.0", 1.0, 0, 1000, {100, 100, 150, 350}},
        {"all at 1.5", 1.5, 0, 1000, {150, 150, 225, 525}},
        {"cut at the strip", 1.0, 0, 120, {100, 100, 120}},
        {"scrolled to column 2 at 1.5", 1.5, 2, 1000, {75, 375}},
    };
    for (const Row& r : rows) {
        const auto drawn = LayoutColumns(widths, r.first, r.strip, r.scale);
        std::vector<int> rights;
        for (const DrawnColumn& c : drawn) {
            rights.push_back(c.Right);
        }
        EXPECT_EQ(rights, r.rights) << r.name;
    }
    const auto drawn = LayoutColumns(widths, 0, 1000, 1.5);
    struct Hit {
        int x, drawnIndex;
    };
    // Rights are exclusive: at 1.5 column 0 covers 0..149, and x = 150 falls in column 2. A
    // negative x or an x at the last right (525) hits nothing.
    for (const Hit h : {Hit{0, 0}, Hit{149, 0}, Hit{150, 2}, Hit{524, 3}, Hit{525, -1}, Hit{-1, -1}}) {
        EXPECT_EQ(DrawnColumnAt(h.x, drawn), h.drawnIndex) << "x " << h.x << " (zero-width column 1 is never hit)";
    }
    // Rows: pitch 31 (1.0) and 41 (1.5), first visible row 10, 15 rows.
    EXPECT_EQ(RowAt(0, 31, 10, 15), 10);
    // The row is the first visible row plus y / pitch, so 30 / 31 stays on row 10 and 31 moves to
    // row 11. A result at or beyond 15 (10 + 5), or a negative y, gives -1.
    EXPECT_EQ(RowAt(30, 31, 10, 15), 10);
    EXPECT_EQ(RowAt(31, 31, 10, 15), 11);
    EXPECT_EQ(RowAt(41 * 4, 41, 10, 15), 14);
    EXPECT_EQ(RowAt(41 * 5, 41, 10, 15), -1) << "past the last row";
    EXPECT_EQ(RowAt(-1, 41, 10, 15), -1);
    // RowTop is row × pitch: 3 × 41 = 123.
    EXPECT_EQ(RowTop(3, 41), 123);
}

// At 1.0 the check box sits at 6 and the text at 27 (6 + 15 + 6). At 1.5 they sit at 9 and 40 (9 +
// 22 + 9). With an icon the icon takes 27 and the text 48 (27 + 16 + 5). A cell 20 wide has no
// room for the 15 box, so the box is reported as -1.
TEST(GridLayout, CellPartsShareOnePlaceForDrawingAndHits) {
    struct Row {
        const char* name;
        int left, right, margin;
        bool check;
        int checkSize;
        bool icon;
        int iconSize;
        int checkLeft, iconLeft, textLeft;
    };
    const Row rows[] = {
        {"text only at 1.0", 0, 200, 5, false, 15, false, 0, -1, -1, 5},
        {"check box at 1.0", 0, 200, 5, true, 15, false, 0, 6, -1, 27},
        {"check box at 1.5", 0, 300, 7, true, 22, false, 0, 9, -1, 40},
        {"check and icon", 0, 200, 5, true, 15, true, 16, 6, 27, 48},
        {"no room for the check box", 0, 20, 5, true, 15, false, 0, -1, -1, 6},
        {"second column", 100, 200, 5, false, 15, false, 0, -1, -1, 105},
    };
    for (const Row& r : rows) {
        const CellParts parts = LayoutCellParts(r.left, r.right, r.margin, r.check, r.checkSize, r.icon, r.iconSize);
        EXPECT_EQ(parts.CheckLeft, r.checkLeft) << r.name;
        EXPECT_EQ(parts.IconLeft, r.iconLeft) << r.name;
        EXPECT_EQ(parts.TextLeft, r.textLeft) << r.name;
    }
    EXPECT_EQ(RowCheckTop(21, 10, 15), 9);
    // The square includes its top-left corner (6, 9) and excludes its right edge at 6 + 15 = 21.
    EXPECT_TRUE(InSquare(6, 9, 6, 9, 15));
    EXPECT_FALSE(InSquare(21, 9, 6, 9, 15));
    EXPECT_FALSE(InSquare(5, 9, -1, 9, 15)) << "a part not drawn is never hit";
}

TEST(GridLayout, ScrollRanges) {
    const std::vector<std::int32_t> widths = {500, 70, 0, 160, 70, 600};
    // 1400 drawn at 1.0: 600 + 70 + 160 + 70 fit in 900, so 1 of 5 columns does not.
    EXPECT_EQ(HorizontalMaximum(widths, 900, 1.0), 10);
    // Positions start at 1 and step 5 for each non-zero column. The expectations agree with the
    // maximum being the position of the furthest first column plus 4: column 1 gives 6 + 4 = 10,
    // column 5 gives 21 + 4 = 25, and column 0 gives 1 + 4 = 5.
    EXPECT_EQ(HorizontalMaximum(widths, 900, 1.5), 25) << "only the last column fits at 1.5";
    EXPECT_EQ(HorizontalMaximum(widths, 5000, 1.0), 5);
    EXPECT_EQ(FirstColumnForPosition(widths, 1), 0);
    EXPECT_EQ(FirstColumnForPosition(widths, 6), 1);
    EXPECT_EQ(FirstColumnForPosition(widths, 11), 3) << "the zero-width column is skipped";
    EXPECT_EQ(PositionForFirstColumn(widths, 3), 11);
    EXPECT_EQ(PositionForFirstColumn(widths, 0), 1);
    EXPECT_EQ(VerticalMaximum(100, false, 20), 82);
    EXPECT_EQ(VerticalMaximum(100, true, 20), 83);
    // The last position shows the last row whole, with and without the bar.
    for (const bool bar : {false, true}) {
        // The first row is taken as the position less one, so the last position must leave row 99
        // whole.
        const int first = VerticalMaximum(100, bar, 20) - 1;
        EXPECT_EQ(LastFullyVisibleRow(first, 20, bar), 99) << bar;
    }
    // Without the bar, the last fully visible row here is the first row plus 18 (81 → 99 above).
    // So row 50 gives 50 − 18 = 32, and row 3 gives −15, which is raised to 0.
    EXPECT_EQ(FirstRowShowing(50, 10, 20, false), 32) << "below: becomes the last fully visible row";
    EXPECT_EQ(FirstRowShowing(15, 10, 20, false), 10) << "visible: unchanged";
    EXPECT_EQ(FirstRowShowing(3, 10, 20, false), 0) << "above: same formula, at least 0";
}

TEST(GridSelection, SpansAndVisibleFlags) {
    std::vector<std::int32_t> list;
    // The span covers both ends in ascending order even when the anchor (7) comes after the other
    // end (4).
    grid_selection::AssignSpan(list, 7, 4, 10);
    EXPECT_EQ(list, (std::vector<std::int32_t>{4, 5, 6, 7}));
    const std::vector<std::int32_t> scattered = {9, 2, 5};
    // Flags cover rows 2..5: rows 2 and 5 are set, and 9 lies outside the range and is ignored.
    EXPECT_EQ(grid_selection::VisibleFlags(scattered, 2, 4), (std::vector<char>{1, 0, 0, 1}));
    EXPECT_TRUE(grid_selection::RemoveFirst(list, 5));
    EXPECT_FALSE(grid_selection::RemoveFirst(list, 5));
    EXPECT_EQ(list, (std::vector<std::int32_t>{4, 6, 7}));
}

} // namespace
