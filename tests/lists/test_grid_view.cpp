// The grid in a window, headless: painted pixels of the header, selected
// rows, check boxes and the preview column; scrolling by wheel, keys and the
// bar; selection by click, Ctrl, Shift and keys; check toggling; in-place
// editing; double clicks and header clicks; repaints asked from a worker
// thread; and a screenshot of the main file list's columns.

#include "base/Clock.h"
#include "base/MessagePump.h"
#include "base/ShownName.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/InputState.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "base/ui/detail/WindowBridge.h"
#include "controls/TextMeasure.h"
#include "lists/GridLayout.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Grid = rg_QiaolunChaoLieKuang1;
constexpr int kDeadlineMs = 5000;

class Host : public CWinForm {
public:
    int DesignedWidth() const override { return 900; }
    int DesignedHeight() const override { return 600; }
};

// Records the grid's events as text lines.
class Recorder : public CBaseObject {
public:
    explicit Recorder(Grid& grid) {
        grid.SelectionChanged.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t) { return Log(o, "SelectionChanged"); }, receiver);
        grid.RowClicked.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, int row, int how) {
                return Log(o, "RowClicked " + std::to_string(row) + " " + std::to_string(how));
            },
            receiver);
        grid.CheckChanged.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, int row, int state) {
                return Log(o, "CheckChanged " + std::to_string(row) + " " + std::to_string(state));
            },
            receiver);
        grid.DoubleClicked.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, int row, int column) {
                return Log(o, "DoubleClicked " + std::to_string(row) + " " + std::to_string(column));
            },
            receiver);
        grid.BindHeaderClickEvent([](CBaseObject* o, CBaseObject*, std::intptr_t,
                                     int column) { return Log(o, "HeaderClicked " + std::to_string(column)); },
                                  receiver);
        grid.EditStarting.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, int row, int column, int how, std::int32_t&) {
                Log(o,
                    "EditStarting " + std::to_string(row) + " " + std::to_string(column) + " " + std::to_string(how));
                return static_cast<Recorder*>(o)->vetoEdit;
            },
            receiver);
        grid.CellEdited.Bind(
            [](CBaseObject* o, CBaseObject*, std::intptr_t, int row, int column, const CWString& before,
               const CWString& after) {
                Log(o, "CellEdited " + std::to_string(row) + " " + std::to_string(column) + " " + before.ToUtf8() +
                           " " + after.ToUtf8());
                return static_cast<Recorder*>(o)->keepOld;
            },
            receiver);
    }
    static int Log(CBaseObject* o, const std::string& line) {
        static_cast<Recorder*>(o)->log.push_back(line);
        return 0;
    }
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
    std::vector<std::string> log;
    int vetoEdit = 0;
    int keepOld = 0;
    CEventReceiverHandle receiver{this};
};

class GridView : public testing::Test {
protected:
    void SetUp() override {
        rg_ui::SetKeyStateForTests([this](int key) { return keys.count(key) ? 1 : 0; });
        rg_ui::SetCursorPositionForTests([this] { return cursor; });
        SetClockForTests([this] { return now; });
        ASSERT_TRUE(host.CreateForm());
        host.Show();
    }
    void TearDown() override {
        grid.DestroyWnd();
        host.DestroyWnd();
        ResetClockAndSleeperForTests();
        rg_ui::SetKeyStateForTests({});
        rg_ui::SetCursorPositionForTests({});
    }

    // Five columns like the main file list, `rows` rows, painted once.
    void Build(int rows, int width = 880, int height = 400) {
        for (const auto& [title, w] : std::vector<std::pair<const char16_t*, int>>{
                 {u"文件名", 200}, {u"大小", 70}, {u"修改时间", 160}, {u"字数", 70}, {u"所在文件夹", 300}}) {
            grid.InsertColumn(-1, CWString(title), w);
        }
        for (int i = 0; i < rows; ++i) {
            CWString name(u"file");
            name.AppendInt(i);
            name += u".txt";
            grid.AddRow(name, -1, i, u"1 KB", u"2024-01-02 03:04:05", u"12", u"/home/user/docs");
        }
        ASSERT_TRUE(grid.Create(&host, 5, 5, width, height));
        ASSERT_TRUE(WaitWithMessagesUntil([&] { return grid.Shown == 1 && grid.VisibleRows > 0; }, kDeadlineMs));
        grid.PaintRows(-1, -1, 0, 0, 0, 0);
    }

    int Pitch() const { return grid.RowPitch(); }
    // A point inside visible row position i, column 1 (no check box there).
    int RowY(int i) const { return i * Pitch() + Pitch() / 2; }
    int CellX(int column) const {
        const int left = column == 0 ? 0 : grid.DrawnRightEdges[std::size_t(column) - 1];
        return left + 30;
    }

