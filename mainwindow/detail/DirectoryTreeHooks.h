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

// The folder of the current node; `fallback` when no node is current (the
// saved folder no longer exists, or the tree was never shown), so the saved
// folder is not lost.
template <typename Tree> CWString SelectedFolderOf(Tree& tree, const CWString& fallback) {
    if constexpr (requires { tree.GetSelectedPath(); }) {
        CWString path = tree.GetSelectedPath();
        return path.IsEmpty() ? fallback : path;
    } else {
        return fallback;
    }
}

} // namespace mainwindow_detail
