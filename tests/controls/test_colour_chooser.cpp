// The colour chooser: grid geometry and the cell under a point at scales 1.0
// and 1.5, cell colours, where it opens, and the chooser itself on real
// (offscreen) windows driven from a timer while Popup's loop runs: fields and
// their conversions, clipboard texts, notices, hovering, pinning, choosing,
// the picture cache and the saturation bar; then the combo box's custom
// colour, and a screenshot.
#include "base/Clock.h"
#include "base/InputState.h"
#include "base/MessagePump.h"
#include "base/ui/CWinForm.h"
#include "base/ui/DisplayScale.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "base/ui/WindowGeometrySource.h"
#include "base/ui/rg_timer.h"
#include "controls/ColourMaths.h"
#include "controls/TextMeasure.h"
#include "controls/detail/ColourGrid.h"
#include "controls/rg_QiaolunYanSeXuanZeChuangKouLei.h"
#include "controls/rg_QiaolunZuGeKuang1.h"
#include "tests/support/PrintTo.h"
#include "tests/support/TimerDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using colour_grid::Cell;
using colour_grid::GridMetrics;
using colour_grid::Rect;

// Milliseconds that a driven step gets before PopupDriven destroys the chooser and records a
// timeout; the combo box tests also use it to bound their waits for a window to show or for the
// chooser to open.
constexpr int kDeadlineMs = 5000;

// ---- Pure geometry ------------------------------------------------------------

TEST(ColourGridGeometry, LayoutAndCellRectanglesAtBothScales) {
    // Expected layout at one display scale; first and last are the plain (not enlarged) rectangles
    // of cells (0, 0) and (29, 29), as Left, Top, Right, Bottom.
    struct Row {
        const char* name;
        double scale;
        int gap, canvasWidth, canvasHeight, statusRight;
        Rect first, last;
    };
    // The 1.5 row is not a plain multiple of the 1.0 row: the gap is 5 rather than 4.5, and the
    // last cell ends at 1174 inside a 1178 canvas.
    const Row rows[] = {
        {"scale 1.0", 1.0, 3, 785, 416, 790, {1, 1, 24, 11}, {759, 403, 782, 413}},
        {"scale 1.5", 1.5, 5, 1178, 624, 1185, {2, 2, 36, 17}, {1140, 605, 1174, 620}},
    };
    for (const Row& row : rows) {
        DisplayScale = row.scale;
        const int gridLeft = DesignedPixels(6);
        const int statusLeft = DesignedPixels(407);
        const auto layout =
            colour_grid::LayoutFor(DesignedPixels(797), DesignedPixels(490), gridLeft, DesignedPixels(68), statusLeft);
        EXPECT_EQ(layout.CellGap, row.gap) << row.name;
        EXPECT_EQ(layout.CanvasWidth, row.canvasWidth) << row.name;
        EXPECT_EQ(layout.CanvasHeight, row.canvasHeight) << row.name;
        // The status area is checked by its right edge: at scale 1.0, 407 + StatusWidth must be
        // 790, so StatusWidth is 383.
        EXPECT_EQ(statusLeft + layout.StatusWidth, row.statusRight) << row.name;
        const GridMetrics m(layout.CanvasWidth, layout.CanvasHeight, layout.CellGap);
        // CellRect takes row, column and whether the cell is drawn enlarged.
        const Rect first = m.CellRect(0, 0, false);
        const Rect last = m.CellRect(29, 29, false);
        EXPECT_EQ(std::vector<int>({first.Left, first.Top, first.Right, first.Bottom}),
                  std::vector<int>({row.first.Left, row.first.Top, row.first.Right, row.first.Bottom}))
            << row.name;
        EXPECT_EQ(std::vector<int>({last.Left, last.Top, last.Right, last.Bottom}),
                  std::vector<int>({row.last.Left, row.last.Top, row.last.Right, row.last.Bottom}))
            << row.name;
        // The enlarged cell grows by half the gap with integer division, so by 1 pixel at gap 3
        // and by 2 at gap 5.
        const Rect big = m.CellRect(0, 0, true);
        EXPECT_EQ(big.Left, first.Left - row.gap / 2) << row.name;
        EXPECT_EQ(big.Bottom, first.Bottom + row.gap / 2) << row.name;
    }
    DisplayScale = 1.0;
    // Scale is 1.0 again here, so these small sizes are raw pixels; the gap still comes out as 2.
    EXPECT_EQ(colour_grid::LayoutFor(300, 200, 6, 68, 100).CellGap, 2) << "the gap is at least 2";
}