    void Click(int x, int y, unsigned down = WM_LBUTTONDOWN, unsigned up = WM_LBUTTONUP) {
        grid.RowsEventSurface.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(x, y));
        grid.RowsEventSurface.SendMessage(down, MK_LBUTTON, MakeLParam(x, y));
        grid.RowsEventSurface.SendMessage(up, 0, MakeLParam(x, y));
    }
    void ClickRow(int i, std::set<int> held = {}) {
        keys = held;
        Click(CellX(1), RowY(i));
        keys.clear();
    }
    void Key(int key, std::set<int> held = {}) {
        keys = held;
        grid.RowsEventSurface.SendMessage(WM_KEYDOWN, static_cast<std::uintptr_t>(key), 0);
        keys.clear();
    }
    std::vector<std::int32_t> Selected() const { return {grid.SelectedRows.begin(), grid.SelectedRows.end()}; }
    COLORREF RowsPixel(int x, int y) const { return grid.RowsEventSurface.GetPixel(x, y); }

    // Gives the rows the keyboard focus; false when they did not take it.
    bool FocusRows() {
        rg_ui::detail::ControlAccess::Widget(host)->activateWindow();
        grid.RowsEventSurface.SetFocus();
        PumpMessages();
        return grid.RowsEventSurface.HasFocus();
    }
    // The visible row positions the focus mark frames: those whose pixels
    // change when the list gives the focus away (it has it again after).
    std::vector<int> FramedRows() {
        QWidget* window = rg_ui::detail::ControlAccess::Widget(host);
        const int pitch = Pitch();
        const int rows = std::min(grid.VisibleRows, grid.GetRowCount() - grid.FirstVisibleRow);
        const auto picture = [&] {
            std::vector<COLORREF> pixels;
            for (int y = 0; y < rows * pitch; ++y) {
                for (int x = 0; x < 400; x += 2) {
                    pixels.push_back(RowsPixel(x, y));
                }
            }
            return pixels;
        };
        const std::vector<COLORREF> focused = picture();
        window->setFocus();
        PumpMessages();
        EXPECT_FALSE(grid.RowsEventSurface.HasFocus());
        const std::vector<COLORREF> plain = picture();
        EXPECT_TRUE(FocusRows());
        std::vector<int> framed;
        const std::size_t perRow = focused.size() / std::size_t(std::max(1, rows));
        for (int row = 0; row < rows; ++row) {
            int changed = 0;
            for (std::size_t i = std::size_t(row) * perRow; i < std::size_t(row + 1) * perRow; ++i) {
                changed += focused[i] != plain[i] ? 1 : 0;
            }
            if (changed > 20) {
                framed.push_back(row);
            }
        }
        return framed;
    }

    Host host;
    Grid grid;
    std::set<int> keys;
    rg_ui::CursorPosition cursor{0, 0};
    std::uint64_t now = 100000;
};

TEST_F(GridView, PaintsHeaderSelectionChecksAndGridLines) {
    grid.CheckBoxes = 1;
    grid.HeaderCheckBox = 1;
    grid.MultiSelect = 1;
    Build(10);
    grid.SetCheckState(1, 1);
    grid.SelectedRows.Add(2);
    grid.PaintRows(-1, -1, 0, 0, 0, 0);
    const int pitch = Pitch();
    const int header = grid.HeaderStripHeight();
    EXPECT_EQ(grid.HeaderPainter.GetPixel(100, header / 2 + 8), COLORREF(0xDBEAEB)) << "header cell fill";
    EXPECT_EQ(grid.HeaderPainter.GetPixel(grid.DrawnRightEdges.back() + 20, 5), COLORREF(0xF0F0F0))
        << "after the last column";
    EXPECT_EQ(grid.HeaderPainter.GetPixel(0, 5), COLORREF(0xB99D7F)) << "cell outline";
    // Row 2 selected: its fill runs across the drawn columns; row 3 is white.
    EXPECT_EQ(RowsPixel(CellX(1) + 25, 2 * pitch + 3), COLORREF(0xECECEC));
    EXPECT_EQ(RowsPixel(CellX(1) + 25, 3 * pitch + 3), COLORREF(0xFFFFFF));
    EXPECT_EQ(RowsPixel(CellX(1), pitch), COLORREF(0xC7C7C7)) << "line below row 0";
    EXPECT_EQ(RowsPixel(grid.DrawnRightEdges[0], 5 * pitch + 5), COLORREF(0xC7C7C7)) << "column line";
    // Check glyphs: blue outline, red inside when checked, white when not.
    const grid_layout::CellParts parts =
        grid_layout::LayoutCellParts(0, grid.DrawnRightEdges[0], grid.Margin, true, grid.CheckBoxSize, false, 0);
    const int top = grid_layout::RowCheckTop(grid.RowHeight, grid.RowSpacing, grid.CheckBoxSize);
    const int centre = grid.CheckBoxSize / 2;
    EXPECT_EQ(RowsPixel(parts.CheckLeft, pitch + top + centre), COLORREF(0xFF0000));
    EXPECT_EQ(RowsPixel(parts.CheckLeft + centre, pitch + top + centre), COLORREF(0x0000FF));
    EXPECT_EQ(RowsPixel(parts.CheckLeft + centre, top + centre), COLORREF(0xFFFFFF));
    // A row whose check state is 3 has no glyph.
    grid.SetCheckState(0, 3);
    int blue = 0;
    for (int y = top; y < top + grid.CheckBoxSize; ++y) {
        for (int x = parts.CheckLeft; x < parts.CheckLeft + grid.CheckBoxSize; ++x) {
            blue += RowsPixel(x, y) == COLORREF(0xFF0000) ? 1 : 0;
        }
    }
    EXPECT_EQ(blue, 0);
}

// Tab, pressed in the window, gives the list the focus: the current row
// shows a dotted mark, which goes again with the focus.
TEST_F(GridView, TheFocusedListMarksItsCurrentRow) {
    Build(20);
    ClickRow(2);
    QWidget* window = rg_ui::detail::ControlAccess::Widget(host);
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    window->setFocus();
    PumpMessages();
    ASSERT_FALSE(grid.RowsEventSurface.HasFocus());
    const auto rowPixels = [&] {
        std::vector<COLORREF> pixels;
        for (int y = RowY(2) - Pitch() / 2; y < RowY(2) + Pitch() / 2; ++y) {
            for (int x = 0; x < 400; ++x) {
                pixels.push_back(RowsPixel(x, y));
            }
        }
        return pixels;
    };
    const auto changed = [](const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
        int n = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            n += a[i] != b[i] ? 1 : 0;
        }
        return n;
    };
    const std::vector<COLORREF> unfocused = rowPixels();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &tab);
    PumpMessages();
    ASSERT_TRUE(grid.RowsEventSurface.HasFocus());
    EXPECT_GT(changed(rowPixels(), unfocused), 20) << "a dotted frame around the current row";
    window->setFocus();
    PumpMessages();
    EXPECT_EQ(changed(rowPixels(), unfocused), 0) << "gone with the focus";
}

