// The file operations on the listed files: bindings, the list buttons'
// dispatch, the hover of "删除" and "彻底删除", the conflict labels and the
// row actions of the file list (open, locate, rename in place).
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "base/ui/WinDefs.h"
#include "controls/FailureList.h"
#include "controls/UiUtilities.h"
#include "core/FileHelpers.h"
#include "mainwindow/detail/FileOperations.h"
#include "mainwindow/detail/ReaderRowTexts.h"
#include "text/PathText.h"

#include <unordered_map>
#include <vector>

namespace {

rg_ZhuChuangKouLei* Window(CBaseObject* owner) {
    return static_cast<rg_ZhuChuangKouLei*>(owner);
}

int OnClicked(CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
    return Window(owner)->OnListButton(sender, 0);
}
int OnRightClicked(CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
    return Window(owner)->OnListButtonRightClick(sender);
}
int OnHovered(CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
    return Window(owner)->OnDeleteButtonHover(sender);
}
int OnLeft(CBaseObject* owner, CBaseObject* sender, std::intptr_t) {
    return Window(owner)->OnDeleteButtonLeave(sender);
}
int OnLabelPressed(CBaseObject* owner, CBaseObject* sender, std::intptr_t, int, int, int) {
    return Window(owner)->OnConflictLabelPressed(sender);
}
int OnDoubleClicked(CBaseObject* owner, CBaseObject* sender, std::intptr_t, int row, int) {
    return Window(owner)->OpenListItem(sender, row);
}
int OnRowRightClicked(CBaseObject* owner, CBaseObject* sender, std::intptr_t, int row, int) {
    return Window(owner)->LocateListItem(sender, row);
}
int OnCellEdited(CBaseObject* owner, CBaseObject* sender, std::intptr_t, int row, int column, const CWString& oldText,
                 const CWString& newText) {
    if (column != 0) {
        return 1; // only the name cell names a file
    }
    return Window(owner)->RenameByCellEdit(sender, row, oldText, newText);
}

} // namespace

void rg_ZhuChuangKouLei::BindFileOperationEvents() {
    // "开始读入" and "读入" are bound by reading.
    std::vector<rg_QiaolunAnNiu1*> buttons = {
        &PermanentDeleteButton, &ConflictCloseButton, &DontAskAgainCheck, &OverwriteButton,
        &AutoRenameButton,      &SkipButton,          &PasteButton};
    for (int i = 0; i < kListButtonCount; ++i) {
        buttons.push_back(ListButton(i));
    }
    for (rg_QiaolunAnNiu1* button : buttons) {
        button->BindClickEvent(OnClicked, Receiver);
        button->BindRightClickEvent(OnRightClicked, Receiver);
        button->BindHoverEvent(OnHovered, Receiver);
        button->BindLeaveEvent(OnLeft, Receiver);
    }
    SourceLabel.LeftButtonDown.Bind(OnLabelPressed, Receiver);
    TargetLabel.LeftButtonDown.Bind(OnLabelPressed, Receiver);
    SourceLabel.AttachListener();
    TargetLabel.AttachListener();
    FileList.DoubleClicked.Bind(OnDoubleClicked, Receiver);
    FileList.RowRightClicked.Bind(OnRowRightClicked, Receiver);
    FileList.CellEdited.Bind(OnCellEdited, Receiver);
    Banner.ToolButtonClicked.Bind(&rg_ZhuChuangKouLei::OnToolButtonEvent, Receiver);
}

int rg_ZhuChuangKouLei::OnListButton(CBaseObject* sender, int flag) {
    if (sender == &PermanentDeleteButton) {
        PermanentDeleteButton.Hide();
        return OnListButton(&DeleteButton, 1);
    }
    static constexpr struct {
        rg_QiaolunAnNiu1 rg_ZhuChuangKouLei::*button;
        int action;
    } kListActions[] = {
        {&rg_ZhuChuangKouLei::OpenButton, 0},      {&rg_ZhuChuangKouLei::LocateButton, 1},
        {&rg_ZhuChuangKouLei::CopyNamesButton, 2}, {&rg_ZhuChuangKouLei::CopyPathsButton, 3},
        {&rg_ZhuChuangKouLei::ExportButton, 4},    {&rg_ZhuChuangKouLei::ReadButton, 5},
    };
    for (const auto& entry : kListActions) {
        if (sender == &(this->*entry.button)) {
            RunListAction(this->*entry.button, entry.action, flag);
            return 0;
        }
    }
    const auto answer = [this](int choice) {
        KeepConflictChoice = DontAskAgainCheck.Checked != 0 ? 1 : 0;
        if (choice < 0) {
            TransferStopRequested = 1;
        } else {
            ConflictChoice = choice;
        }
    };
    if (sender == &ConflictCloseButton) {
        answer(-1);
    } else if (sender == &SkipButton) {
        answer(2);
    } else if (sender == &AutoRenameButton) {
        answer(1);
    } else if (sender == &OverwriteButton) {
        answer(0);
    } else if (sender == &MoveToButton) {
        RunTransfer(MoveToButton, TransferKind::Move);
    } else if (sender == &CopyToButton) {
        RunTransfer(CopyToButton, TransferKind::Copy);
    } else if (sender == &DeleteButton) {
        RunDelete(DeleteButton, flag == 1);
    } else if (sender == &SelectAllButton) {
        SelectAllRows();
    } else if (sender == &PasteButton) {
        KeywordsCombo.SelectByText(rg_ui::GetClipboardText());
    }
    return 0;
}

