// The grid's rows, cells, columns, check states, preview texts and header
// fields, all without a window.

#include "base/ObjectStream.h"
#include "base/ui/DisplayScale.h"
#include "lists/GridSelection.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using Grid = rg_QiaolunChaoLieKuang1;

// Counts SelectionChanged.
class SelectionSpy : public CBaseObject {
public:
    explicit SelectionSpy(Grid& grid) {
        grid.SelectionChanged.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t) {
                ++static_cast<SelectionSpy*>(owner)->count;
                return 0;
            },
            receiver);
    }
    int count = 0;
    CEventReceiverHandle receiver{this};
};

void AddColumns(Grid& grid, int count) {
    for (int i = 0; i < count; ++i) {
        grid.InsertColumn(-1, CWString(u"c"));
    }
}

std::vector<CWString> Cells(const Grid& grid, int row) {
    std::vector<CWString> cells;
    for (int column = 0; column < grid.GetColumnCount(); ++column) {
        cells.push_back(grid.GetCellText(row, column));
    }
    return cells;
}

std::vector<std::int32_t> Selected(const Grid& grid) {
    return {grid.SelectedRows.begin(), grid.SelectedRows.end()};
}

// InsertColumn returns the index it used: -1 appends, and an index past the end is clamped, so 99
// lands at 2. With NumberedTitles the 1-based position is prefixed when the column goes in and is
// never renumbered. "大小" took "1." at index 0 and keeps that prefix after "文件名" is inserted before
// it. A column inserted without a width gets 200, and an out-of-range title reads as empty.
TEST(GridColumns, InsertTitleAndWidth) {
    Grid grid;
    grid.NumberedTitles = 1;
    EXPECT_EQ(grid.InsertColumn(-1, CWString(u"大小"), 70), 0);
    EXPECT_EQ(grid.InsertColumn(0, CWString(u"文件名"), 500, 2), 0);
    EXPECT_EQ(grid.InsertColumn(99, CWString(u"所在文件夹")), 2);
    EXPECT_EQ(grid.GetColumnTitle(0), CWString(u"1.文件名"));
    EXPECT_EQ(grid.GetColumnTitle(1), CWString(u"1.大小")) << "numbered when inserted, not renumbered";
    EXPECT_EQ(grid.GetColumnTitle(2), CWString(u"3.所在文件夹"));
    EXPECT_EQ(grid.GetColumnTitle(3), CWString(u""));
    EXPECT_EQ(grid.GetColumn(0)->Width, 500);
    EXPECT_EQ(grid.GetColumn(0)->HeaderIcon, 2);
    EXPECT_EQ(grid.GetColumn(2)->Width, 200);

    // SetColumnTitle returns 1 when it stores the text and 0 for an index with no column. A title
    // set this way gets no number.
    EXPECT_EQ(grid.SetColumnTitle(1, CWString(u"Size")), 1);
    EXPECT_EQ(grid.GetColumnTitle(1), CWString(u"Size"));
    EXPECT_EQ(grid.SetColumnTitle(3, CWString(u"x")), 0);

    // Once the grid holds a row, InsertColumn refuses with -1 and the column count stays at three.
    grid.AddRow(CWString(u"a"));
    EXPECT_EQ(grid.InsertColumn(-1, CWString(u"late")), -1);
    EXPECT_EQ(grid.Columns.GetCount(), 3);
}

// With the scaled flag at 1 the stored width is the given width divided by DisplayScale and
// truncated, so 151 / 1.5 = 100.67 becomes 100. With the flag at 0 the width is stored as given. A
// column index past the last returns 0.
TEST(GridColumns, ScaledWidthIsDividedByTheDisplayScale) {
    struct Case {
        const char* name;
        double scale;
        int width;
        int scaled;
        int stored;
    };
    const Case cases[] = {
        {"logical at 1.0", 1.0, 151, 0, 151},
        {"device at 1.0", 1.0, 151, 1, 151},
        {"logical at 1.5", 1.5, 151, 0, 151},
        {"device at 1.5 truncates", 1.5, 151, 1, 100},
    };
    // DisplayScale is a global, so it is saved here and restored after the loop. The loop only
    // uses EXPECT, so the restore is always reached.
    const double saved = DisplayScale;
    for (const Case& c : cases) {
        DisplayScale = c.scale;
        Grid grid;
        AddColumns(grid, 1);
        EXPECT_EQ(grid.SetColumnWidth(0, c.width, c.scaled), 1) << c.name;
        EXPECT_EQ(grid.GetColumn(0)->Width, c.stored) << c.name;
        EXPECT_EQ(grid.SetColumnWidth(1, c.width, c.scaled), 0) << c.name;
    }
    DisplayScale = saved;
}