// In a list of many selected rows the dotted focus mark stands on the row
// the user acted on last: pressed with either button, with or without Ctrl
// or Shift, or reached by an arrow key; the rows' repaints leave the list's
// frame whole. Each step of the table starts where the one before left the
// list.
TEST_F(GridView, TheFocusMarkFollowsTheRowActedOn) {
    grid.MultiSelect = 1;
    Build(20);
    ASSERT_GT(grid.VisibleRows, 9) << "the rows acted on are shown";
    ASSERT_TRUE(FocusRows());
    const auto rightPress = [&](int row) { Click(CellX(1), RowY(row), WM_RBUTTONDOWN, WM_RBUTTONUP); };
    std::vector<std::int32_t> all(20);
    std::iota(all.begin(), all.end(), 0);
    struct Step {
        const char* what;
        std::function<void()> act;
        int framed;
        std::vector<std::int32_t> selected;
    };
    const Step steps[] = {
        {"a click", [&] { ClickRow(1); }, 1, {1}},
        {"a ctrl click adds a row", [&] { ClickRow(3, {VK_CONTROL}); }, 3, {1, 3}},
        {"a shift click spans from the first selected row", [&] { ClickRow(6, {VK_SHIFT}); }, 6, {1, 2, 3, 4, 5, 6}},
        {"a ctrl click takes a row out", [&] { ClickRow(2, {VK_CONTROL}); }, 2, {1, 3, 4, 5, 6}},
        {"a right press on another row", [&] { rightPress(7); }, 7, {7}},
        {"Down", [&] { Key(VK_DOWN); }, 8, {8}},
        {"Up twice",
         [&] {
             Key(VK_UP);
             Key(VK_UP);
         },
         6,
         {6}},
        {"ctrl+A leaves the mark", [&] { Key('A', {VK_CONTROL}); }, 6, all},
        {"a right press on a selected row", [&] { rightPress(3); }, 3, {3}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        PumpMessages();
        EXPECT_EQ(Selected(), step.selected);
        EXPECT_EQ(FramedRows(), std::vector<int>{step.framed});
        // The partly shown last row is painted inside the list's frame.
        int frameBreaks = 0;
        for (int x = 1; x < 400; ++x) {
            frameBreaks += RowsPixel(x, grid.RowsEventSurface.GetHeight() - 1) != grid.BorderColour ? 1 : 0;
        }
        EXPECT_EQ(frameBreaks, 0) << "the frame's bottom line under the last row";
        if (&step == &steps[3]) {
            // The mark on the row a ctrl click took out, between selected rows.
            const std::filesystem::path dir = RG_ARTIFACT_DIR;
            std::filesystem::create_directories(dir);
            const std::vector<std::uint8_t> png = rg_ui::GrabWindowImage(host).ToPng();
            std::ofstream(dir / "grid_focus_mark.png", std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
    }
}

// After a Ctrl or a Shift click the focus mark stands on the row clicked, and
// every moving key goes from there, not from the first selected row: without
// Shift the row reached alone is selected; with Shift the selection spans from
// the anchor (the row a click without Shift, or a Ctrl click, left) to it.
TEST_F(GridView, KeysMoveFromTheRowInFocus) {
    grid.MultiSelect = 1;
    Build(60);
    ASSERT_GT(grid.VisibleRows, 9) << "the rows clicked are shown";
    ASSERT_TRUE(FocusRows());
    constexpr int kFirst = 20; // scrolled, so Home and Page Up move the rows shown
    constexpr int kFocus = kFirst + 8;
    const int page = std::max(1, grid.VisibleRows - 2 - (grid.IsHorizontalBarShown() ? 1 : 0));
    ASSERT_LT(page, kFocus) << "Page Up stops short of row 0";
    ASSERT_LT(kFocus + page, 59) << "Page Down stops short of the last row";
    const auto span = [](int a, int b) {
        std::vector<std::int32_t> rows(std::size_t(std::abs(b - a) + 1));
        std::iota(rows.begin(), rows.end(), std::min(a, b));
        return rows;
    };
    struct Start {
        const char* what;
        int held; // the key held for the second click
        int anchor;
        std::vector<std::int32_t> selected;
    };
    const Start starts[] = {
        {"ctrl click", VK_CONTROL, kFocus, {kFirst + 2, kFocus}},
        {"shift click", VK_SHIFT, kFirst + 2, span(kFirst + 2, kFocus)},
    };
    const struct {
        const char* name;
        int key;
        int reached;
    } moves[] = {
        {"Up", VK_UP, kFocus - 1},
        {"Down", VK_DOWN, kFocus + 1},
        {"Page Up", VK_PRIOR, kFocus - page},
        {"Page Down", VK_NEXT, kFocus + page},
        {"Home", VK_HOME, 0},
        {"End", VK_END, 59},
    };
    for (const Start& start : starts) {
        for (const auto& move : moves) {
            for (const bool shift : {false, true}) {
                SCOPED_TRACE(std::string(start.what) + ", then " + (shift ? "Shift+" : "") + move.name);
                grid.VerticalBar.SetPosition(kFirst + 1);
                ASSERT_EQ(grid.FirstVisibleRow, kFirst);
                ClickRow(2);
                ClickRow(8, {start.held});
                ASSERT_EQ(Selected(), start.selected);
                ASSERT_EQ(grid.CurrentRow, kFocus);
                Key(move.key, shift ? std::set<int>{VK_SHIFT} : std::set<int>{});
                PumpMessages();
                EXPECT_EQ(grid.CurrentRow, move.reached);
                EXPECT_EQ(Selected(),
                          shift ? span(start.anchor, move.reached) : std::vector<std::int32_t>{move.reached});
                EXPECT_EQ(FramedRows(), std::vector<int>{move.reached - grid.FirstVisibleRow});
            }
        }
    }
    // Shift goes on from the same anchor; a move without it sets a new one.
    grid.VerticalBar.SetPosition(kFirst + 1);
    ClickRow(2);
    ClickRow(8, {VK_SHIFT});
    Key(VK_DOWN, {VK_SHIFT});
    Key(VK_DOWN, {VK_SHIFT});
    EXPECT_EQ(Selected(), span(kFirst + 2, kFocus + 2));
    Key(VK_DOWN);
    Key(VK_UP, {VK_SHIFT});
    EXPECT_EQ(Selected(), span(kFocus + 2, kFocus + 3));
    EXPECT_EQ(grid.CurrentRow, kFocus + 2);
}

TEST_F(GridView, PreviewColumnShowsPreviewSeparatorAndCellInTheTip) {
    Build(3);
    grid.PreviewTexts.RowCount = 3;
    grid.PreviewTexts.ResetRows();
    grid.PreviewTexts.SetRow(1, CWString(u"new-name-that-is-long-enough-to-be-cut-in-a-narrow-column.txt"));
    grid.PreviewColumn = 0;
    grid.PaintRows(-1, -1, 0, 0, 0, 0);
    const std::int32_t key = PackLowWords(1, 0);
    EXPECT_EQ(grid.CellTips.Get(key),
              CWString(u"new-name-that-is-long-enough-to-be-cut-in-a-narrow-column.txt ← file1.txt"));
    EXPECT_EQ(grid.CellTips.Get(PackLowWords(0, 0)), CWString()) << "a row without preview fits";
    // The tip follows the mouse onto that cell.
    grid.RowsEventSurface.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(40, RowY(1)));
    EXPECT_EQ(grid.HotCell, (GridCell{1, 0}));
}

TEST_F(GridView, ClickCtrlAndShiftSelectAsDesigned) {
    grid.MultiSelect = 1;
    Build(10);
    Recorder rec(grid);
    ClickRow(2, {VK_CONTROL});
    ClickRow(5, {VK_CONTROL});
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{2, 5}));
    ClickRow(5, {VK_CONTROL});
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{2})) << "Ctrl click on a selected row removes it";
    ClickRow(7);
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{7}));
    ClickRow(4, {VK_SHIFT});
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{4, 5, 6, 7}));
    EXPECT_EQ(rec.log.back(), "RowClicked 4 1");
    // Painted: rows 4..7 selected, row 3 not.
    EXPECT_EQ(RowsPixel(CellX(1) + 25, 5 * Pitch() + 3), COLORREF(0xECECEC));
    EXPECT_EQ(RowsPixel(CellX(1) + 25, 3 * Pitch() + 3), COLORREF(0xFFFFFF));
    // Below the last row: clears only with ClearOnEmptyClick and Ctrl up.
    grid.ClearOnEmptyClick = 1;
    rec.Take();
    ClickRow(12, {VK_CONTROL});
    EXPECT_EQ(Selected().size(), 4u);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"RowClicked -1 1"}));
    ClickRow(12);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(rec.log.front(), "SelectionChanged");
}

