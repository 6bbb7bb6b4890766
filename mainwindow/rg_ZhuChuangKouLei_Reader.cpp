// Reading folders into the file list: the event bindings of the reader and
// the small handlers of the path box and the directory tree. The read itself
// is in _ReaderStart.cpp, the per-file filters in _ReaderFilters.cpp, the
// filter switches and the sub-folder list in _ReaderSwitches.cpp.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/FileSystem.h"
#include "controls/UiUtilities.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "text/TextServices.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Window = rg_ZhuChuangKouLei;

Window* Self(CBaseObject* owner) {
    return static_cast<Window*>(owner);
}

int OnPathsDropped(CBaseObject* owner, CBaseObject*, std::intptr_t, const std::vector<CWString>& paths) {
    Self(owner)->OnPathsDroppedOnReadButton(paths);
    return 0;
}

int OnSwitchGroupChanged(CBaseObject* owner, CBaseObject* group, std::intptr_t, rg_QiaolunAnNiu1*, int index) {
    return Self(owner)->OnFilterSwitchChanged(group, index);
}

} // namespace

void rg_ZhuChuangKouLei::BindReaderEvents() {
    // The sub-folder list of the path box.
    SubfolderPopup.FocusLost.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) { return Self(owner)->CloseSubfolderPopup(sender); },
        Receiver);
    SubfolderPopup.KeyDown.Bind([](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int key,
                                   int) { return key == 27 ? Self(owner)->CloseSubfolderPopup(sender) : 0; },
                                Receiver);
    SubfolderPopup.SelectionChanged.Bind([](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int node, int,
                                            int) { return Self(owner)->OnSubfolderChosen(sender, node); },
                                         Receiver);

    // The path box and the directory tree.
    PathBox.PathChanged.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) { return Self(owner)->OnPathChanged(sender); },
        Receiver);
    PathBox.SegmentClicked.Bind([](CBaseObject* owner, CBaseObject* sender, std::intptr_t, const CWString& path,
                                   int arrow) { return Self(owner)->ShowSubfolderList(sender, path, arrow); },
                                Receiver);
    PathBox.EditConfirming.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, const CWString& current, const CWString& edited) {
            return Self(owner)->OnPathEditCommitting(sender, current, edited);
        },
        Receiver);
    PathBox.HoverChanged.Bind([](CBaseObject* owner, CBaseObject* sender, std::intptr_t, const CWString& path,
                                 int arrow) { return Self(owner)->GetPathBoxTip(sender, path, arrow); },
                              Receiver);
    PathBox.FilesDropped.Bind(OnPathsDropped, Receiver);
    DirectoryTree.SelectionChanged.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int cause, int sameNode, int) {
            return sender == &Self(owner)->DirectoryTree ? Self(owner)->OnFolderSelected(cause, sameNode) : 0;
        },
        Receiver);
    DirectoryTree.CheckChanged.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, int) {
            return sender == &Self(owner)->DirectoryTree ? Self(owner)->OnFolderCheckChanged() : 0;
        },
        Receiver);
    DirectoryTree.FilesDropped.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t word, rg_WenBenShuZuLei& paths) {
            std::vector<CWString> list;
            for (int i = 0; i < paths.GetCount(); ++i) {
                list.push_back(paths.GetAt(i));
            }
            return OnPathsDropped(owner, sender, word, list);
        },
        Receiver);
    DirectoryTree.AttachListener();

    // The four filter switch groups. These belong to the object rather than
    // its window: a binding made on the object before its window exists
    // stays (it is what the window would have been given at construction).
    for (rg_QiaolunXuanZhongKuangChanXuanLei1* group :
         {&TextSwitchGroup, &LengthSwitchGroup, &TimeSwitchGroup, &DuplicateSwitchGroup}) {
        if (!group->SelectionChanged.IsBound()) {
            group->SelectionChanged.Bind(OnSwitchGroupChanged, Receiver);
        }
    }

    // The walker of reads.
    ReadingWalker.FilesListed.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, rg_QiaolunWenBenShuZuLei& entries,
           const CWString& folder) { return Self(owner)->OnFolderWalked(sender, entries, folder); },
        Receiver);
    ReadingWalker.FolderNotEntered.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, const CWString& folder, const FileResult& why) {
            Self(owner)->ReadFoldersNotEntered.Add(folder, why);
            return 0;
        },
        Receiver);

    // The quick-read message, drops and the two read buttons.
    AnyMessage.Bind([](CBaseObject* owner, CBaseObject*, std::intptr_t, unsigned message, std::uintptr_t,
                       std::intptr_t) { return Self(owner)->OnQuickReadMessage(message); },
                    Receiver);
    // Binding alone does not attach: the form's own events need its listener.
    AttachListener();
    FileList.FilesDropped.Bind(
        [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, const std::vector<CWString>& paths) {
            return Self(owner)->OnFilesDroppedOnList(sender, paths);
        },
        Receiver);
    FileList.BindHeaderClickEvent([](CBaseObject* owner, CBaseObject*, std::intptr_t,
                                     int column) { return Self(owner)->OnListHeaderClicked(column); },
                                  Receiver);
    FileList.EditStarting.Bind([](CBaseObject* owner, CBaseObject*, std::intptr_t, int, int column, int,
                                  std::int32_t&) { return Self(owner)->OnListEditStarting(column); },
                               Receiver);
    FileList.SelectionChanged.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t) { return Self(owner)->OnListSelectionChanged(); },
        Receiver);
    for (rg_QiaolunAnNiu1* button : {&PathReadButton, &StartReadButton}) {
        button->FilesDropped.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t, const std::vector<CWString>& paths) {
                return Self(owner)->OnButtonFilesDropped(sender, paths);
            },
            Receiver);
        button->Clicked.Bind(
            [](CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
                Self(owner)->OnReaderButtonClicked(sender);
                return 0;
            },
            Receiver);
    }
}