TEST(ColourGridGeometry, CellUnderAPoint) {
    // Scale 1.0: W = 23.17, H = 10.87, cell (0, 0) at (1, 1), column 1 at 27.
    const GridMetrics one(785, 416, 3);
    // Scale 1.5: W = 34.27, H = 15.8, cell (0, 0) at (2, 2), column 1 at 41.
    const GridMetrics half(1178, 624, 5);
    // A row with an empty Cell{} expects HitCell to report no cell at that point.
    struct Row {
        const char* name;
        const GridMetrics* metrics;
        int x, y;
        Cell cell;
    };
    // At scale 1.0 the edge rows pin down the bounds. The left edge x = 1 misses and the top edge
    // y = 1 hits. The right edge 1 + 23.17 gives x = 24, which hits. x = 25 lies in the gap, and y
    // = 12 lies past the bottom at 1 + 10.87.
    const Row rows[] = {
        {"1.0 on the left edge is outside", &one, 1, 5, {}},
        {"1.0 just right of the left edge", &one, 2, 5, {0, 0}},
        {"1.0 on the right edge (left + W) is inside", &one, 24, 5, {0, 0}},
        {"1.0 in the gap", &one, 25, 5, {}},
        {"1.0 top edge is inside", &one, 10, 1, {0, 0}},
        {"1.0 below the bottom edge", &one, 10, 12, {}},
        {"1.0 second column", &one, 28, 5, {0, 1}},
        {"1.0 last cell", &one, 770, 408, {29, 29}},
        {"1.0 past the grid", &one, 784, 415, {}},
        {"1.5 left edge outside", &half, 2, 5, {}},
        {"1.5 right edge inside", &half, 36, 5, {0, 0}},
        {"1.5 gap", &half, 37, 5, {}},
        {"1.5 second column", &half, 42, 5, {0, 1}},
        {"1.5 row 1", &half, 10, 24, {1, 0}},
        {"1.5 last cell", &half, 1150, 610, {29, 29}},
    };
    // Row and Column are compared one by one, so a failure shows which coordinate is wrong.
    for (const Row& row : rows) {
        const Cell hit = row.metrics->HitCell(row.x, row.y);
        EXPECT_EQ(hit.Row, row.cell.Row) << row.name;
        EXPECT_EQ(hit.Column, row.cell.Column) << row.name;
    }
}

// CellColour takes row, column and saturation, where 240 is full saturation.
TEST(ColourGridGeometry, CellColours) {
    EXPECT_EQ(colour_grid::CellColour(0, 0, 240), 0x000000u);
    EXPECT_EQ(colour_grid::CellColour(0, 29, 240), 0xFFFFFFu);
    EXPECT_EQ(colour_grid::CellColour(29, 0, 240), 0xFFFFFFu);
    EXPECT_EQ(colour_grid::CellColour(29, 29, 240), 0x000000u);
    // Every cell on the anti-diagonal, row i and column 29 - i, is pure white.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(colour_grid::CellColour(i, 29 - i, 240), 0xFFFFFFu) << "diagonal row " << i;
    }
    // The hue of a row is row × 240 / 29 rounded down. Row 4 gives 33.1, so 33, and row 28 gives
    // 231.7, so 231.
    const int hues[] = {0, 8, 16, 24, 33, 41};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(colour_grid::CellHslOf(i, 0).Hue, hues[i]) << i;
    }
    EXPECT_EQ(colour_grid::CellHslOf(28, 0).Hue, 231);
    // Row 29 (hue 240) is a grey ramp from white to black.
    int previous = 256;
    for (int j = 0; j < 30; ++j) {
        const COLORREF c = colour_grid::CellColour(29, j, 240);
        EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << j;
        EXPECT_LT(GetRValue(c), previous) << j;
        previous = GetRValue(c);
    }
    // Row 0 at full saturation: black, then reds, then white.
    EXPECT_EQ(colour_grid::CellColour(0, 14, 240) & 0xFFFF00u, 0u) << "pure red at the middle";
    EXPECT_GT(GetRValue(colour_grid::CellColour(0, 14, 240)), 200);
    // Saturation 0: every cell grey.
    for (int i = 0; i < 30; i += 7) {
        for (int j = 0; j < 30; j += 5) {
            const COLORREF c = colour_grid::CellColour(i, j, 0);
            EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << i << "," << j;
        }
    }
}

