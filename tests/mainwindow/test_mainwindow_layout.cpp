// The main window's layout: the reference table at scale 1 (client 1280 x
// 720) and the same table at 1.5 as plain geometry, then the real controls
// after a layout in both panel modes, with and without the rename page, and
// after the window grew.
#include "base/ui/DisplayScale.h"
#include "base/ui/Shell.h"
#include "mainwindow/detail/MainWindowLayout.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include <ostream>
#include <vector>

namespace mainwindow_layout {
// Google Test finds this printer by argument-dependent lookup because it sits in Rect's namespace,
// so a failed EXPECT_EQ on rectangles prints them as {left, top, width x height} instead of raw
// bytes.
void PrintTo(const Rect& r, std::ostream* out) {
    *out << "{" << r.Left << ", " << r.Top << ", " << r.Width << " x " << r.Height << "}";
}
} // namespace mainwindow_layout

namespace {

using mainwindow_layout::Compute;
using mainwindow_layout::Input;
using mainwindow_layout::Rect;
using mainwindow_test::MainWindowTest;

// Packs a control's current position and size into a Rect, so live controls compare directly
// against the layout table's results with EXPECT_EQ.
Rect PlaceOf(const CWinControl& control) {
    return {control.GetLeft(), control.GetTop(), control.GetWidth(), control.GetHeight()};
}

// The designed places of the controls the layout reads, as CreateControls
// makes them at a scale (value x scale + 0.5, truncated).
Input DesignedInput(double scale, int width, int height) {
    // Rounds half up for the positive values used here: at 1.5, 509 gives 763.5 + 0.5 = 764, 98
    // gives 147.5 truncated to 147, and 601 gives 902.
    const auto d = [scale](int v) { return static_cast<int>(v * scale + 0.5); };
    Input in;
    in.ClientWidth = width;
    in.ClientHeight = height;
    in.Scale = scale;
    in.TextFilterTab = {d(6), d(98), d(509), d(171)};
    in.TypeComboHeight = d(27);
    in.StartReadTop = d(601);
    in.FileListLeft = d(527);
    in.FileListTop = d(133);
    return in;
}

// At scale 1 the gaps are 12 pixels: bottom row top 681 = 720 - 27 - 12, tree height 543 = 681 -
// 12 - 126, start-read height 68 = 681 - 12 - 601, and the list is 1280 - 527 - 11 wide and 720 -
// 133 - 12 high. The path box and button share one pixel: 439 + 71 - 1 = 509, the filter tab's
// width.
TEST(MainWindowLayoutTable, ReferenceAtScaleOne) {
    Input in = DesignedInput(1.0, 1280, 720);
    auto r = Compute(in);
    EXPECT_EQ(r.BannerWidth, 1280);
    EXPECT_EQ(r.PathBox, (Rect{6, 98, 439, 28}));
    EXPECT_EQ(r.PathReadButton, (Rect{444, 98, 71, 28}));
    EXPECT_EQ(r.DirectoryTree, (Rect{6, 126, 509, 543})) << "ends 12 pixels above the bottom row";
    EXPECT_EQ(r.BottomRowTop, 681);
    EXPECT_EQ(r.StartReadHeight, 68);
    EXPECT_EQ(r.FileList, (Rect{527, 133, 742, 575}));
    EXPECT_EQ(r.RenamePage.Height, 0);

    // Showing the rename page takes its 144 pixels off the bottom of the file list (575 - 144 =
    // 431) and places the page right under the list, at 133 + 431 = 564.
    in.RenamePanelShown = true;
    r = Compute(in);
    EXPECT_EQ(r.FileList, (Rect{527, 133, 742, 431}));
    EXPECT_EQ(r.RenamePage, (Rect{527, 564, 742, 144}));
}

// Each run-time value traces to a truncated product: path bar height trunc(28 x 1.5) = 42, button
// width trunc(71 x 1.5) = 106, so the box is 764 - 106 + 1 = 659 wide. The bottom gap trunc(12 x
// 1.5) = 18 puts the bottom row at 1080 - 41 - 18 = 1021.
TEST(MainWindowLayoutTable, ScaledByOneAndAHalfTruncates) {
    Input in = DesignedInput(1.5, 1920, 1080);
    in.RenamePanelShown = true;
    const auto r = Compute(in);
    EXPECT_EQ(in.TextFilterTab, (Rect{9, 147, 764, 257}));
    EXPECT_EQ(r.PathBox, (Rect{9, 147, 764 - 105, 42}));
    EXPECT_EQ(r.PathReadButton, (Rect{9 + 659 - 1, 147, 106, 42}));
    EXPECT_EQ(r.DirectoryTree, (Rect{9, 189, 764, 1080 - 2 * 18 - 42 - 41 - 147}));
    EXPECT_EQ(r.BottomRowTop, 1080 - 41 - 18);
    EXPECT_EQ(r.StartReadHeight, 1021 - 18 - 902);
    // S(11) = 16 and S(143) = 214: truncated, never rounded.
    EXPECT_EQ(r.FileList, (Rect{791, 200, 1920 - 791 - 16, 1080 - 200 - 18 - 215}));
    // The page height 215 is S(143) + 1, as 144 is 143 + 1 at scale 1. Its top, 847, is the list
    // top 200 plus the list's remaining 647 pixels. Here the page is one pixel narrower than the
    // list's 1113.
    EXPECT_EQ(r.RenamePage, (Rect{791, 200 + 647, 1112, 215}));
}

// A zero width or a zero height alone is enough to set Skip, while a 1 x 1 client is still laid
// out.
TEST(MainWindowLayoutTable, NoClientAreaMovesNothing) {
    for (auto [w, h] : {std::pair{0, 720}, std::pair{1280, 0}, std::pair{0, 0}}) {
        EXPECT_TRUE(Compute(DesignedInput(1.0, w, h)).Skip);
    }
    EXPECT_FALSE(Compute(DesignedInput(1.0, 1, 1)).Skip);
}

// The client is asserted at 1280 x 720 and scale 1, so each real control must land exactly where
// the ReferenceAtScaleOne table puts it.
TEST_F(MainWindowTest, DirectoryModeFirstLayoutMatchesTheReference) {
    OpenWindow();
    ASSERT_EQ(window->GetClientWidth(), 1280);
    ASSERT_EQ(window->GetClientHeight(), 720);
    EXPECT_EQ(PlaceOf(window->Banner), (Rect{0, 0, 1280, 93})) << "the banner keeps its own height, 2 + 91 x scale";
    ASSERT_TRUE(window->PathBox.HasWindow());
    EXPECT_EQ(PlaceOf(window->PathBox), (Rect{6, 98, 439, 28}));
    EXPECT_EQ(PlaceOf(window->PathReadButton), (Rect{444, 98, 71, 28}));
    EXPECT_EQ(PlaceOf(window->DirectoryTree), (Rect{6, 126, 509, 543}));
    EXPECT_TRUE(window->DirectoryTree.IsVisible());
    EXPECT_FALSE(window->StartReadButton.IsVisible());
    // The three combos form the bottom row, and each sits at the table's BottomRowTop of 681.
    for (CWinControl* combo :
         {static_cast<CWinControl*>(&window->TypeCombo), static_cast<CWinControl*>(&window->PatternCombo),
          static_cast<CWinControl*>(&window->WalkDepthCombo)})
        EXPECT_EQ(combo->GetTop(), 681);
    EXPECT_EQ(PlaceOf(window->FileList), (Rect{527, 133, 742, 575}));
    // A fresh window in directory mode holds no rename page object until the page is first shown.
    EXPECT_EQ(window->RenamePage, nullptr);
    // The path box, the tree and the read button each accept dropped files.
    for (CWinControl* dropTarget :
         {static_cast<CWinControl*>(&window->PathBox), static_cast<CWinControl*>(&window->DirectoryTree),
          static_cast<CWinControl*>(&window->PathReadButton)})
        EXPECT_TRUE(dropTarget->GetAcceptFiles());
}

TEST_F(MainWindowTest, FilterModeAndRenamePageLayout) {
    // Filter mode before the directory mode was ever shown makes no path bar.
    window = std::make_unique<rg_ZhuChuangKouLei>();
    window->FilterPanelShown = 1;
    ASSERT_TRUE(window->CreateForm());
    window->Show();
    PumpMessages();
    window->LayoutPanels();
    EXPECT_FALSE(window->PathBox.HasWindow());
    EXPECT_FALSE(window->DirectoryTree.HasWindow());
    EXPECT_TRUE(window->StartReadButton.IsVisible());
    // In filter mode the start-read button keeps its designed left, top and width and takes the
    // table's height of 68.
    EXPECT_EQ(PlaceOf(window->StartReadButton), (Rect{6, 601, 509, 68}));

    window->RenamePanelShown = 1;
    window->LayoutPanels();
    ASSERT_NE(window->RenamePage, nullptr);
    rg_WenJianGaiMingJieMianLei* page = window->RenamePage;
    // The page holds a pointer to the window's own file list, so both refer to one control.
    EXPECT_EQ(page->FileList, &window->FileList);
    EXPECT_TRUE(page->HasWindow());
    EXPECT_TRUE(page->IsVisible());
    EXPECT_EQ(PlaceOf(window->FileList), (Rect{527, 133, 742, 431}));
    EXPECT_EQ(PlaceOf(*page), (Rect{527, 564, 742, 144}));

    // Hiding keeps the page object and gives the list its height back.
    window->RenamePanelShown = 0;
    window->LayoutPanels();
    EXPECT_EQ(window->RenamePage, page);
    EXPECT_FALSE(page->IsVisible());
    EXPECT_EQ(PlaceOf(window->FileList), (Rect{527, 133, 742, 575}));

    // Back to the directory mode: the path bar is made now, over "文字筛选".
    window->FilterPanelShown = 0;
    // Switching back creates the path bar on demand and hides the start-read button again.
    window->LayoutPanels();
    EXPECT_TRUE(window->PathBox.HasWindow());
    EXPECT_EQ(PlaceOf(window->PathBox), (Rect{6, 98, 439, 28}));
    EXPECT_FALSE(window->StartReadButton.IsVisible());
}

// The green strips behind the switches draw a sunken static edge.
TEST_F(MainWindowTest, SwitchStripsShowAStaticEdge) {
    window = std::make_unique<rg_ZhuChuangKouLei>();
    window->FilterPanelShown = 1;
    ASSERT_TRUE(window->CreateForm());
    window->Show();
    PumpMessages();
    for (CWinLabel* strip : {&window->TextSwitchStrip, &window->LengthSwitchStrip, &window->TimeSwitchStrip,
                             &window->DuplicateSwitchStrip}) {
        // Each strip is captured as drawn. The samples lie in the middle of each edge, away from
        // the corners, plus one in the centre.
        const rg_WeiTuDuiXiangLei shot = rg_ui::GrabWindowImage(*strip);
        ASSERT_FALSE(shot.IsEmpty());
        const int w = strip->GetWidth();
        const int h = strip->GetHeight();
        EXPECT_EQ(shot.GetPixelColour(w / 2, 0), 0xA0A0A0u) << "dark along the top";
        EXPECT_EQ(shot.GetPixelColour(0, h / 2), 0xA0A0A0u);
        EXPECT_EQ(shot.GetPixelColour(w / 2, h - 1), 0xFFFFFFu) << "light along the bottom";
        EXPECT_EQ(shot.GetPixelColour(w / 2, h / 2), 0xDDFFDDu);
    }
}

// Only the banner width, the file list, the tree height and the bottom row follow the new size.
// The list becomes 1500 - 527 - 11 wide and 900 - 133 - 12 high. The tree loses the two 12-pixel
// gaps, the 28-pixel path bar and the combo height.
TEST_F(MainWindowTest, GrowingTheWindowStretchesOnlyWhatFollowsIt) {
    OpenWindow();
    const Rect exportButton = PlaceOf(window->ExportButton);
    const Rect label = PlaceOf(window->FileListLabel);
    const Rect textTab = PlaceOf(window->TextFilterTab);
    window->SetSize(1500, 900);
    PumpMessages();
    ASSERT_EQ(window->GetClientWidth(), 1500);
    EXPECT_EQ(window->Banner.GetWidth(), 1500);
    EXPECT_EQ(PlaceOf(window->FileList), (Rect{527, 133, 1500 - 527 - 11, 900 - 133 - 12}));
    EXPECT_EQ(window->DirectoryTree.GetHeight(), 900 - 24 - 28 - window->TypeCombo.GetHeight() - 98);
    EXPECT_EQ(window->WalkDepthCombo.GetTop(), 900 - window->TypeCombo.GetHeight() - 12);
    // Controls beside or above the stretched ones are compared with their places from before the
    // resize and must not move.
    EXPECT_EQ(PlaceOf(window->ExportButton), exportButton);
    EXPECT_EQ(PlaceOf(window->FileListLabel), label);
    EXPECT_EQ(PlaceOf(window->TextFilterTab), textTab);
}

// Containment is inclusive: an inner rectangle equal to the outer one counts. The far edges are
// compared as Left + Width and Top + Height.
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Left + inner.Width <= outer.Left + outer.Width &&
           inner.Top + inner.Height <= outer.Top + outer.Height;
}