// The grid is built while DisplayScale is 1.5 and the global is restored before any check. The
// values checked are therefore the ones the grid took at construction.
TEST(GridDefaults, ScaledSizesAndRecordFormat) {
    const double saved = DisplayScale;
    DisplayScale = 1.5;
    Grid grid;
    DisplayScale = saved;
    EXPECT_EQ(grid.CheckBoxSize, 22);
    EXPECT_EQ(grid.Margin, 7);
    EXPECT_EQ(grid.RowHeaderSize, 14);
    EXPECT_EQ(grid.MarkerLength, 4);
    EXPECT_EQ(grid.RecordMarker.View(), std::string_view("\x01\x02\x03\x04"));
    EXPECT_EQ(grid.PreviewSeparator, CWString(u" ← "));
    EXPECT_EQ(grid.RowFont.Face, CWString(u"微软雅黑"));
    EXPECT_EQ(grid.HeaderFont.Size, 12);
}

// AddRow takes the text, icon, user value and then optional cell texts. A std::nullopt leaves no
// gap, so "b", nullopt, "d" fill columns 1 and 2, and column 3 reads empty. The selected icon
// defaults to -1 and the bold flag and check state to 0.
TEST(GridRows, AddRowSkipsOmittedTexts) {
    Grid grid;
    AddColumns(grid, 4);
    EXPECT_EQ(grid.AddRow(CWString(u"a"), 3, 42, u"b", std::nullopt, u"d"), 0);
    EXPECT_EQ(Cells(grid, 0), (std::vector<CWString>{u"a", u"b", u"d", u""}));
    EXPECT_EQ(grid.GetRowIcon(0), 3);
    EXPECT_EQ(grid.GetRowUserValue(0), 42);
    EXPECT_EQ(grid.GetRowSelectedIcon(0), -1);
    EXPECT_EQ(grid.GetRowBoldFlag(0), 0);
    EXPECT_EQ(grid.GetCheckState(0), 0);
}

// The last argument chooses where the row's cells come from. With 1 the text fills cell 0 and the
// array follows it. With 0 the array alone is used and the text is dropped. Columns beyond the
// supplied cells read empty.
TEST(GridRows, InsertRowCellSources) {
    struct Case {
        const char* name;
        std::vector<CWString> cells;
        int firstFromText;
        std::vector<CWString> expected;
    };
    const Case cases[] = {
        {"no cells: the text alone", {}, 1, {u"t", u"", u""}},
        {"text first", {u"x", u"y"}, 1, {u"t", u"x", u"y"}},
        {"cells alone", {u"x", u"y"}, 0, {u"x", u"y", u""}},
    };
    for (const Case& c : cases) {
        Grid grid;
        AddColumns(grid, 3);
        CMStringArray cells;
        for (const CWString& cell : c.cells) {
            cells.Add(cell);
        }
        EXPECT_EQ(grid.InsertRow(0, CWString(u"t"), -1, 0, cells, c.firstFromText), 0) << c.name;
        EXPECT_EQ(Cells(grid, 0), c.expected) << c.name;
    }
}

