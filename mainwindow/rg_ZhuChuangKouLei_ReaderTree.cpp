// What reading asks of the directory tree. Until the tree class lands the
// window keeps the tree's current folder and its click-to-read switch
// itself, so every read path can be driven and tested; when it lands these
// four become calls of GoToPath, GetSelectedPath, IsClickToReadOn and
// GetCheckedFolders, and the path box follows the tree's selection event.
#include "mainwindow/rg_ZhuChuangKouLei.h"

void rg_ZhuChuangKouLei::TreeGoToPath(const CWString& path) {
    TreeStandInPath = path;
    if (PathBox.GetPath() != path) {
        // The tree's selection event shows the folder in the path box.
        OnFolderSelected(0, 0);
    }
}

CWString rg_ZhuChuangKouLei::TreeSelectedPath() const {
    return TreeStandInPath;
}

int rg_ZhuChuangKouLei::TreeIsClickToReadOn() const {
    return TreeStandInClickToRead;
}

void rg_ZhuChuangKouLei::TreeGetCheckedFolders(rg_WenBenShuZuLei& folders) const {
    folders.RemoveAll();
}
