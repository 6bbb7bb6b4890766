// LayoutPanels: applies the geometry of detail/MainWindowLayout to the
// controls and makes the path bar, the directory tree and the rename page on
// first need.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/ui/DisplayScale.h"
#include "mainwindow/detail/MainWindowLayout.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"

namespace {

using mainwindow_layout::Rect;

// Reads a control's current left, top, width and height into a Rect, so the layout is computed
// from where each control really is.
Rect PlaceOf(const CWinControl& control) {
    return {control.GetLeft(), control.GetTop(), control.GetWidth(), control.GetHeight()};
}

void CreateAt(CWinControl& control, CWinControl& parent, const Rect& place) {
    control.Create(&parent, place.Left, place.Top, place.Width, place.Height);
}

// Repositions a control whose window already exists; CreateAt above is used instead when the
// window still has to be made.
void MoveTo(CWinControl& control, const Rect& place) {
    control.Move(place.Left, place.Top, place.Width, place.Height);
}

} // namespace

// Does nothing until the form has a window, and always returns 0.
int rg_ZhuChuangKouLei::LayoutPanels() {
    if (!HasWindow())
        return 0;
    mainwindow_layout::Input in;
    in.ClientWidth = GetClientWidth();
    in.ClientHeight = GetClientHeight();
    in.Scale = DisplayScale;
    in.FilterPanelShown = FilterPanelShown != 0;
    in.RenamePanelShown = RenamePanelShown != 0;
    in.TextFilterTab = PlaceOf(TextFilterTab);
    // A combo without a window gives height 0.
    in.TypeComboHeight = TypeCombo.HasWindow() ? TypeCombo.GetHeight() : 0;
    in.StartReadTop = StartReadButton.GetTop();
    in.FileListLeft = FileList.GetLeft();
    in.FileListTop = FileList.GetTop();
    // The path box's place is passed only once its window exists; before that the Input keeps its
    // default.
    if (PathBox.HasWindow())
        in.PathBox = PlaceOf(PathBox);
    mainwindow_layout::Result place = mainwindow_layout::Compute(in);
    if (place.Skip)
        return 0; // minimised: everything stays where it was

    Banner.SetSize(place.BannerWidth, Banner.GetHeight());

    // The path box, the directory tree and the read button are shown only while the filter panel
    // is hidden. All three are created together the first time, keyed on whether the tree has a
    // window.
    if (!FilterPanelShown) {
        PathReadButton.Show();
        PathBox.Show();
        DirectoryTree.Show();
        if (!DirectoryTree.HasWindow()) {
            CreateAt(PathBox, *this, place.PathBox);
            CreateAt(DirectoryTree, *this, place.DirectoryTree);
            // The read button follows the path box as it was really made.
            in.PathBox = PlaceOf(PathBox);
            // The layout is computed a second time with the path box's actual place, and only the
            // read button's rect is taken from it.
            CreateAt(PathReadButton, *this, mainwindow_layout::Compute(in).PathReadButton);
            for (CWinControl* control : {static_cast<CWinControl*>(&PathBox), static_cast<CWinControl*>(&DirectoryTree),
                                         static_cast<CWinControl*>(&PathReadButton)})
                control->SetAcceptFiles(true);
            // A click on the current node selects it again (a second read).
            DirectoryTree.TreeBox.FireSameSelection = 1;
            TreeGoToPath(DirectoryTreeDefaultPath);
        } else {
            MoveTo(DirectoryTree, place.DirectoryTree);
        }
        // Raised in this order so each one that exists is lifted to the top.
        for (CWinControl* control : {static_cast<CWinControl*>(&PathReadButton), static_cast<CWinControl*>(&PathBox),
                                     static_cast<CWinControl*>(&DirectoryTree)}) {
            if (control->HasWindow())
                control->BringToTop();
        }
    } else {
        PathReadButton.Hide();
        PathBox.Hide();
        DirectoryTree.Hide();
    }

    // The three combos keep their left edge and move to the bottom row's top.
    for (CWinControl* combo : {static_cast<CWinControl*>(&TypeCombo), static_cast<CWinControl*>(&PatternCombo),
                               static_cast<CWinControl*>(&WalkDepthCombo)})
        combo->SetPosition(combo->GetLeft(), place.BottomRowTop);

    if (FilterPanelShown) {
        StartReadButton.SetSize(StartReadButton.GetWidth(), place.StartReadHeight);
        StartReadButton.Show();
    } else {
        StartReadButton.Hide();
    }

    // The rename page is created on first show at the file list's top-left corner, with the
    // computed size. It is given the list it works on.
    if (RenamePanelShown && !RenamePage) {
        RenamePage = CreateRenamePage();
        RenamePage->FileList = &FileList;
        CreateAt(*RenamePage, *this,
                 {FileList.GetLeft(), FileList.GetTop(), place.RenamePage.Width, place.RenamePage.Height});
    }
    // The list is sized before the page is placed, because the page sits just below it: a list at
    // top 100 with height 300 puts the page at 400.
    FileList.SetSize(place.FileList.Width, place.FileList.Height);
    if (RenamePage) {
        RenamePage->Show(RenamePanelShown != 0);
        if (RenamePanelShown)
            RenamePage->SetPosition(RenamePage->GetLeft(), FileList.GetTop() + FileList.GetHeight());
    }
    return 0;
}