// Insert indices are clamped to [0, count], so -5 on an empty grid gives 0 and 7 on one row gives
// 1. DeleteRow returns 0 when the index equals the count or is negative.
TEST(GridRows, InsertPositionsAndDeletes) {
    Grid grid;
    AddColumns(grid, 1);
    EXPECT_EQ(grid.InsertRow(-5, CWString(u"b")), 0);
    EXPECT_EQ(grid.InsertRow(7, CWString(u"c")), 1);
    EXPECT_EQ(grid.InsertRow(0, CWString(u"a")), 0);
    EXPECT_EQ(grid.InsertRow(3, CWString(u"d")), 3) << "index = count appends";
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetCellText(0, 0), CWString(u"a"));
    EXPECT_EQ(grid.GetCellText(3, 0), CWString(u"d"));

    EXPECT_EQ(grid.DeleteRow(4), 0);
    EXPECT_EQ(grid.DeleteRow(-1), 0);
    EXPECT_EQ(grid.DeleteRow(1), 1);
    EXPECT_EQ(Cells(grid, 1), (std::vector<CWString>{u"c"}));

    // The rows here are a, c, d. DeleteRows removes each listed row once and skips duplicates and
    // out-of-range indices. Rows 0 and 2 go, the count is 2, and only c is left.
    const std::int32_t doomed[] = {2, 0, 2, 9};
    EXPECT_EQ(grid.DeleteRows(doomed), 2);
    ASSERT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetCellText(0, 0), CWString(u"c"));
    EXPECT_EQ(grid.GetFirstRowRecord(), grid.GetRowRecord(0));

    grid.ClearRows();
    EXPECT_EQ(grid.GetRowCount(), 0);
    EXPECT_TRUE(grid.GetFirstRowRecord().IsEmpty());
}

// The row's record stores only the two cells it was given. Reading column 3 gives empty text, and
// a colour of -1 means none is set. Writing column 3 fills the missing column 2 with an empty
// cell.
TEST(GridCells, ReadAndWrite) {
    Grid grid;
    AddColumns(grid, 4);
    grid.AddRow(CWString(u"name"), 1, 0, u"folder");
    EXPECT_EQ(grid.GetCellText(0, 3), CWString(u"")) << "the record holds two cells";
    EXPECT_EQ(grid.GetCellTextColour(0, 3), -1);
    ASSERT_EQ(grid.SetCellText(0, 3, CWString(u"x")), 1);
    EXPECT_EQ(Cells(grid, 0), (std::vector<CWString>{u"name", u"folder", u"", u"x"}));

    // Replacing cell 0 with a longer text keeps the cell's colours and the row's check state and
    // icon.
    ASSERT_EQ(grid.SetCellColours(0, 0, 0x0000FF, 0xEEEEEE), 1);
    ASSERT_EQ(grid.SetCheckState(0, 1), 1);
    ASSERT_EQ(grid.SetCellText(0, 0, CWString(u"新名字.txt")), 1);
    EXPECT_EQ(Cells(grid, 0), (std::vector<CWString>{u"新名字.txt", u"folder", u"", u"x"}));
    EXPECT_EQ(grid.GetCellTextColour(0, 0), 0x0000FF);
    EXPECT_EQ(grid.GetCellBackColour(0, 0), 0xEEEEEE);
    EXPECT_EQ(grid.GetCheckState(0), 1);
    EXPECT_EQ(grid.GetRowIcon(0), 1);

    // When a byte block is passed, GetCellText returns empty text and puts the cell's UTF-16 units
    // into the block as little-endian bytes. Six units give 12 bytes.
    CMemBlock bytes;
    EXPECT_EQ(grid.GetCellText(0, 1, &bytes), CWString(u""));
    EXPECT_EQ(bytes.View(), std::string_view("f\0o\0l\0d\0e\0r\0", 12));

    EXPECT_EQ(grid.SetCellText(1, 0, CWString(u"x")), 0);
    EXPECT_EQ(grid.SetCellText(0, 4, CWString(u"x")), 0) << "beyond the columns";
    EXPECT_EQ(grid.SetCellText(0, -1, CWString(u"x")), 0);
    EXPECT_EQ(grid.GetCellText(0, 4), CWString(u""));
    EXPECT_EQ(grid.GetCellText(-1, 0), CWString(u""));
    EXPECT_EQ(grid.GetRecordCellText(grid.GetRowRecord(0), 1), CWString(u"folder"));
}

