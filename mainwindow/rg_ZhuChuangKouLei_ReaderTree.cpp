// What reading asks of the directory tree. The tree's selection event shows
// its folder in the path box (OnFolderSelected), so moving the tree is all
// a caller does.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/FileSystem.h"
#include "text/PathText.h"

void rg_ZhuChuangKouLei::TreeGoToPath(const CWString& path) {
    if (!DirectoryTree.HasWindow()) {
        // The tree is made when the path box is first shown; it opens here then.
        DirectoryTreeDefaultPath = path;
        return;
    }
    DirectoryTree.GoToPath(path);
}

void rg_ZhuChuangKouLei::TreeGoToPathAndRead(const CWString& path) {
    TreeGoToPath(path);
    if (TreeIsClickToReadOn() == 1) {
        RequestQuickRead(0);
    }
}

CWString rg_ZhuChuangKouLei::TreeSelectedPath() {
    // A listed folder whose path no longer comes to the folder its parent
    // listed (a link swapped in) is no folder to read.
    if (FolderHandle held; DirectoryTree.OpenNodeFolder(-1, held).status == FileStatus::FolderChanged) {
        return {};
    }
    const CWString path = DirectoryTree.GetSelectedPath();
    return path.GetLength() > 1 ? RemoveTrailingBackslash(path) : path;
}

CWString rg_ZhuChuangKouLei::BrowseStartFolder(const CWString& remembered) {
    if (!remembered.IsEmpty()) {
        return remembered;
    }
    const CWString shown = PathBox.GetPath();
    if (!shown.IsEmpty() && PathIsFolder(shown)) {
        return shown;
    }
    return TreeSelectedPath();
}

int rg_ZhuChuangKouLei::TreeIsClickToReadOn() {
    return DirectoryTree.IsClickToReadOn();
}

void rg_ZhuChuangKouLei::TreeGetCheckedFolders(rg_WenBenShuZuLei& folders) {
    DirectoryTree.GetCheckedFolders(folders);
}
