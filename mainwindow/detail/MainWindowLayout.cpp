/*
 * Computes the main window's control rectangles from the client size, the scale and the current
 * places of a few controls. Designed-pixel constants go through Scaled and are stacked: the path
 * bar and read button above the directory tree, the bottom row above the bottom margin, and the
 * rename page directly under the file list. A client size of zero or less sets only Skip.
 */
#include "mainwindow/detail/MainWindowLayout.h"

namespace mainwindow_layout {

namespace {
constexpr int kPathBarHeight = 28;
constexpr int kReadButtonWidth = 70;
constexpr int kBottomMargin = 12;
constexpr int kRightMargin = 11;
constexpr int kRenamePageWidth = 741;
constexpr int kRenamePageHeight = 143;
} // namespace

int Scaled(int n, double scale) noexcept {
    return static_cast<int>(n * scale);
}

Result Compute(const Input& in) {
    Result r;
    if (in.ClientWidth <= 0 || in.ClientHeight <= 0) {
        r.Skip = true;
        return r;
    }
    const auto S = [&](int n) { return Scaled(n, in.Scale); };
    const Rect& tab = in.TextFilterTab;
    r.BannerWidth = in.ClientWidth;

    r.PathBox = {tab.Left, tab.Top, tab.Width - S(kReadButtonWidth), S(kPathBarHeight)};
    // The read button overlaps the path box by one pixel.
    const Rect& box = in.PathBox.Width > 0 ? in.PathBox : r.PathBox;
    r.PathReadButton = {box.Left + box.Width - 1, box.Top, S(kReadButtonWidth) + 1, box.Height};
    // At scale 1, client height 720, combo height 27 and tab top 100, the tree is 720 - 24 - 28 -
    // 27 - 100 = 541 high.
    r.DirectoryTree = {tab.Left, tab.Top + S(kPathBarHeight), tab.Width,
                       in.ClientHeight - 2 * S(kBottomMargin) - S(kPathBarHeight) - in.TypeComboHeight - tab.Top};

    r.BottomRowTop = in.ClientHeight - in.TypeComboHeight - S(kBottomMargin);
    r.StartReadHeight = r.BottomRowTop - S(kBottomMargin) - in.StartReadTop;

    // When shown at scale 1 the page takes 144, which the list's height gives up.
    const int pageHeight = in.RenamePanelShown ? S(kRenamePageHeight) + 1 : 0;
    r.FileList = {in.FileListLeft, in.FileListTop, in.ClientWidth - in.FileListLeft - S(kRightMargin),
                  in.ClientHeight - in.FileListTop - S(kBottomMargin) - pageHeight};
    r.RenamePage = {in.FileListLeft, r.FileList.Top + r.FileList.Height, S(kRenamePageWidth) + 1, pageHeight};
    return r;
}

} // namespace mainwindow_layout