// Header getters on a row that does not exist return -1 for the icon and 0 for the bold flag and
// check state, and the setters return 0. After a row exists, a negative user value round-trips and
// header writes leave the cell text untouched.
TEST(GridCells, HeaderFieldsOfBadRows) {
    Grid grid;
    AddColumns(grid, 1);
    EXPECT_EQ(grid.GetRowIcon(0), -1);
    EXPECT_EQ(grid.GetRowBoldFlag(0), 0);
    EXPECT_EQ(grid.GetCheckState(0), 0);
    EXPECT_EQ(grid.SetCheckState(0, 1), 0);
    EXPECT_EQ(grid.SetRowUserValue(0, 1), 0);
    grid.AddRow(CWString(u"a"));
    EXPECT_EQ(grid.SetRowUserValue(0, -7), 1);
    EXPECT_EQ(grid.SetRowBoldFlag(0, 1), 1);
    EXPECT_EQ(grid.SetRowSelectedIcon(0, 4), 1);
    EXPECT_EQ(grid.GetRowUserValue(0), -7);
    EXPECT_EQ(grid.GetRowBoldFlag(0), 1);
    EXPECT_EQ(grid.GetRowSelectedIcon(0), 4);
    EXPECT_EQ(grid.GetCellText(0, 0), CWString(u"a"));
}

// With the third argument at 1, state 255 moves to the next state. Mode 2 wraps 1 back to 0, mode
// 3 wraps 2 back to 0, and any other mode just increments. Any other state is stored as given,
// even 2 in mode 2.
TEST(GridCheckStates, NextStateWrapsByMode) {
    struct Case {
        const char* name;
        int mode;
        int start;
        int state;
        int expected;
    };
    const Case cases[] = {
        {"mode 2: 0 -> 1", 2, 0, 255, 1},      {"mode 2: 1 -> 0", 2, 1, 255, 0},
        {"mode 3: 1 -> 2", 3, 1, 255, 2},      {"mode 3: 2 -> 0", 3, 2, 255, 0},
        {"other mode: no wrap", 4, 2, 255, 3}, {"explicit 3: no check box", 2, 0, 3, 3},
        {"explicit 2 in mode 2", 2, 0, 2, 2},
    };
    for (const Case& c : cases) {
        Grid grid;
        AddColumns(grid, 1);
        grid.CheckMode = c.mode;
        grid.AddRow(CWString(u"a"));
        ASSERT_EQ(grid.SetCheckState(0, c.start), 1) << c.name;
        ASSERT_EQ(grid.SetCheckState(0, c.state, 1), 1) << c.name;
        EXPECT_EQ(grid.GetCheckState(0), c.expected) << c.name;
    }
}

