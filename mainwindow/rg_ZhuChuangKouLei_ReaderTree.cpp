// What reading asks of the directory tree. The tree's selection event shows
// its folder in the path box (OnFolderSelected), so moving the tree is all
// a caller does.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/FileSystem.h"
#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "text/PathText.h"

#include <memory>
#include <utility>

namespace {

// The tree lists neither links nor hidden folders: a path through one of
// them has no node there.
bool TreeCouldList(const CWString& path) {
    const std::u16string_view text = path.View();
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find(u'/', from);
        if (end == std::u16string_view::npos) {
            end = text.size();
        }
        if (end > from) {
            const std::uint32_t attributes = GetPathAttributes(CWString(text.substr(0, end)));
            if (text[from] == u'.' || (attributes != kInvalidAttributes && (attributes & kAttrSymlink) != 0)) {
                return false;
            }
        }
        from = end + 1;
    }
    return true;
}

} // namespace

bool rg_ZhuChuangKouLei::TreeGoToPath(const CWString& path) {
    if (!DirectoryTree.HasWindow()) {
        // The tree is made when the path box is first shown; it opens here then.
        DirectoryTreeDefaultPath = path;
        return true;
    }
    if (DirectoryTree.FindPath(path) >= 0) {
        return true;
    }
    // A path the tree cannot list is not looked for again: the tree would be
    // rebuilt in vain, losing what the user had opened.
    return TreeCouldList(path) && DirectoryTree.GoToPath(path) >= 0;
}

void rg_ZhuChuangKouLei::TreeGoToPathAndRead(const CWString& path, std::unique_ptr<FolderHandle> checked) {
    FolderBesideTree.Empty();
    ChosenFolder.reset();
    if (!TreeGoToPath(path) && (checked || PathIsFolder(path))) {
        // A link to a folder chosen as the folder to read is the user's
        // choice: it is read as named, not the tree's folder in its place.
        FolderBesideTree = path.GetLength() > 1 ? RemoveTrailingBackslash(path) : path;
        PathBox.SetPath(FolderBesideTree);
    }
    // Set after the tree went to the path, whose selection forgets the one before.
    ChosenFolder = std::move(checked);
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

CWString rg_ZhuChuangKouLei::HoldTreeSelectedFolder(FolderHandle& held) {
    const CWString path = DirectoryTree.GetSelectedPath();
    const FileResult opened = DirectoryTree.OpenNodeFolder(-1, held);
    if (opened.status == FileStatus::FolderChanged) {
        rg_ui::ShowMessageBox(this,
                              CWString(u"无法读入文件夹：") + ShownName(path) + u"\r\n" + FileFailureReason(opened),
                              CWString(u"信息:"), MB_OK | MB_ICONWARNING);
        return {};
    }
    if (!opened.Ok()) {
        held.Close(); // a node that names no folder of its own: its path is all there is
    }
    return path.GetLength() > 1 ? RemoveTrailingBackslash(path) : path;
}

CWString rg_ZhuChuangKouLei::NamedFolderFailure(const FileResult& opened, const CWString& refusedLink) {
    if (!refusedLink.IsEmpty()) {
        return u"路径中的符号链接属于其他用户：" + ShownName(refusedLink);
    }
    return FileFailureReason(opened);
}

CWString rg_ZhuChuangKouLei::HoldNamedFolder(const CWString& path, const FolderHandle* checked, FolderHandle& held) {
    const CWString folder = path.GetLength() > 1 ? RemoveTrailingBackslash(path) : path;
    CWString refusedLink;
    FileResult opened = held.OpenNamed(folder, &refusedLink);
    if (opened.Ok() && checked && !held.IsListedFolder(checked->Identity())) {
        // The path comes to another folder than the one chosen: none is read.
        held.Close();
        opened = {FileStatus::FolderChanged, 0};
    }
    if (!opened.Ok()) {
        rg_ui::ShowMessageBox(this,
                              CWString(u"无法读入文件夹：") + ShownName(folder) + u"\r\n" +
                                  NamedFolderFailure(opened, refusedLink),
                              CWString(u"信息:"), MB_OK | MB_ICONWARNING);
        return {};
    }
    return folder;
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
    DirectoryTree.GetCheckedFolders(folders, 0, &folders == &PendingReadItems ? &PendingReadFolders : nullptr);
}