TEST_F(GridView, SingleSelectionFollowsClicksAndArrowKeys) {
    Build(40);
    Recorder rec(grid);
    ClickRow(3);
    EXPECT_EQ(grid.GetCurrentRow(), 3);
    Key(VK_UP);
    EXPECT_EQ(grid.GetCurrentRow(), 2);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(grid.GetCurrentRow(), 4);
    EXPECT_EQ(rec.log.back(), "RowClicked 4 2");
    Key(VK_END);
    EXPECT_EQ(grid.GetCurrentRow(), 39);
    EXPECT_LE(grid.FirstVisibleRow, 39);
    EXPECT_GE(grid_layout::LastFullyVisibleRow(grid.FirstVisibleRow, grid.VisibleRows, grid.IsHorizontalBarShown()), 39)
        << "End scrolls the last row into full view";
    rec.Take();
    Key(VK_DOWN);
    EXPECT_TRUE(rec.log.empty()) << "Down on the last row does nothing";
    Key(VK_HOME);
    EXPECT_EQ(grid.GetCurrentRow(), 0);
    EXPECT_EQ(grid.FirstVisibleRow, 0);
    Key(VK_NEXT);
    const int page = grid.GetCurrentRow();
    EXPECT_GT(page, 1);
    EXPECT_LT(page, grid.VisibleRows);
    Key(VK_PRIOR);
    EXPECT_EQ(grid.GetCurrentRow(), 0);
    rec.Take();
    Key(VK_UP);
    EXPECT_TRUE(rec.log.empty()) << "Up on row 0 does nothing";
    Key('A', {VK_CONTROL});
    EXPECT_TRUE(grid.SelectedRows.IsEmpty()) << "Ctrl+A in single selection changes nothing";
}