// Seven rows with rows 3 and 5 selected. The spy is bound after the selection is set up, so only
// changes made through the grid are counted.
TEST(GridSelection, IndicesMoveWithTheirRows) {
    Grid grid;
    AddColumns(grid, 1);
    for (const char16_t* name : {u"r0", u"r1", u"r2", u"r3", u"r4", u"r5", u"r6"}) {
        grid.AddRow(CWString(name));
    }
    grid.MultiSelect = 1;
    grid.SelectedRows.Add(3);
    grid.SelectedRows.Add(5);
    SelectionSpy spy(grid);

    // Deleting selected row 3 drops its index and shifts 5 down to 4, with a single notification.
    EXPECT_EQ(grid.DeleteRow(3), 1);
    EXPECT_EQ(Selected(grid), (std::vector<std::int32_t>{4})) << "r5 stays selected";
    EXPECT_EQ(grid.GetCellText(4, 0), CWString(u"r5"));
    EXPECT_EQ(spy.count, 1);

    grid.InsertRow(0, CWString(u"new"));
    EXPECT_EQ(Selected(grid), (std::vector<std::int32_t>{5}));
    EXPECT_EQ(grid.GetCellText(5, 0), CWString(u"r5"));

    // None of rows 0 to 2 is selected, yet the selected row's index still drops by three, from 5
    // to 2.
    const std::int32_t doomed[] = {0, 1, 2};
    EXPECT_EQ(grid.DeleteRows(doomed), 3);
    EXPECT_EQ(Selected(grid), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(grid.GetCellText(2, 0), CWString(u"r5"));
    EXPECT_EQ(spy.count, 2) << "one notification for the whole range";

    // With single selection CurrentRow is the tracked row. It drops by one when an earlier row is
    // deleted and becomes -1 when its own row is deleted.
    grid.MultiSelect = 0;
    grid.CurrentRow = 2;
    grid.DeleteRow(0);
    EXPECT_EQ(grid.CurrentRow, 1);
    grid.DeleteRow(1);
    EXPECT_EQ(grid.CurrentRow, -1) << "the current row was deleted";

    // ClearRows empties SelectedRows, sets CurrentRow to -1 and raises one more notification.
    grid.MultiSelect = 1;
    grid.SelectedRows.Add(0);
    grid.CurrentRow = 0;
    grid.ClearRows();
    EXPECT_TRUE(grid.SelectedRows.IsEmpty());
    EXPECT_EQ(grid.CurrentRow, -1);
    EXPECT_EQ(spy.count, 3);
}

// ResetRows leaves the three preview rows unset, which differs from an empty preview. Row 0 stays
// unset, row 1 gets a text and row 2 gets an empty text.
TEST(GridPreview, PreviewTextSeparatorAndCell) {
    Grid grid;
    AddColumns(grid, 2);
    for (const char16_t* name : {u"a.txt", u"b.txt", u"c.txt", u"d.txt"}) {
        grid.AddRow(CWString(name), -1, 0, u"/home");
    }
    grid.PreviewTexts.RowCount = 3;
    grid.PreviewTexts.ResetRows();
    grid.PreviewTexts.SetRow(1, CWString(u"B.txt"));
    grid.PreviewTexts.SetRow(2, CWString(u""));

    // While PreviewColumn is -1 the display text is the cell text. Once it names a column, a row
    // with a preview shows the preview, PreviewSeparator and then the cell. Unset rows, rows past
    // RowCount and other columns show the plain cell.
    EXPECT_EQ(grid.GetDisplayText(1, 0), CWString(u"b.txt")) << "PreviewColumn -1";
    grid.PreviewColumn = 0;
    EXPECT_EQ(grid.GetDisplayText(0, 0), CWString(u"a.txt"));
    EXPECT_EQ(grid.GetDisplayText(1, 0), CWString(u"B.txt ← b.txt"));
    EXPECT_EQ(grid.GetDisplayText(2, 0), CWString(u" ← c.txt")) << "an empty preview counts";
    EXPECT_EQ(grid.GetDisplayText(3, 0), CWString(u"d.txt")) << "beyond the preview rows";
    EXPECT_EQ(grid.GetDisplayText(1, 1), CWString(u"/home"));

    // The preview of b.txt follows its row.
    grid.DeleteRow(0);
    EXPECT_EQ(grid.GetDisplayText(0, 0), CWString(u"B.txt ← b.txt"));
    EXPECT_EQ(grid.GetDisplayText(1, 0), CWString(u" ← c.txt"));
    grid.InsertRow(0, CWString(u"z.txt"));
    EXPECT_EQ(grid.GetDisplayText(0, 0), CWString(u"z.txt"));
    EXPECT_EQ(grid.GetDisplayText(1, 0), CWString(u"B.txt ← b.txt"));

    grid.ClearRows();
    grid.AddRow(CWString(u"fresh"));
    EXPECT_EQ(grid.GetDisplayText(0, 0), CWString(u"fresh")) << "a new list inherits no preview";
}

// AddRowIcon returns the new icon's index, or -1 when neither the bytes nor the picture give an
// image. The sizes expected match the larger side of each picture: 16 for 16 by 12, and 20 for the
// 8 by 20 header icon. After the empty picture fails, the expected list is empty and the size 0.
TEST(GridIcons, PictureSizeDecides) {
    Grid grid;
    EXPECT_EQ(grid.AddRowIcon(CMemBlock(), nullptr), -1) << "nothing decodes";
    const rg_WeiTuDuiXiangLei icon = rg_WeiTuDuiXiangLei::Create(16, 12);
    EXPECT_EQ(grid.AddRowIcon(CMemBlock(), &icon), 0);
    EXPECT_EQ(grid.AddRowIcon(CMemBlock(), &icon), 1);
    EXPECT_EQ(grid.RowIconSize, 16);
    const rg_WeiTuDuiXiangLei empty;
    EXPECT_EQ(grid.AddRowIcon(CMemBlock(), &empty), -1);
    EXPECT_TRUE(grid.RowIcons.empty());
    EXPECT_EQ(grid.RowIconSize, 0);

    const std::vector<std::uint8_t> png = rg_WeiTuDuiXiangLei::Create(8, 20).ToPng();
    EXPECT_EQ(grid.AddHeaderIcon(CMemBlock(png.data(), static_cast<int>(png.size()))), 0);
    EXPECT_EQ(grid.HeaderIconSize, 20);
}

// CopyFrom and a save-then-load round trip must both carry titles, including numbered ones, row
// records, selection, preview column, background colour and check states. Neither shares its
// GridLock with the source.
TEST(GridObject, CopyAndStreamKeepColumnsRowsAndSettings) {
    Grid grid;
    grid.NumberedTitles = 1;
    AddColumns(grid, 2);
    grid.AddRow(CWString(u"名字"), 2, 9, u"folder");
    grid.SetCheckState(0, 2);
    grid.MultiSelect = 1;
    grid.SelectedRows.Add(0);
    grid.PreviewColumn = 0;
    grid.BackgroundColour = 0x123456;

    Grid copy;
    copy.CopyFrom(grid);
    CMemBlock saved;
    {
        // The writer lives in its own block, so it is finished before a reader opens the same
        // memory block.
        ObjectStream writer = ObjectStream::Writer(saved);
        grid.SaveToStream(writer);
        ASSERT_TRUE(writer.IsGood());
    }
    Grid loaded;
    {
        ObjectStream reader = ObjectStream::Reader(saved);
        loaded.LoadFromStream(reader);
        ASSERT_TRUE(reader.IsGood());
    }
    for (const Grid* other : {&copy, &loaded}) {
        EXPECT_EQ(other->GetColumnTitle(1), CWString(u"2.c"));
        EXPECT_EQ(other->GetRowRecord(0), grid.GetRowRecord(0));
        EXPECT_EQ(other->SelectedRows.GetList(), grid.SelectedRows.GetList());
        EXPECT_EQ(other->PreviewColumn, 0);
        EXPECT_EQ(other->BackgroundColour, 0x123456u);
        EXPECT_EQ(other->GetCheckState(0), 2);
        EXPECT_FALSE(other->GridLock.SharesLockWith(grid.GridLock));
    }
    // Equals is true for the grid itself and false for a copy with the same content, so equal
    // content alone does not make it true.
    EXPECT_FALSE(copy.Equals(&grid));
    EXPECT_TRUE(grid.Equals(&grid));
}

// A span of rows selects only rows the list holds, whatever its ends: an
// empty list or a span wholly outside selects nothing, and what the list held
// before is replaced.
TEST(GridSelection, SpansHoldOnlyRowsTheListHas) {
    // AssignSpan replaces the whole list with the rows from the smaller end to the larger end,
    // inclusive and clipped to [0, count). The starting list {9, -1} shows that nothing old
    // survives. INT_MIN to INT_MAX with three rows must give exactly 0, 1, 2.
    struct Case {
        const char* what;
        int a;
        int b;
        int count;
        std::vector<std::int32_t> selected;
    };
    const Case cases[] = {
        {"all of an empty list", 0, -1, 0, {}},
        {"row 0 of an empty list", 0, 0, 0, {}},
        {"from below the first row", -2, 1, 4, {0, 1}},
        {"wholly below the first row", -3, -1, 4, {}},
        {"past the last row", 2, 9, 4, {2, 3}},
        {"wholly past the last row", 4, 6, 4, {}},
        {"reversed", 3, 1, 4, {1, 2, 3}},
        {"reversed over both ends", 7, -5, 4, {0, 1, 2, 3}},
        {"one row", 2, 2, 4, {2}},
        {"the farthest ends", INT_MIN, INT_MAX, 3, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<std::int32_t> list = {9, -1};
        grid_selection::AssignSpan(list, c.a, c.b, c.count);
        EXPECT_EQ(list, c.selected) << c.what;
    }
    // A list an owner wrote: the rows that exist, in its order.
    const std::vector<std::int32_t> written = {3, -1, 0, 4, 2, 7};
    // ExistingRows keeps only the entries in [0, count) and keeps their order, so {3, -1, 0, 4, 2,
    // 7} with four rows gives {3, 0, 2}.
    EXPECT_EQ(grid_selection::ExistingRows(written, 4), (std::vector<std::int32_t>{3, 0, 2}));
    EXPECT_TRUE(grid_selection::ExistingRows(written, 0).empty());
}

} // namespace