// PlaceBeside takes the anchor, the chooser's width and height and the screen size, and returns
// the chooser's top-left corner.
TEST(ColourGridGeometry, PlacedBesideTheAnchorAndOnTheScreen) {
    struct Row {
        const char* name;
        Rect anchor;
        colour_grid::Point at;
    };
    // Screen 1920 x 1080, chooser 797 x 490.
    const Row rows[] = {
        {"upper left: below, left edges aligned", {100, 100, 300, 124}, {100, 124}},
        {"lower right: above, right edges aligned", {1500, 900, 1700, 924}, {903, 410}},
        {"upper right", {1500, 100, 1700, 124}, {903, 124}},
        {"lower left", {100, 900, 300, 924}, {100, 410}},
        {"kept inside on the left", {-50, 100, 150, 124}, {0, 124}},
        {"kept inside at the bottom", {100, 400, 300, 600}, {100, 590}},
        {"kept inside at the top", {100, 300, 300, 900}, {100, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(colour_grid::PlaceBeside(row.anchor, 797, 490, 1920, 1080), row.at) << row.name;
    }
    // Left-aligned here would end at 400 + 797 = 1197, past 1000, so x becomes 1000 - 797 = 203.
    EXPECT_EQ(colour_grid::PlaceBeside({400, 100, 450, 124}, 797, 490, 1000, 700), (colour_grid::Point{203, 124}))
        << "kept inside on the right of a small screen";
    // The key puts the width in the low 16 bits and the height above them; a width of 0x1FFFF is
    // cut to 0xFFFF.
    EXPECT_EQ(colour_grid::CacheKey(797, 490), 797u | (490u << 16));
    EXPECT_EQ(colour_grid::CacheKey(0x1FFFF, 2), 0xFFFFu | (2u << 16));
}

// ---- The chooser on windows ------------------------------------------------------------

using Driver = TimerDriver;

// A small form that the chooser opens beside; its handle is Popup's owner.
class Anchor : public CWinForm {
public:
    int DesignedWidth() const override { return 200; }
    int DesignedHeight() const override { return 30; }
};

class ChooserTest : public testing::Test {
protected:
    // The key-state hook reports Ctrl as down only while the fixture's ctrl field is set. The grid
    // picture cache is shared by all choosers, so it is cleared to give each test a first drawing.
    void SetUp() override {
        rg_ui::InstallWindowGeometrySource();
        rg_ui::SetKeyStateForTests([this](int key) { return key == VK_CONTROL ? ctrl : 0; });
        ColourGridCache().clear();
        ASSERT_TRUE(anchor.CreateForm());
        anchor.Move(40, 40, 200, 30);
        anchor.Show();
    }
    // The chooser is destroyed before its anchor, and the key hook and the cache are reset so they
    // do not leak into the next test.
    void TearDown() override {
        chooser.DestroyWnd();
        anchor.DestroyWnd();
        rg_ui::SetKeyStateForTests({});
        ColourGridCache().clear();
    }

    // Pops the chooser up while `step` runs on a timer; a step that never
    // closes it is cut off after the deadline.
    std::int32_t PopupDriven(COLORREF colour, std::function<bool()> step) {
        // Popup blocks in its own message loop, so the timer is armed first and the steps run from
        // inside that loop.
        const std::uint64_t start = TickCount64();
        // Each tick waits until this chooser is the open one and has a window, then calls step.
        // The driver stops only once step returns true and the window is gone. A step that returns
        // true but leaves the chooser open is therefore called again on later ticks, and a step
        // that returns false simply waits for the next tick.
        driver.Run([this, step = std::move(step), start] {
            if (TickCount64() - start > kDeadlineMs) {
                timedOut = true;
                chooser.DestroyWnd();
                return true;
            }
            // Creating the controls pumps messages: wait until Popup shows it.
            return ColourChooserAccess::OpenChooser() == &chooser && chooser.HasWindow() && step() &&
                   !chooser.HasWindow();
        });
        const std::int32_t answer = chooser.Popup(anchor.GetHandle(), colour);
        // The timer is stopped so it does not fire into the next Popup or into teardown.
        driver.timer.SetInterval(0);
        EXPECT_FALSE(timedOut) << "the chooser was not closed by the test's steps";
        return answer;
    }

    // These are synthesised mouse messages sent straight to the grid, with the point packed into
    // lParam.
    void MoveOnGrid(int x, int y) { chooser.Grid.SendMessage(WM_MOUSEMOVE, 0, MakeLParam(x, y)); }
    void GridUp(unsigned message, int x, int y) { chooser.Grid.SendMessage(message, 0, MakeLParam(x, y)); }
    // The middle of a cell in grid coordinates.
    int CellX(int column) const {
        const GridMetrics m(chooser.Canvas.GetClientWidth(), chooser.Canvas.GetClientHeight(), chooser.CellGap);
        return m.CellLeft(column) + static_cast<int>(m.CellWidth / 2);
    }
    int CellY(int row) const {
        const GridMetrics m(chooser.Canvas.GetClientWidth(), chooser.Canvas.GetClientHeight(), chooser.CellGap);
        return m.CellTop(row) + static_cast<int>(m.CellHeight / 2);
    }
    // The order is hex, decimal, R, G, B, then E, S and L.
    std::vector<CWString> Fields() const {
        return {chooser.HexField.GetText(), chooser.DecimalField.GetText(), chooser.RField.GetText(),
                chooser.GField.GetText(),   chooser.BField.GetText(),       chooser.EField.GetText(),
                chooser.SField.GetText(),   chooser.LField.GetText()};
    }
    static std::vector<CWString> Texts(std::initializer_list<const char16_t*> texts) {
        std::vector<CWString> out;
        for (const char16_t* t : texts) {
            out.emplace_back(t);
        }
        return out;
    }
    // The point (3, 3) lies inside any label, so the label handles the message as a click on
    // itself.
    static void Label(rg_label7& label, unsigned message) { label.SendMessage(message, 0, MakeLParam(3, 3)); }

    Anchor anchor;
    rg_QiaolunYanSeXuanZeChuangKouLei chooser;
    Driver driver;
    // The key-state hook installed in SetUp reads this.
    int ctrl = 0;
    bool timedOut = false;
};

// With 0xFFFFFFFF the chooser opens on white, which ESL shows as 0, 0, 240.
TEST_F(ChooserTest, OpensWithWhiteLaysOutTheGridAndAcceptsWithEnter) {
    const std::int32_t answer = PopupDriven(0xFFFFFFFFu, [&] {
        EXPECT_EQ(chooser.GetClientWidth(), 797);
        EXPECT_EQ(chooser.GetClientHeight(), 490);
        EXPECT_EQ(chooser.CellGap, 3);
        EXPECT_EQ(chooser.Grid.GetWidth(), 785);
        EXPECT_EQ(chooser.Grid.GetHeight(), 416);
        EXPECT_EQ(chooser.StatusLabel.GetLeft() + chooser.StatusLabel.GetWidth(), 790);
        EXPECT_EQ(chooser.SaturationBar.GetWidth(), chooser.StatusLabel.GetWidth());
        EXPECT_EQ(Fields(), Texts({u"#FFFFFF", u"16777215", u"255", u"255", u"255", u"0", u"0", u"240"}));
        EXPECT_EQ(chooser.StatusLabel.GetBackColour(), 0xFFFFFFu);
        EXPECT_EQ(chooser.StatusLabel.GetText(), u"当前颜色 (右击下面色格可钉住数值不动)");
        // Painted cells: black top-left, white top-right, the grey pen, the gap.
        EXPECT_EQ(chooser.Grid.GetPixel(10, 5), 0x000000u);
        EXPECT_EQ(chooser.Grid.GetPixel(770, 5), 0xFFFFFFu);
        EXPECT_EQ(chooser.Grid.GetPixel(1, 1), 0x999999u);
        EXPECT_EQ(chooser.Grid.GetPixel(25, 5), kButtonFaceColour);
        chooser.RField.SetText(u"300");
        EXPECT_EQ(chooser.RField.GetText(), u"300") << "the edited field keeps what was typed";
        // R = 300 keeps only its low byte: 300 - 256 = 44, which is 0x2C.
        EXPECT_EQ(chooser.HexField.GetText(), u"#2CFFFF");
        chooser.RField.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        return true;
    });
    // Enter in a field closes the chooser and answers the colour built from the fields.
    EXPECT_EQ(answer, static_cast<std::int32_t>(RGB(44, 255, 255)));
    EXPECT_FALSE(chooser.HasWindow());
}

TEST_F(ChooserTest, FieldConversions) {
    PopupDriven(0xFF000000u, [&] {
        EXPECT_EQ(Fields(), Texts({u"#F0F0F0", u"15790320", u"240", u"240", u"240", u"0", u"0", u"225"}))
            << "the owner's colour shows the button face";
        // The field side and the grid side start from different colours here.
        EXPECT_EQ(chooser.CurrentTriple, (rg_ZhengShuShuZuLei{0, 0, 0})) << "while the grid side works on black";

        chooser.HexField.SetText(u"#00FF00");
        EXPECT_EQ(Fields(), Texts({u"#00FF00", u"65280", u"0", u"255", u"0", u"80", u"240", u"120"}));
        chooser.DecimalField.SetText(u"16744448");
        // The decimal field holds 0xRRGGBB, not a COLORREF: 16744448 is 0xFF8000, so R = 255 and G
        // = 128.
        EXPECT_EQ(Fields(), Texts({u"#FF8000", u"16744448", u"255", u"128", u"0", u"20", u"240", u"120"}));
        chooser.EField.SetText(u"160");
        EXPECT_EQ(chooser.EField.GetText(), u"160");
        EXPECT_EQ(chooser.HexField.GetText(), u"#0000FF") << "hue 160 at 240, 120 is blue";
        // Blue as a COLORREF is 0xFF0000, because blue sits in the high byte.
        EXPECT_EQ(chooser.StatusLabel.GetBackColour(), 0xFF0000u);
        chooser.DecimalField.SetText(u"abc");
        EXPECT_EQ(chooser.HexField.GetText(), u"#000000") << "no digits count as 0";
        // Releasing the left button on the status label closes the chooser with the colour in the
        // decimal field, which "abc" made 0.
        chooser.StatusLabel.SendMessage(WM_LBUTTONUP, 0, MakeLParam(3, 3));
        return true;
    });
    EXPECT_EQ(chooser.ResultColour, 0) << "a click on the status label takes the decimal field: black";
}

TEST_F(ChooserTest, ClipboardTextsAndNotices) {
    PopupDriven(RGB(255, 128, 0), [&] {
        // A right-button release on a paste label copies that format to the clipboard and starts
        // the notice timer.
        Label(chooser.RgbPasteLabel, WM_RBUTTONUP);
        EXPECT_EQ(rg_ui::GetClipboardText(), u"RGB (255,128,0)");
        EXPECT_EQ(chooser.StatusLabel.GetText(), u"已复制");
        EXPECT_TRUE(chooser.NoticeTimer.IsRunning());
        Label(chooser.EslPasteLabel, WM_RBUTTONUP);
        EXPECT_EQ(rg_ui::GetClipboardText(), u"ESL (20,240,120)");

        // Only two numbers, so the paste is rejected with a notice and no field changes.
        rg_ui::SetClipboardText(u"RGB(1,2)");
        Label(chooser.RgbPasteLabel, WM_LBUTTONDOWN);
        EXPECT_EQ(chooser.StatusLabel.GetText(), u"你粘贴的RGB不合规，格式为 RGB (128,128,128)");
        EXPECT_EQ(chooser.RField.GetText(), u"255") << "a bad triple changes nothing";
        // The "RGB" prefix is optional: bare numbers are accepted.
        rg_ui::SetClipboardText(u"1,2,3");
        Label(chooser.RgbPasteLabel, WM_LBUTTONDOWN);
        EXPECT_EQ(Fields(), Texts({u"#010203", u"66051", u"1", u"2", u"3", u"140", u"120", u"1"}));
        rg_ui::SetClipboardText(u"ESL (0,240,120)");
        Label(chooser.EslPasteLabel, WM_LBUTTONDOWN);
        EXPECT_EQ(chooser.HexField.GetText(), u"#FF0000");
        rg_ui::SetClipboardText(u"#FF8000");
        Label(chooser.HexPasteLabel, WM_LBUTTONDOWN);
        EXPECT_EQ(chooser.DecimalField.GetText(), u"16744448");

        chooser.DecimalField.SendMessage(WM_LBUTTONDBLCLK, 0, MakeLParam(3, 3));
        // Double-clicking the decimal field copies the COLORREF, not the field text: R 255, G 128,
        // B 0 is 0x0080FF, which is 33023. The hex field's double-click copies the same value
        // written as 0x0080FF.
        EXPECT_EQ(rg_ui::GetClipboardText(), u"33023");
        EXPECT_EQ(chooser.StatusLabel.GetText(), u"已复制赤峦颜色:33023");
        chooser.HexField.SendMessage(WM_LBUTTONDBLCLK, 0, MakeLParam(3, 3));
        EXPECT_EQ(rg_ui::GetClipboardText(), u"0x0080FF");
        rg_ui::SetClipboardText(u"");
        Label(chooser.DecimalPasteLabel, WM_LBUTTONDOWN);
        EXPECT_EQ(chooser.DecimalField.GetText(), u"") << "an empty clipboard pastes an empty text";
        EXPECT_EQ(chooser.HexField.GetText(), u"#000000");
        // Destroying the window ends Popup without a choice.
        chooser.DestroyWnd();
        return true;
    });
}

TEST_F(ChooserTest, NoticeEndsAfterASecond) {
    bool copied = false;
    PopupDriven(RGB(255, 128, 0), [&] {
        // The first tick copies and returns false, so PopupDriven keeps ticking until the notice
        // timer stops and the status text is back to normal.
        if (!copied) {
            copied = true;
            Label(chooser.HexPasteLabel, WM_RBUTTONUP);
            EXPECT_EQ(chooser.StatusLabel.GetText(), u"已复制");
            return false;
        }
        if (chooser.NoticeTimer.IsRunning()) {
            return false;
        }
        EXPECT_EQ(chooser.StatusLabel.GetText(), u"当前颜色 (右击下面色格可钉住数值不动)");
        chooser.DestroyWnd();
        return true;
    });
}

TEST_F(ChooserTest, HoverShowsCellsAndAClickChoosesOne) {
    // The starting colour differs from every cell checked, so the field changes come from
    // hovering.
    const std::int32_t answer = PopupDriven(0x123456, [&] {
        MoveOnGrid(CellX(0), CellY(14));
        // A Cell is {row, column}, so CellY(14) with CellX(0) is row 14, column 0.
        EXPECT_EQ(chooser.HoverCell, (Cell{14, 0}));
        EXPECT_EQ(chooser.HighlightCell, (Cell{14, 0}));
        MoveOnGrid(CellX(14), CellY(0));
        EXPECT_EQ(chooser.HoverCell, (Cell{0, 14}));
        EXPECT_EQ(chooser.HexField.GetText(), ColourToHexText(colour_grid::CellColour(0, 14, 240)));
        // The enlarged cell reaches into the gap; the old one is plain again.
        const GridMetrics m(785, 416, 3);
        const Rect big = m.CellRect(0, 14, true);
        // Three pixels down the enlarged rectangle's left edge, the hovered cell shows its grey
        // border. The cell left behind shows button face there again, meaning it is drawn at plain
        // size.
        EXPECT_EQ(chooser.Grid.GetPixel(big.Left, big.Top + 3), 0x999999u);
        const Rect old = m.CellRect(14, 0, true);
        EXPECT_EQ(chooser.Grid.GetPixel(old.Left, old.Top + 3), kButtonFaceColour);

        // With Ctrl held, moves leave no hovered cell and a left-button release does not close the
        // chooser.
        ctrl = 1;
        MoveOnGrid(CellX(20), CellY(3));
        EXPECT_FALSE(chooser.HoverCell.IsCell()) << "Ctrl freezes the grid";
        GridUp(WM_LBUTTONUP, CellX(20), CellY(3));
        EXPECT_TRUE(chooser.HasWindow()) << "and a click chooses nothing";
        ctrl = 0;
        // The cell is hovered again without Ctrl before the release, which then closes the chooser
        // with row 3, column 20.
        MoveOnGrid(CellX(20), CellY(3));
        GridUp(WM_LBUTTONUP, CellX(20), CellY(3));
        return true;
    });
    EXPECT_EQ(static_cast<COLORREF>(answer), colour_grid::CellColour(3, 20, 240));
}

TEST_F(ChooserTest, PinningKeepsTheFields) {
    const std::int32_t answer = PopupDriven(0, [&] {
        MoveOnGrid(CellX(5), CellY(5));
        const CWString pinnedHex = chooser.HexField.GetText();
        // A right-button release on the hovered cell pins its colour: later moves still move the
        // highlight but leave the fields alone.
        GridUp(WM_RBUTTONUP, CellX(5), CellY(5));
        EXPECT_EQ(chooser.Pinned, 1);
        EXPECT_EQ(chooser.StatusLabel.GetText(), u"当前颜色 (已钉.同色右击解钉.不同色右击再钉)");
        MoveOnGrid(CellX(9), CellY(2));
        EXPECT_EQ(chooser.HighlightCell, (Cell{2, 9})) << "the highlight moves";
        EXPECT_EQ(chooser.HexField.GetText(), pinnedHex) << "the fields stay";
        GridUp(WM_RBUTTONUP, CellX(9), CellY(2));
        EXPECT_EQ(chooser.Pinned, 1) << "another colour re-pins";
        const CWString repinned = ColourToHexText(colour_grid::CellColour(2, 9, 240));
        EXPECT_EQ(chooser.HexField.GetText(), repinned);
        MoveOnGrid(CellX(12), CellY(12));
        EXPECT_EQ(chooser.HexField.GetText(), repinned);
        // A right-button release on the cell of the pinned colour unpins it, and the fields follow
        // the hover again.
        MoveOnGrid(CellX(9), CellY(2));
        GridUp(WM_RBUTTONUP, CellX(9), CellY(2));
        EXPECT_EQ(chooser.Pinned, 0) << "the pinned colour's cell unpins";
        EXPECT_EQ(chooser.StatusLabel.GetText(), u"当前颜色 (右击下面色格可钉住数值不动)");
        MoveOnGrid(CellX(12), CellY(12));
        EXPECT_EQ(chooser.HexField.GetText(), ColourToHexText(colour_grid::CellColour(12, 12, 240)));
        // WM_ACTIVATE with wParam 0 reports deactivation; the chooser then closes and Popup
        // answers -1.
        chooser.SendMessage(WM_ACTIVATE, 0, 0);
        return true;
    });
    EXPECT_EQ(answer, -1) << "losing activation closes without a choice";
}

TEST_F(ChooserTest, GridPictureCacheAndSaturation) {
    // The cache key comes from the chooser's client size, 797 by 490.
    const std::uint32_t key = colour_grid::CacheKey(797, 490);
    PopupDriven(0xFFFFFFFFu, [&] {
        EXPECT_EQ(ColourGridCache().count(key), 1u) << "the first drawing is kept";
        chooser.DestroyWnd();
        return true;
    });
    ASSERT_EQ(ColourGridCache().count(key), 1u) << "closed at saturation 240: kept";
    // Mark the cached picture: a chooser that reuses it shows the mark.
    rg_WeiTuDuiXiangLei& picture = ColourGridCache()[key];
    // A mark on the cached picture, where cell (0, 0) is normally black, shows whether the next
    // opening copies the cache or draws the grid anew.
    picture.SetPixel(10, 5, 0xFF00FF00);
    PopupDriven(0xFFFFFFFFu, [&] {
        EXPECT_EQ(chooser.Grid.GetPixel(10, 5), 0x00FF00u) << "drawn from the cache";
        // The bar's report arrives through the message queue, so the step returns false and
        // retries until Saturation reads 0. SetPosition runs again on each retry.
        chooser.SaturationBar.SetPosition(241);
        if (chooser.Saturation != 0) {
            return false; // the bar reports through the message queue
        }
        EXPECT_EQ(chooser.Grid.GetPixel(10, 5), 0x000000u) << "drawn anew";
        const COLORREF mid = chooser.Grid.GetPixel(CellX(14), CellY(0));
        EXPECT_TRUE(GetRValue(mid) == GetGValue(mid) && GetGValue(mid) == GetBValue(mid)) << "all grey";
        const CWString text = chooser.StatusLabel.GetText();
        EXPECT_EQ(text, u"当前颜色 (右击下面色格可钉住数值不动) 饱和度0");
        EXPECT_EQ(chooser.SField.GetText(), u"0");
        chooser.DestroyWnd();
        return true;
    });
    // An entry drawn at a saturation other than 240 is removed when the chooser closes.
    EXPECT_EQ(ColourGridCache().count(key), 0u) << "closed at another saturation: dropped";
}

// The same chooser object is opened twice; the second opening must draw its grid anew and not
// answer the first result.
TEST_F(ChooserTest, ChoosingTwiceWithOneObjectStartsFresh) {
    PopupDriven(0, [&] {
        chooser.HexField.SetText(u"#102030");
        chooser.HexField.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        return true;
    });
    EXPECT_EQ(chooser.ResultColour, static_cast<std::int32_t>(RGB(0x10, 0x20, 0x30)));
    const std::int32_t second = PopupDriven(0, [&] {
        EXPECT_EQ(chooser.Grid.GetPixel(770, 5), 0xFFFFFFu) << "the grid is drawn again";
        chooser.SendMessage(WM_ACTIVATE, 0, 0);
        return true;
    });
    EXPECT_EQ(second, -1) << "the earlier choice is not this opening's answer";
}

TEST_F(ChooserTest, OpensAboveAndLeftOfAnAnchorInTheLowerRight) {
    int sw = 0;
    int sh = 0;
    GetPrimaryScreenSize(sw, sh);
    ASSERT_GT(sw, 0);
    // The anchor's right edge is at sw - 50. So when the screen has room, the chooser is
    // right-aligned to it and sits just above the anchor's top at sh - 60; otherwise only clamping
    // to the screen is checked.
    anchor.Move(sw - 250, sh - 60, 200, 30);
    PopupDriven(0, [&] {
        const int right = chooser.GetLeft() + chooser.GetWidth();
        const int bottom = chooser.GetTop() + chooser.GetHeight();
        if (sw >= 797 + 250 && sh >= 490 + 60) {
            EXPECT_EQ(right, sw - 50);
            EXPECT_EQ(bottom, sh - 60);
        }
        EXPECT_GE(chooser.GetLeft(), 0);
        EXPECT_GE(chooser.GetTop(), 0);
        EXPECT_LE(right, sw);
        EXPECT_LE(bottom, sh);
        chooser.DestroyWnd();
        return true;
    });
}

TEST_F(ChooserTest, Screenshot) {
    PopupDriven(RGB(255, 128, 0), [&] {
        // Hovering first makes one enlarged cell appear in the picture.
        MoveOnGrid(CellX(8), CellY(6));
        const rg_WeiTuDuiXiangLei image = rg_ui::GrabWindowImage(chooser);
        EXPECT_FALSE(image.IsEmpty());
        // RG_ARTIFACT_DIR is a macro set from outside this file; the directory is created if it
        // does not exist.
        const std::filesystem::path dir = RG_ARTIFACT_DIR;
        std::filesystem::create_directories(dir);
        const std::vector<std::uint8_t> png = image.ToPng();
        std::ofstream(dir / "colour_chooser.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        chooser.DestroyWnd();
        return true;
    });
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(RG_ARTIFACT_DIR) / "colour_chooser.png"));
}

// ---- The combo box's custom colour --------------------------------------------------------

class ComboOwner : public CBaseObject {
public:
    // This counts ColourChanged events; the handler casts its first argument to ComboOwner.
    int colourChanged = 0;
    CEventReceiverHandle receiver{this};
};

// This reuses the chooser fixture for its anchor form, timer driver, key hook and cache clearing.
class ComboColourTest : public ChooserTest {};

TEST_F(ComboColourTest, CustomItemTakesTheChosenColourOrKeepsItsOwn) {
    ComboOwner owner;
    rg_QiaolunZuGeKuang1 combo;
    // The items are "text|value" lines joined by CRLF; 255 and 65280 are the COLORREFs of red and
    // green.
    combo.ColourMode = 1;
    combo.SetItemsText(u"自定义|-2\r\n红|255\r\n绿|65280");
    combo.ColourChanged.Bind(
        [](CBaseObject* o, CBaseObject*, std::intptr_t) {
            ++static_cast<ComboOwner*>(o)->colourChanged;
            return 0;
        },
        owner.receiver);
    ASSERT_TRUE(combo.Create(&anchor, 0, 0, 200, 24));
    // The combo box is used only after it reports itself shown.
    ASSERT_TRUE(WaitWithMessagesUntil([&] { return combo.Shown == 1; }, kDeadlineMs));
    // 0x00FFFF as a COLORREF has R = FF, G = FF and B = 00, which is yellow, so the chooser opens
    // showing #FFFF00.
    combo.SetColour(0x00FFFF);

    // Closing without a choice: nothing changes, nothing is raised.
    std::uint64_t start = TickCount64();
    // The timer is armed before the list is toggled, because choosing the item opens the chooser
    // inside ToggleList. If no chooser appears before the deadline, the step gives up without
    // acting.
    driver.Run([&] {
        rg_QiaolunYanSeXuanZeChuangKouLei* open = ColourChooserAccess::OpenChooser();
        if (!open && TickCount64() - start < kDeadlineMs) {
            return false;
        }
        if (open) {
            EXPECT_EQ(open->HexField.GetText(), u"#FFFF00") << "the chooser opens with the combo box's colour";
            open->SendMessage(WM_ACTIVATE, 0, 0);
        }
        return true;
    });
    combo.SelectIndex(0);
    combo.ToggleList();
    combo.HoverRow = 0;
    // ToggleList returns only after the chooser has closed, so the checks below see the outcome.
    combo.ToggleList(); // closes, choosing the hovered row 0
    EXPECT_EQ(ColourChooserAccess::OpenChooser(), nullptr);
    EXPECT_EQ(combo.GetColour(), 0x00FFFFu);
    EXPECT_EQ(owner.colourChanged, 0);

    // Picking a colour: item 0 keeps it and ColourChanged comes once.
    start = TickCount64();
    // This time a colour is chosen with Enter after typing #123456 into the hex field.
    driver.Run([&] {
        rg_QiaolunYanSeXuanZeChuangKouLei* open = ColourChooserAccess::OpenChooser();
        if (!open && TickCount64() - start < kDeadlineMs) {
            return false;
        }
        if (open) {
            open->HexField.SetText(u"#123456");
            open->HexField.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
        }
        return true;
    });
    combo.ToggleList();
    combo.HoverRow = 0;
    combo.ToggleList();
    // #123456 gives R = 0x12, G = 0x34 and B = 0x56, which is the COLORREF 0x563412; the custom
    // item keeps it and stays selected.
    EXPECT_EQ(combo.GetColour(), 0x563412u);
    EXPECT_EQ(combo.CustomColour, 0x563412u);
    EXPECT_EQ(combo.GetSelectedIndex(), 0);
    EXPECT_EQ(owner.colourChanged, 1);
    combo.DestroyWnd();
}

} // namespace
