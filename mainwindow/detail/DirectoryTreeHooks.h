#pragma once
// What the main window asks of its directory tree, written against the
// directory tree's interface (rg_QiaolunMuLuShuKuang1) so that the window
// works unchanged with the stand-in that keeps the tree's place until that
// class is in: with the real tree every call below takes effect.

#include "base/CWString.h"

namespace mainwindow_detail {

// Check boxes on the nodes; ticking a node moves the others' marks (mode 2).
template <typename Tree> void PrepareDirectoryTree(Tree& tree) {
    if constexpr (requires { tree.TreeBox.CheckBoxes = 1; })
        tree.TreeBox.CheckBoxes = 1;
    if constexpr (requires { tree.TickMode = 2; })
        tree.TickMode = 2;
}

// After its window was made: a click on the current node selects it again,
// and the tree opens at the folder.
template <typename Tree> void OpenDirectoryTreeAt(Tree& tree, const CWString& folder) {
    if constexpr (requires { tree.TreeBox.FireSameSelection = 1; })
        tree.TreeBox.FireSameSelection = 1;
    if constexpr (requires { tree.GoToPath(folder); })
        tree.GoToPath(folder);
}

// The folder of the current node; `fallback` without a tree to ask.
template <typename Tree> CWString SelectedFolderOf(Tree& tree, const CWString& fallback) {
    if constexpr (requires { tree.GetSelectedPath(); })
        return tree.GetSelectedPath();
    else
        return fallback;
}

} // namespace mainwindow_detail