TEST_F(GridView, CtrlASelectsAllAndScrollingMovesTheFirstRow) {
    grid.MultiSelect = 1;
    Build(200);
    Recorder rec(grid);
    Key('A', {VK_CONTROL, VK_SHIFT}); // the modifier word is Ctrl + Shift
    EXPECT_TRUE(grid.SelectedRows.IsEmpty());
    Key('A', {VK_CONTROL});
    EXPECT_EQ(grid.SelectedRows.GetCount(), 200);
    EXPECT_EQ(grid.SelectedRows.GetAt(199), 199);
    ASSERT_TRUE(grid.IsVerticalBarShown());
    // Wheel: two notches towards the user scroll two rows down.
    grid.RowsEventSurface.SendMessage(WM_MOUSEWHEEL, static_cast<std::uintptr_t>((-2 * WHEEL_DELTA) << 16), 0);
    EXPECT_EQ(grid.FirstVisibleRow, 2);
    // The bar's last position shows the last row whole.
    grid.VerticalBar.SetPosition(100000);
    EXPECT_EQ(grid.FirstVisibleRow, grid.VerticalBar.Maximum - 1);
    EXPECT_EQ(grid_layout::LastFullyVisibleRow(grid.FirstVisibleRow, grid.VisibleRows, grid.IsHorizontalBarShown()),
              199);
    EXPECT_EQ(RowsPixel(CellX(1) + 25, 3), COLORREF(0xECECEC)) << "selected rows painted after scrolling";
    grid.EnsureVisible(10, -1);
    EXPECT_EQ(grid.FirstVisibleRow, std::max(0, 10 - grid.VisibleRows + 2 + (grid.IsHorizontalBarShown() ? 1 : 0)));
    EXPECT_EQ(grid.VerticalBar.Position, grid.FirstVisibleRow + 1);
}

TEST_F(GridView, CheckBoxPressTogglesWithoutSelecting) {
    grid.CheckBoxes = 1;
    grid.MultiSelect = 1;
    Build(5);
    Recorder rec(grid);
    const grid_layout::CellParts parts =
        grid_layout::LayoutCellParts(0, grid.DrawnRightEdges[0], grid.Margin, true, grid.CheckBoxSize, false, 0);
    const int y = 2 * Pitch() + grid_layout::RowCheckTop(grid.RowHeight, grid.RowSpacing, grid.CheckBoxSize) + 2;
    Click(parts.CheckLeft + 2, y);
    EXPECT_EQ(grid.GetCheckState(2), 1);
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"CheckChanged 2 1"}));
    EXPECT_TRUE(Selected().empty());
    Click(parts.CheckLeft + 2, y);
    EXPECT_EQ(grid.GetCheckState(2), 0);
    // Space toggles the selected rows when switched on.
    grid.SpaceTogglesChecks = 1;
    ClickRow(3);
    Key(VK_SPACE);
    EXPECT_EQ(grid.GetCheckState(3), 1);
}

TEST_F(GridView, SecondClickEditsAndEnterCommits) {
    grid.MultiSelect = 1;
    grid.EditOnSecondClick = 1;
    Build(5);
    Recorder rec(grid);
    Click(CellX(0), RowY(1));
    EXPECT_FALSE(grid.IsEditing()) << "the first click selects";
    rec.Take();
    Click(CellX(0), RowY(1));
    ASSERT_TRUE(grid.IsEditing());
    EXPECT_EQ(rec.log.back(), "EditStarting 1 0 1");
    EXPECT_EQ(grid.EditBox.GetText(), CWString(u"file1.txt"));
    EXPECT_EQ(grid.EditBox.GetTop(), grid.RowsEventSurface.GetTop() + 1 + Pitch());
    // Enter with the text unchanged: no event.
    grid.EditBox.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(grid.IsEditing());
    EXPECT_EQ(rec.log.back(), "EditStarting 1 0 1");
    // F2 after a completed click edits; a changed text is stored once.
    Click(CellX(0), RowY(1));
    Key(0x71);
    ASSERT_TRUE(grid.IsEditing());
    grid.EditBox.SetText(CWString(u"renamed.txt"));
    grid.EditBox.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    grid.EndEdit();
    EXPECT_EQ(rec.log.back(), "CellEdited 1 0 file1.txt renamed.txt");
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), rec.log.back()), 1);
    EXPECT_EQ(grid.GetCellText(1, 0), CWString(u"renamed.txt"));
    rec.Take();
    Key(0x71);
    EXPECT_TRUE(rec.log.empty()) << "F2 without a completed click since the last edit does nothing";
}

// A second click edits the file clicked first, wherever its row went: a
// list read anew or rows removed or inserted above never turn a first click
// on another file into an edit.
TEST_F(GridView, SecondClickEditsOnlyTheRowClickedBefore) {
    grid.MultiSelect = 1;
    grid.EditOnSecondClick = 1;
    Build(8);
    Click(CellX(0), RowY(4));
    grid.ClearRows();
    for (const char16_t* name : {u"a.txt", u"b.txt", u"c.txt", u"d.txt", u"e.txt", u"f.txt"}) {
        grid.AddRow(CWString(name));
    }
    grid.PaintRows(-1, -1, 0, 0, 0, 0);
    Click(CellX(0), RowY(4));
    EXPECT_FALSE(grid.IsEditing()) << "the first click on a row of the new list selects";
    // Row 1 removed: the clicked "e.txt" is row 3 now.
    grid.DeleteRow(1);
    Click(CellX(0), RowY(3));
    ASSERT_TRUE(grid.IsEditing());
    EXPECT_EQ(grid.EditBox.GetText(), CWString(u"e.txt"));
    grid.CancelEdit();
    // The clicked row itself removed: the next one's first click selects.
    Click(CellX(0), RowY(2));
    grid.DeleteRow(2);
    Click(CellX(0), RowY(2));
    EXPECT_FALSE(grid.IsEditing()) << grid.GetCellText(2, 0).ToUtf8();
    // A row inserted above: the clicked file moved down with its row.
    grid.InsertRow(0, CWString(u"new.txt"));
    Click(CellX(0), RowY(3));
    ASSERT_TRUE(grid.IsEditing());
    EXPECT_EQ(grid.EditBox.GetText(), CWString(u"e.txt"));
}

