#pragma once
// The geometry of the main window's layout as plain numbers: what
// LayoutPanels places where for a client size, the two panel switches and the
// current places of the controls it reads. Tested without windows.

namespace mainwindow_layout {

struct Rect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The designed client size.
constexpr int kDesignedClientWidth = 1280;
constexpr int kDesignedClientHeight = 720;

// The smallest client size (designed pixels) at which the layout holds: the
// rename page (741 + 1 wide at 527) and the list's right margin of 11 need
// 1280; on the left, "开始读入" (top 601) keeps 44, room for its caption, above
// the 12-pixel gaps around the bottom row (27 high): 601 + 44 + 12 + 27 + 12.
// Below it the directory tree no longer covers the filter groups (up to 589)
// and the bottom row slides over them.
constexpr int kMinimumClientWidth = 1280;
constexpr int kMinimumClientHeight = 696;

// n x scale truncated toward zero: run-time placement never rounds.
int Scaled(int n, double scale) noexcept;

struct Input {
    int ClientWidth = 0;
    int ClientHeight = 0;
    double Scale = 1.0;
    bool FilterPanelShown = false;
    bool RenamePanelShown = false;
    Rect TextFilterTab;      // the place of "文字筛选"
    int TypeComboHeight = 0; // 0 when "类型" has no window
    int StartReadTop = 0;    // top of "开始读入"
    int FileListLeft = 0;    // the list keeps its left and top
    int FileListTop = 0;
    Rect PathBox; // where the path box lies once it exists
};

struct Result {
    bool Skip = false; // minimised or no client area: nothing moves
    int BannerWidth = 0;
    // Directory mode: the path box and read button at their first creation,
    // the directory tree at every layout.
    Rect PathBox;
    Rect PathReadButton;
    Rect DirectoryTree;
    int BottomRowTop = 0;    // "类型", "过滤器" and "遍历"
    int StartReadHeight = 0; // filter mode only
    Rect FileList;
    // The rename page at its creation, and its top afterwards; height 0 when hidden.
    Rect RenamePage;
};

Result Compute(const Input& input);

} // namespace mainwindow_layout