int rg_ZhuChuangKouLei::OnListButtonRightClick(CBaseObject* sender) {
    if (sender == &DeleteButton) {
        OnListButton(&DeleteButton, 1);
    }
    return 0;
}

int rg_ZhuChuangKouLei::OnDeleteButtonHover(CBaseObject* sender) {
    if (sender == &DeleteButton) {
        PermanentDeleteButton.BringToTop();
        PermanentDeleteButton.Show();
    }
    return 0;
}

int rg_ZhuChuangKouLei::OnDeleteButtonLeave(CBaseObject* sender) {
    if ((sender == &DeleteButton || sender == &PermanentDeleteButton) && DeleteButton.MouseInside == 0 &&
        PermanentDeleteButton.MouseInside == 0) {
        PermanentDeleteButton.Hide();
    }
    return 0;
}

int rg_ZhuChuangKouLei::OnConflictLabelPressed(CBaseObject* sender) {
    if (sender == &SourceLabel || sender == &TargetLabel) {
        ShowInExplorer(static_cast<NativeLabel*>(sender)->TagText);
    }
    return 0;
}

CWString rg_ZhuChuangKouLei::RowName(int row) const {
    return FileList.GetCellText(row, 0);
}

CWString rg_ZhuChuangKouLei::RowFolder(int row) const {
    return FileList.GetCellText(row, FolderColumn());
}

int rg_ZhuChuangKouLei::FolderColumn() const {
    return FileList.GetColumnCount() == 5 ? 4 : 5;
}

void rg_ZhuChuangKouLei::PathsMoved(const std::vector<MovedPath>& moved) {
    // One look-up table of the rows' paths: a run may move many thousands.
    std::unordered_map<std::u16string, std::vector<int>> rowsByPath;
    const int rows = FileList.GetRowCount();
    for (int row = 0; row < rows; ++row) {
        rowsByPath[fileops_detail::JoinPath(RowFolder(row), RowName(row)).ToU16()].push_back(row);
    }
    const int folderColumn = FolderColumn();
    FileList.SetAutoRepaint(0);
    for (const MovedPath& m : moved) {
        FollowMovedFolder(m.From, m.To);
        const auto found = rowsByPath.find(m.From.ToU16());
        // A file already where it was to go was not moved: its row stays as listed.
        if (found == rowsByPath.end() || m.From == m.To) {
            continue;
        }
        // The folder the tool held and the entry it put there, as the move
        // itself knows them (zeros match nothing): never what the new path
        // holds by now, which another may have put there.
        const CWString folder = GetParentPath(m.To);
        if (m.Folder != FileIdentity{}) {
            ListedRowFolders.NoteHeld(folder, m.Folder);
        }
        ListedRowFolders.NoteEntry(folder, GetFileName(m.To).View(), m.Entry, true);
        for (int row : found->second) {
            FileList.SetCellText(row, folderColumn, GetParentPath(m.To));
            FileList.SetCellText(row, 0, GetFileName(m.To));
        }
    }
    FileList.SetAutoRepaint(1);
}