TEST_F(GridView, EditsCancelledByHandlerEscapeOrEmptyText) {
    Build(5);
    Recorder rec(grid);
    rec.vetoEdit = 1;
    EXPECT_EQ(grid.BeginEdit(2, 0, 2), 0);
    EXPECT_FALSE(grid.IsEditing());
    rec.vetoEdit = 0;
    EXPECT_EQ(grid.BeginEdit(9, 0, 2), 0) << "bad row";
    ASSERT_EQ(grid.BeginEdit(2, 0, 2), 1);
    grid.EditBox.SetText(CWString(u"kept-out.txt"));
    rec.keepOld = 1;
    grid.EndEdit();
    EXPECT_EQ(rec.log.back(), "CellEdited 2 0 file2.txt kept-out.txt");
    EXPECT_EQ(grid.GetCellText(2, 0), CWString(u"file2.txt")) << "a non-zero result keeps the old text";
    rec.Take();
    ASSERT_EQ(grid.BeginEdit(2, 0, 2), 1);
    grid.EditBox.SetText(CWString(u"escaped.txt"));
    grid.EditBox.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(grid.IsEditing());
    ASSERT_EQ(grid.BeginEdit(2, 0, 2), 1);
    grid.EditBox.SetText(CWString());
    grid.EndEdit();
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"EditStarting 2 0 2", "EditStarting 2 0 2"}));
    EXPECT_EQ(grid.GetCellText(2, 0), CWString(u"file2.txt"));
}

TEST_F(GridView, DoubleClickAndHeaderClick) {
    grid.EditOnSecondClick = 1;
    Build(5);
    Recorder rec(grid);
    const int x = CellX(2);
    const int y = RowY(3);
    grid.RowsEventSurface.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(x, y));
    grid.RowsEventSurface.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y));
    grid.RowsEventSurface.SendMessage(WM_LBUTTONUP, 0, MakeLParam(x, y));
    now += 300;
    grid.RowsEventSurface.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(x, y));
    grid.RowsEventSurface.SendMessage(WM_LBUTTONUP, 0, MakeLParam(x, y));
    EXPECT_EQ(rec.log.back(), "DoubleClicked 3 2");
    EXPECT_FALSE(grid.IsEditing()) << "the release of a double click opens no editor";
    rec.Take();
    now += 1000;
    grid.RowsEventSurface.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(x, y));
    EXPECT_TRUE(rec.log.empty()) << "more than 999 ms after the press";
    // Header: a press inside a title (not on an edge) reports its column.
    const int titleX = grid.DrawnRightEdges[0] + 30;
    grid.HeaderPainter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(titleX, 8));
    grid.HeaderPainter.SendMessage(WM_LBUTTONUP, 0, MakeLParam(titleX, 8));
    EXPECT_EQ(rec.Take(), (std::vector<std::string>{"HeaderClicked 1"}));
    grid.HeaderPainter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(grid.DrawnRightEdges[0] - 1, 8));
    EXPECT_TRUE(rec.log.empty()) << "a press on a column edge starts a resize instead";
    EXPECT_TRUE(grid.ResizeTimer.IsRunning());
    grid.ResizeTimer.SetInterval(0);
}

// A busy program reads the press on a column edge after the pointer moved
// on: the width still follows the pointer from where the press was.
TEST_F(GridView, ColumnResizeStartsWhereThePressWas) {
    Build(5);
    const int width = grid.GetColumn(0)->Width;
    const int edge = grid.DrawnRightEdges[0] - 1;
    int pressX = edge;
    int pressY = 8;
    grid.HeaderPainter.ClientToScreen(pressX, pressY);
    cursor = {pressX + 80, pressY};
    keys.insert(VK_LBUTTON);
    grid.HeaderPainter.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(edge, 8));
    ASSERT_TRUE(grid.ResizeTimer.IsRunning());
    grid.OnTimer(&grid.ResizeTimer);
    EXPECT_EQ(grid.GetColumn(0)->Width, width + 80);
    keys.erase(VK_LBUTTON);
    grid.OnTimer(&grid.ResizeTimer);
    EXPECT_FALSE(grid.ResizeTimer.IsRunning()) << "the release ends the resize";
}

// The same for a drag over the rows: the press on row 1 is read after the
// pointer went down two rows; the selection spans from row 1 to the pointer.
TEST_F(GridView, ADragReadLateSpansFromWhereThePressWasMade) {
    grid.MultiSelect = 1;
    Build(10);
    QWidget* surface = rg_ui::detail::ControlAccess::Widget(grid.RowsEventSurface);
    ASSERT_NE(surface, nullptr);
    const QPointF at(CellX(1), RowY(1));
    const QPoint madeAt = surface->mapToGlobal(at.toPoint());
    cursor = {madeAt.x(), madeAt.y() + 2 * Pitch()};
    keys.insert(VK_LBUTTON);
    QMouseEvent press(QEvent::MouseButtonPress, at, surface->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &press);
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{1}));
    grid.RowsEventSurface.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(CellX(1), RowY(3)));
    ASSERT_TRUE(grid.DragTimer.IsRunning()) << "the move did not start the drag";
    cursor.y += 1; // the pointer moves on by a pixel; the poll reads it
    grid.OnTimer(&grid.DragTimer);
    EXPECT_EQ(Selected(), (std::vector<std::int32_t>{1, 2, 3}));
    keys.erase(VK_LBUTTON);
    grid.OnTimer(&grid.DragTimer);
    EXPECT_FALSE(grid.DragTimer.IsRunning()) << "the release ends the drag";
}