// A resize far below the least size stops at it; there, in each mode, every
// shown control lies inside the client area (the tool links inside the
// banner, "改名" and "撤销" inside the rename page), and nothing of the other
// mode shows: the directory tree covers the filter groups, or the filter
// groups and "开始读入" stay clear of the bottom row.
TEST_F(MainWindowTest, ALeastSizeHoldsTheLayoutOfEitherMode) {
    for (double scale : {1.0, 1.5}) {
        for (bool filterMode : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "scale " << scale << (filterMode ? ", filter mode" : ", directory mode"));
            // DisplayScale is changed before a new window is made for each scale and mode pair.
            DisplayScale = scale;
            window = std::make_unique<rg_ZhuChuangKouLei>();
            window->FilterPanelShown = filterMode ? 1 : 0;
            // The rename page is shown in both modes, so its two buttons can be checked in each.
            window->RenamePanelShown = 1;
            ASSERT_TRUE(window->CreateForm());
            window->Show();
            PumpMessages();
            // 800 x 500 is below the least size, so the client stops at DesignedPixels of 1280 x
            // 696 instead of shrinking.
            window->SetSize(800, 500);
            PumpMessages();
            ASSERT_EQ(window->GetClientWidth(), DesignedPixels(1280));
            ASSERT_EQ(window->GetClientHeight(), DesignedPixels(696));
            const Rect client{0, 0, window->GetClientWidth(), window->GetClientHeight()};

            // RenamePage is a raw pointer that may still be null. The ASSERT_NE in the loop below
            // catches that before any dereference.
            std::vector<CWinControl*> shown{&window->Banner,       &window->FileListLabel,   &window->FileList,
                                            &window->TypeCombo,    &window->PatternCombo,    &window->WalkDepthCombo,
                                            &window->ExportButton, &window->SelectAllButton, window->RenamePage};
            const std::vector<CWinControl*> filterGroups{&window->TextFilterTab, &window->LengthFilterTab,
                                                         &window->TimeFilterTab, &window->DuplicateFilterTab};
            const std::vector<CWinControl*> pathBar{&window->PathBox, &window->PathReadButton, &window->DirectoryTree};
            const std::vector<CWinControl*>& modeControls = filterMode ? filterGroups : pathBar;
            shown.insert(shown.end(), modeControls.begin(), modeControls.end());
            if (filterMode)
                shown.push_back(&window->StartReadButton);
            for (CWinControl* control : shown) {
                ASSERT_NE(control, nullptr);
                EXPECT_TRUE(control->IsVisible()) << control->GetCaption().ToUtf8();
                EXPECT_TRUE(Inside(PlaceOf(*control), client)) << control->GetCaption().ToUtf8();
            }
            // Link places are compared with a rectangle at the origin, so they are read in the
            // banner's own coordinates. The page's buttons below are checked the same way.
            for (const CWinHyperLink& link : window->Banner.ToolLinks)
                EXPECT_TRUE(Inside(PlaceOf(link), {0, 0, window->Banner.GetWidth(), window->Banner.GetHeight()}));
            const Rect page{0, 0, window->RenamePage->GetWidth(), window->RenamePage->GetHeight()};
            for (const CWinControl* button : {&window->RenamePage->RenameButton, &window->RenamePage->UndoButton})
                EXPECT_TRUE(Inside(PlaceOf(*button), page)) << button->GetCaption().ToUtf8();

            const int bottomRow = window->TypeCombo.GetTop();
            if (filterMode) {
                for (CWinControl* control : pathBar)
                    EXPECT_FALSE(control->IsVisible());
                const Rect start = PlaceOf(window->StartReadButton);
                EXPECT_GE(start.Height, DesignedPixels(40)) << "room for its caption";
                EXPECT_LT(start.Top + start.Height, bottomRow);
            } else {
                EXPECT_FALSE(window->StartReadButton.IsVisible());
                const Rect tree = PlaceOf(window->DirectoryTree);
                // Each filter group must fit in the column that runs from the path box top to the
                // tree bottom, so the path bar and tree cover it completely.
                for (CWinControl* group : filterGroups)
                    EXPECT_TRUE(Inside(PlaceOf(*group), {tree.Left, PlaceOf(window->PathBox).Top, tree.Width,
                                                         tree.Top + tree.Height - PlaceOf(window->PathBox).Top}))
                        << group->GetCaption().ToUtf8() << " shows beside the tree";
                // The tree must end strictly above the bottom row, not merely touch it.
                EXPECT_LT(tree.Top + tree.Height, bottomRow);
            }
            // Releasing the window ends this case before the next iteration builds a new one at
            // another scale or mode.
            window.reset();
        }
    }
}