void rg_ZhuChuangKouLei::FileWritten(const CWString& path, const NamedFile& before, const NamedFile& written) {
    if (!written.file) {
        return; // the write told nothing of what it put there
    }
    // Its size and modification time from the write's own descriptor. The
    // time a read puts in the row is the kind its time filter compares, else
    // the modification time; the creation and access times the write does
    // not know are looked at, and shown only while the name still comes to
    // the file written (else the row keeps the time it shows).
    const std::int64_t size = written.size;
    constexpr std::int64_t kNsPerSecond = 1'000'000'000;
    const std::int64_t seconds = written.modifiedNs / kNsPerSecond - (written.modifiedNs % kNsPerSecond < 0 ? 1 : 0);
    const auto nanoseconds = static_cast<std::int32_t>(written.modifiedNs - seconds * kNsPerSecond);
    double time = FileTimeStamp{seconds, nanoseconds}.ToOleDate();
    bool timeKnown = true;
    if (TimeFilterKind == 1 || TimeFilterKind == 3) {
        FileIdentity seen;
        FileIdentity seenAfter;
        FileTimes times{};
        timeKnown = GetFileIdentity(path, seen) && seen == written.identity && GetPathTimes(path, times) &&
                    GetFileIdentity(path, seenAfter) && seenAfter == written.identity;
        time = TimeFilterKind == 1 ? times.creation : times.access;
    }
    // The name held the file the page was tied to when the write replaced
    // it: a row that listed that entry now lists the file written. A save
    // through a link changes the file it comes to, never the link a row
    // lists; a row that listed another entry at the name is not this file.
    const bool tiedFile = before.exists && before.file && !before.link && before.identity != FileIdentity{};
    const int rows = FileList.GetRowCount();
    for (int row = 0; row < rows; ++row) {
        const CWString folder = RowFolder(row);
        const CWString name = RowName(row);
        if (fileops_detail::JoinPath(folder, name) != path) {
            continue;
        }
        if (!before.link) {
            if (const FileIdentity* listed = ListedRowFolders.Entry(folder, name.View())) {
                if (!tiedFile || !(*listed == before.identity)) {
                    continue;
                }
                ListedRowFolders.NoteEntry(folder, name.View(), written.identity, true);
            }
        }
        FileList.SetCellText(row, 1, ReaderSizeTexts.Get(size));
        if (timeKnown) {
            FileList.SetCellText(row, 2, reader_detail::RowTimeText(time));
        }
        FileList.SetRowUserValue(row, static_cast<std::int32_t>(static_cast<std::uint32_t>(size)));
    }
}

void rg_ZhuChuangKouLei::FollowMovedFolder(const CWString& from, const CWString& to) {
    const CWString shown = PathBox.GetPath();
    if (from.IsEmpty() || shown.IsEmpty() || !shown.StartsWith(from.View())) {
        return;
    }
    if (shown.GetLength() != from.GetLength() && shown[from.GetLength()] != u'/') {
        return;
    }
    TreeGoToPath(to + shown.Mid(from.GetLength()));
    if (!DirectoryTree.HasWindow()) {
        PathBox.SetPath(to + shown.Mid(from.GetLength()));
    }
}

void rg_ZhuChuangKouLei::EntryRenamed(const CWString& folder, const CWString& from, const CWString& to) {
    if (const FileIdentity* listed = ListedRowFolders.Entry(folder, from.View())) {
        const FileIdentity kept = *listed; // noting may move the table's values
        ListedRowFolders.NoteEntry(folder, to.View(), kept, true);
    }
}

bool rg_ZhuChuangKouLei::RowFolderStillListed(int row, const CWString& op) {
    FolderHandle folder;
    const FileResult held = ListedRowFolders.Open(RowFolder(row), folder);
    if (held.status != FileStatus::FolderChanged) {
        return true; // anything else is the act's own to meet and say
    }
    FailureList failed;
    failed.Add(fileops_detail::JoinPath(RowFolder(row), RowName(row)), held);
    const CWString hint = op + u"失败：" + ShownName(RowName(row)) + u"（" + FileFailureReason(held) + u"）";
    SetTitleHint(hint);
    ShowFailureSummary(this, hint, failed);
    return false;
}

int rg_ZhuChuangKouLei::OpenListItem(CBaseObject* sender, int row) {
    if (sender == &FileList && RowFolderStillListed(row, CWString::Const(u"打开"))) {
        OpenAddress(fileops_detail::JoinPath(RowFolder(row), RowName(row)));
    }
    return 0;
}

int rg_ZhuChuangKouLei::LocateListItem(CBaseObject* sender, int row) {
    if (sender == &FileList && RowFolderStillListed(row, CWString::Const(u"定位"))) {
        ShowInExplorer(fileops_detail::JoinPath(RowFolder(row), RowName(row)));
    }
    return 0;
}

int rg_ZhuChuangKouLei::RenameByCellEdit(CBaseObject* sender, int row, const CWString& oldText,
                                         const CWString& newText) {
    if (sender != &FileList) {
        return 0;
    }
    const FileResult result = fileops_detail::RenameListedFile(RowFolder(row), oldText, newText, &ListedRowFolders);
    // The hint always tells this rename's outcome, so no older hint stays
    // behind to be taken for it.
    const CWString what = ShownName(oldText) + u" → " + ShownName(newText);
    if (result.Ok()) {
        SetTitleHint(u"改名成功：" + what);
        const CWString folder = RowFolder(row);
        EntryRenamed(folder, oldText, newText);
        FollowMovedFolder(fileops_detail::JoinPath(folder, oldText), fileops_detail::JoinPath(folder, newText));
        return 0;
    }
    // The cell keeps the old name; a hint alone is easily missed, the box says why.
    const CWString reason = FileFailureReason(result);
    SetTitleHint(u"改名失败：" + what + u"（" + reason + u"）");
    rg_ui::ShowMessageBox(this, u"改名失败：" + what + u"\r\n" + reason, CWString(u"信息:"), MB_OK | MB_ICONWARNING);
    return 1;
}