TEST_F(GridView, RepaintRequestedFromAWorkerThreadIsPainted) {
    Build(5);
    grid.SelectedRowColour = 0x00FF00;
    grid.CurrentRow = 1;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        grid.PaintRows(-1, -1, 0, 0, 0, 0);
        done = true;
    });
    EXPECT_TRUE(WaitWithMessagesUntil([&] { return done.load(); }, kDeadlineMs));
    worker.join();
    EXPECT_EQ(RowsPixel(CellX(1) + 25, Pitch() + 3), COLORREF(0x00FF00)) << "painted before the call returned";
}

TEST_F(GridView, BulkAddPaintsOnlyOnTimedProgressAndWhenSwitchedBack) {
    grid.MultiSelect = 1;
    Build(0);
    grid.SetAutoRepaint(0);
    for (int i = 0; i < 200; ++i) {
        grid.AddRow(CWString(u"bulk.txt"), -1, i, u"1 KB", u"2024-01-02 03:04:05", u"", u"/tmp");
    }
    grid.SelectedRows.Add(1);
    EXPECT_FALSE(grid.IsVerticalBarShown()) << "no scroll bar update per row";
    EXPECT_EQ(RowsPixel(CellX(1) + 25, Pitch() + 3), COLORREF(0xFFFFFF)) << "rows not painted while off";
    EXPECT_EQ(grid.RepaintProgress(), 1);
    EXPECT_TRUE(grid.IsVerticalBarShown());
    EXPECT_EQ(RowsPixel(CellX(1) + 25, Pitch() + 3), COLORREF(0xECECEC));
    EXPECT_EQ(grid.RepaintProgress(), 0) << "at most one repaint per interval";
    now += 250;
    EXPECT_EQ(grid.RepaintProgress(), 1);
    grid.SetAutoRepaint(1);
    EXPECT_EQ(grid.RepaintProgress(), 0) << "nothing to do while painting automatically";
    grid.SetAutoRepaint(0);
    for (int i = 0; i < 2000; ++i) {
        grid.AddRow(CWString(u"more.txt"), -1, i, u"1 KB", u"2024-01-02 03:04:05", u"", u"/tmp");
    }
    const int maximumBefore = grid.VerticalBar.Maximum;
    grid.SetAutoRepaint(1);
    EXPECT_GT(grid.VerticalBar.Maximum, maximumBefore) << "switching back updates the scroll bars once";
}