// At 1.5 the client is 1920 x 1080. Designed places use the + 0.5 rounding, as for DeleteButton
// and the filter tab, while places computed at run time truncate.
TEST_F(MainWindowTest, ControlsAtScaleOneAndAHalf) {
    OpenWindow(1.5);
    ASSERT_EQ(window->GetClientWidth(), 1920);
    ASSERT_EQ(window->GetClientHeight(), 1080);
    // Designed places: value x 1.5 + 0.5, truncated.
    EXPECT_EQ(window->StartReadButton.GetLeft(), 9);
    EXPECT_EQ(window->StartReadButton.GetTop(), 902);
    EXPECT_EQ(window->StartReadButton.GetWidth(), 764);
    EXPECT_EQ(window->StartReadButton.GetHeight(), 104) << "the directory mode leaves its height alone";
    EXPECT_EQ(PlaceOf(window->DeleteButton), (Rect{1017, 149, 90, 44}));
    EXPECT_EQ(PlaceOf(window->TextFilterTab), (Rect{9, 147, 764, 257}));
    // Run-time places: truncated.
    EXPECT_EQ(PlaceOf(window->PathBox), (Rect{9, 147, 659, 42}));
    EXPECT_EQ(PlaceOf(window->PathReadButton), (Rect{667, 147, 106, 42}));
    const int comboHeight = window->TypeCombo.GetHeight();
    EXPECT_EQ(PlaceOf(window->DirectoryTree), (Rect{9, 189, 764, 1080 - 36 - 42 - comboHeight - 147}));
    // The list is 1920 - 791 - 16 = 1113 wide and 1080 - 200 - 18 = 862 high, using the truncated
    // margins S(11) = 16 and S(12) = 18.
    EXPECT_EQ(PlaceOf(window->FileList), (Rect{791, 200, 1113, 862}));
    // Each switch strip fills its head: trunc(40 x 1.5) - 1 high, from top 1.
    EXPECT_EQ(PlaceOf(window->TimeSwitchStrip), (Rect{135, 1, 611, 59}));

    window->FilterPanelShown = 1;
    window->RenamePanelShown = 1;
    window->LayoutPanels();
    ASSERT_NE(window->RenamePage, nullptr);
    // In filter mode the button stretches down to 18 pixels above the bottom row. With a combo
    // height of 41, as in the table, this gives 1080 - 41 - 36 - 902 = 101, the table's
    // StartReadHeight.
    EXPECT_EQ(window->StartReadButton.GetHeight(), 1080 - comboHeight - 18 - 18 - 902);
    EXPECT_EQ(PlaceOf(*window->RenamePage), (Rect{791, 847, 1112, 215}));
}

} // namespace