int rg_ZhuChuangKouLei::OnPathChanged(CBaseObject* sender) {
    if (sender != &PathBox) {
        return 0;
    }
    // The folder the box's check opened is the one read, never its path again.
    TreeGoToPathAndRead(PathBox.GetPath(), std::move(CheckedTypedFolder));
    return 0;
}

int rg_ZhuChuangKouLei::OnPathEditCommitting(CBaseObject* sender, const CWString& current, const CWString& edited) {
    if (sender != &PathBox) {
        return 0;
    }
    if (edited.IsEmpty() || edited == current) {
        return 1;
    }
    CheckedTypedFolder.reset();
    if (edited == rg_QiaolunLuJingKuang::kPlaceholderToken) {
        return 0;
    }
    // A typed folder that is not there is refused here: the tree could not
    // follow it, and the box would name a folder the list does not come from.
    CWString folder = edited;
    TrimBlanks(folder, TrimBothEnds);
    while (folder.GetLength() > 1 && folder.Last() == u'/') {
        folder.Truncate(folder.GetLength() - 1);
    }
    if (!folder.IsEmpty() && folder[0] == u'/' && PathIsFolder(folder)) {
        // One the user may not list would read as an empty folder. The
        // folder opened here is the one read: its path may come to another
        // folder by then, and another user's link is followed only where
        // the user may not be led astray.
        auto checked = std::make_unique<FolderHandle>();
        CWString refusedLink;
        const FileResult opened = checked->OpenNamed(folder, &refusedLink);
        if (opened.Ok()) {
            CheckedTypedFolder = std::move(checked);
            return 0;
        }
        SetTitleHint(u"无法读入文件夹：" + edited + u"（" + NamedFolderFailure(opened, refusedLink) + u"）");
        return 1;
    }
    // A link to nothing is no file either.
    FileIdentity target;
    const bool file = !folder.IsEmpty() && folder[0] == u'/' && GetFileIdentity(folder, target);
    SetTitleHint((file ? CWString(u"请选择文件夹，而不是文件：") : CWString(u"文件夹不存在：")) + edited);
    return 1;
}

int rg_ZhuChuangKouLei::OnFolderSelected(int kind, int sameNode) {
    FolderBesideTree.Empty();
    ChosenFolder.reset();
    PathBox.SetPath(TreeSelectedPath());
    if ((kind == 1 || kind == 2) && TreeIsClickToReadOn() == 1) {
        RequestQuickRead(sameNode != 0 ? 1 : 0);
    }
    return 0;
}

int rg_ZhuChuangKouLei::OnFolderCheckChanged() {
    // Folders ticked in the tree are read, and the box shows the tree's again.
    if (!FolderBesideTree.IsEmpty()) {
        FolderBesideTree.Empty();
        ChosenFolder.reset();
        PathBox.SetPath(TreeSelectedPath());
    }
    if (TreeIsClickToReadOn() == 1) {
        RequestQuickRead(0);
    }
    return 0;
}

int rg_ZhuChuangKouLei::OnListHeaderClicked(int column) {
    // Key kinds by column: 0 text, 1 number, 2 date and time, 4 the size.
    static constexpr int kFiveColumns[] = {0, 4, 2, 1, 0};
    static constexpr int kSixColumns[] = {0, 4, 2, 0, 1, 0};
    const bool five = FileList.GetColumnCount() == 5;
    const int last = five ? 4 : 5;
    const int index = std::clamp(column, 0, last);
    const int kind = five ? kFiveColumns[index] : kSixColumns[index];
    if (kind != 4) {
        FileList.SortByColumn(kind, column);
        return 0;
    }
    // The user value holds only the low 32 bits of a size: sizes shown in
    // GB and more are read again, so files of 2 GiB and more sort by their
    // full size; folders (no size text) come first.
    const int rows = FileList.GetRowCount();
    const int folderColumn = five ? 4 : 5;
    std::vector<std::int64_t> keys(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        const CWString sizeText = FileList.GetCellText(row, 1);
        std::int64_t key = static_cast<std::uint32_t>(FileList.GetRowUserValue(row));
        if (sizeText.IsEmpty()) {
            key = -1;
        } else if (sizeText.View().ends_with(u"B") && !sizeText.View().ends_with(u" B") &&
                   !sizeText.View().ends_with(u"KB") && !sizeText.View().ends_with(u"MB")) {
            CWString path = FileList.GetCellText(row, folderColumn);
            path += u"/";
            path += FileList.GetCellText(row, 0);
            const std::int64_t size = GetPathSize(path);
            key = size >= 0 ? size : key;
        }
        keys[static_cast<std::size_t>(row)] = key;
    }
    FileList.SortByKeys(keys);
    return 0;
}

int rg_ZhuChuangKouLei::OnListEditStarting(int column) {
    return column != 0 ? 1 : 0;
}

int rg_ZhuChuangKouLei::OnListSelectionChanged() {
    if (RenamePage && RenamePage->HasWindow() && RenamePage->IsVisible() &&
        RenamePage->SelectedOnlyOption.Checked != 0) {
        RenamePage->LivePreview();
    }
    // An open notepad follows the one selected file (flag 1: the list keeps the focus).
    if (FileList.SelectedRows.GetCount() == 1 && NotepadWindow && NotepadWindow->HasWindow() &&
        NotepadWindow->IsVisible()) {
        OnListButton(&ReadButton, 1);
    }
    return 0;
}