// "发票_\u202Efdp.exe" draws as "发票_exe.pdf" unless its control is spelt
// out: the row must look like the text "发票_〈U+202E〉fdp.exe", not like the
// name it pretends to be. The cell keeps the real name.
TEST_F(GridView, BidiControlsInNamesAreDrawnSpeltOut) {
    Build(0);
    const CWString real(u"发票_\u202Efdp.exe");
    // Row 0 is the current row, which a focused list marks: the cases follow it.
    for (const CWString& name :
         {CWString(u"a.txt"), real, CWString(u"发票_exe.pdf"), CWString(u"发票_〈U+202E〉fdp.exe")}) {
        grid.AddRow(name, -1, 0, u"1 KB", u"2024-01-02 03:04:05", u"12", u"/home/user/\u2067下载");
    }
    grid.PaintRows(-1, -1, 0, 0, 0, 0);
    PumpMessages();
    // The pixels of a row's name and folder cells.
    const auto cells = [&](int i) {
        std::vector<COLORREF> pixels;
        for (int column : {0, 4}) {
            const int left = column == 0 ? 1 : grid.DrawnRightEdges[std::size_t(column) - 1] + 1;
            for (int y = i * Pitch() + 1; y < (i + 1) * Pitch(); ++y) {
                for (int x = left; x < grid.DrawnRightEdges[std::size_t(column)]; ++x) {
                    pixels.push_back(RowsPixel(x, y));
                }
            }
        }
        return pixels;
    };
    EXPECT_NE(cells(1), cells(2)) << "drawn as the name it pretends to be";
    EXPECT_EQ(cells(1), cells(3)) << "drawn as its control spelt out";
    EXPECT_EQ(grid.GetCellText(1, 0), real);
    EXPECT_EQ(grid.GetCellText(1, 4), CWString(u"/home/user/\u2067下载"));

    const std::filesystem::path dir = RG_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> png = rg_ui::GrabWindowImage(host).ToPng();
    std::ofstream(dir / "grid_bidi_names.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// A name holding a line break, a line separator or a C1 "next line" is drawn
// on its own row, spelt out, not across two rows over the next one: each
// row looks like the row of its spelt-out text below it.
TEST_F(GridView, HiddenCharactersInNamesAreDrawnSpeltOutOnOneRow) {
    Build(0);
    const CWString names[] = {CWString(u"旧照片\n(空文件夹，删除不影响任何文件)"), CWString(u"a\r\nb.txt"),
                              CWString(u"a\u2028b.txt"), CWString(u"a\u0085b\u2029.txt")};
    // Row 0 is the current row, which a focused list marks: the cases follow it.
    grid.AddRow(CWString(u"a.txt"), -1, 0, u"1 KB", u"2024-01-02 03:04:05", u"12", u"/tmp");
    for (const CWString& name : names) {
        grid.AddRow(name, -1, 0, u"1 KB", u"2024-01-02 03:04:05", u"12", u"/home/user/" + name);
        grid.AddRow(ShownName(name), -1, 0, u"1 KB", u"2024-01-02 03:04:05", u"12", u"/home/user/" + ShownName(name));
    }
    grid.PaintRows(-1, -1, 0, 0, 0, 0);
    PumpMessages();
    const auto row = [&](int i) {
        std::vector<COLORREF> pixels;
        for (int y = i * Pitch() + 1; y < (i + 1) * Pitch(); ++y) {
            for (int x = 1; x < grid.DrawnRightEdges.back(); ++x) {
                pixels.push_back(RowsPixel(x, y));
            }
        }
        return pixels;
    };
    for (int k = 0; k < static_cast<int>(std::size(names)); ++k) {
        SCOPED_TRACE(names[k].ToUtf8());
        EXPECT_EQ(row(1 + 2 * k), row(2 + 2 * k)) << "drawn as its spelt-out text, on its own row";
        EXPECT_EQ(grid.GetCellText(1 + 2 * k, 0), names[k]) << "the cell keeps the real name";
    }
    const std::filesystem::path dir = RG_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> png = rg_ui::GrabWindowImage(host).ToPng();
    std::ofstream(dir / "grid_line_break_names.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// A name too long for its cell is cut in its middle and keeps its
// extension: rows whose names differ only there differ on screen at the end
// of the cell's text, not at its start. Runs of "…" or of spaces before the
// extension change nothing; the tip holds the whole name.
TEST_F(GridView, ALongNameKeepsItsExtensionInSight) {
    Build(0);
    // Row 0 is the current row, which a focused list marks: the cases follow it.
    grid.AddRow(CWString(u"a.txt"), -1, 0, u"1 KB", u"2024-01-02 03:04:05", u"12", u"/tmp");
    const CWString runs[] = {u"报告" + CWString::Repeat(u'…', 60), u"报告" + CWString::Repeat(u' ', 60)};
    for (const CWString& run : runs) {
        grid.AddRow(run + u".exe", -1, 0, u"1 KB", u"2024-01-02 03:04:05", u"12", u"/tmp");
        grid.AddRow(run + u".txt", -1, 0, u"1 KB", u"2024-01-02 03:04:05", u"12", u"/tmp");
    }
    grid.PaintRows(-1, -1, 0, 0, 0, 0);
    PumpMessages();
    const int textRight = grid.DrawnRightEdges[0] - grid.Margin / 2;
    const int extensionWidth = grid.RowsPainter.MeasureText(CWString(u".exe")).cx;
    const int startWidth = grid.RowsPainter.MeasureText(CWString(u"报告")).cx;
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "dots" : "spaces");
        const int exe = 1 + 2 * k;
        int first = -1;
        int last = -1;
        for (int x = 1; x < grid.DrawnRightEdges[0]; ++x) {
            for (int y = 1; y < Pitch(); ++y) {
                if (RowsPixel(x, exe * Pitch() + y) != RowsPixel(x, (exe + 1) * Pitch() + y)) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        ASSERT_GE(first, 0) << "the .exe and the .txt row look the same";
        EXPECT_GT(first, grid.Margin + startWidth) << "the start is the same";
        EXPECT_GE(last, textRight - extensionWidth) << "the end differs";
        EXPECT_LE(last, textRight);
        EXPECT_EQ(grid.CellTips.Get(PackLowWords(exe, 0)), runs[k] + u".exe");
    }
    const std::filesystem::path dir = RG_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> png = rg_ui::GrabWindowImage(host).ToPng();
    std::ofstream(dir / "grid_long_names.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

TEST_F(GridView, ScreenshotOfTheMainFileList) {
    grid.CheckBoxes = 1;
    grid.HeaderCheckBox = 1;
    grid.MultiSelect = 1;
    grid.AutoRepaint = 0;
    for (const auto& [title, w] : std::vector<std::pair<const char16_t*, int>>{
             {u"文件名", 500}, {u"大小", 70}, {u"修改时间", 160}, {u"字数", 70}, {u"所在文件夹", 600}}) {
        grid.InsertColumn(-1, CWString(title), w);
    }
    for (int i = 0; i < 30; ++i) {
        CWString name(u"旅行照片_");
        name.AppendInt(2023001 + i);
        name += u".jpg";
        CWString size;
        size.AppendInt(100 + i * 37);
        size += u" KB";
        grid.AddRow(name, -1, i, size.View(), u"2023-08-15 10:20:30", u"0", u"/home/user/图片/2023/旅行");
        grid.SetCheckState(i, i % 3 == 0 ? 1 : 0, 1);
    }
    grid.PreviewTexts.RowCount = 30;
    grid.PreviewTexts.ResetRows();
    for (int i = 0; i < 10; ++i) {
        CWString preview(u"杭州_");
        preview.AppendInt(i + 1);
        preview += u".jpg";
        grid.PreviewTexts.SetRow(i, preview);
    }
    grid.PreviewColumn = 0;
    for (const int row : {2, 3, 4, 8}) {
        grid.SelectedRows.Add(row);
    }
    ASSERT_TRUE(grid.Create(&host, 5, 5, 880, 560));
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return grid.Shown == 1 && grid.VisibleRows > 0; }, kDeadlineMs));
    grid.AutoRepaint = 1;
    grid.PaintHeader(0, 0);
    PumpMessages();
    const std::filesystem::path dir = RG_ARTIFACT_DIR;
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> png = rg_ui::GrabWindowImage(host).ToPng();
    std::ofstream(dir / "grid.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    EXPECT_TRUE(grid.IsHorizontalBarShown());
    EXPECT_TRUE(grid.IsVerticalBarShown());
}

} // namespace
