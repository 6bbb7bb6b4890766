// The delete run and the move and copy runs with their name-conflict prompt.
// Each runs inside its button's click handler, pumping messages before each
// row, and the pressed button is its stop button meanwhile.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/Clock.h"
#include "base/FileSystem.h"
#include "base/MessagePump.h"
#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "base/ui/ModalInput.h"
#include "base/ui/Shell.h"
#include "controls/FailureList.h"
#include "controls/FolderMoveProgress.h"
#include "controls/TextMeasure.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "core/FileHelpers.h"
#include "core/FreeNameTransfer.h"
#include "lists/GridSelection.h"
#include "mainwindow/detail/FileOperations.h"
#include "mainwindow/detail/ListRunProgress.h"
#include "text/PathText.h"

#include <algorithm>
#include <functional>
#include <vector>

using fileops_detail::Number;

namespace {

constexpr const char16_t* kInfoCaption = u"信息:";

// Why a row has no path to act on: its folder cell is empty.
constexpr const char16_t* kNoFolder = u"这一行没有所在文件夹";

// Why a delete of `path` failed, in the user's words, and where what is
// left of it went when that is not its name: taken meanwhile, the rest went
// back beside it.
CWString DeleteFailureReason(const FileResult& result, bool permanent, int mountsLeft) {
    const CWString beside = result.path.IsEmpty() || result.status == FileStatus::KeptHidden
                                ? CWString()
                                : u"；剩下的放在了旁边的 " + result.path + u"（原来的名称已被占用）";
    if (mountsLeft > 0) {
        // And where what is left stays, when it could not go back to a name.
        return u"里面有 " + Number(mountsLeft) + u" 个挂载的文件夹属于其他文件系统，未删除" +
               (result.status == FileStatus::KeptHidden ? u"；" + FileFailureReason(result) : beside);
    }
    if (permanent) {
        return FileFailureReason(result) + beside;
    }
    return u"无法移到回收站：" + FileFailureReason(result) + beside;
}

} // namespace

void rg_ZhuChuangKouLei::SelectAllRows() {
    const int count = FileList.GetRowCount();
    grid_selection::AssignSpan(FileList.SelectedRows.Items(), 0, count - 1, count);
    FileList.PaintRows(-1, -1, 1, 0, 0, 0);
    FileList.RaiseSelectionChanged();
}

std::vector<std::int32_t> rg_ZhuChuangKouLei::SelectedRowsFor(const CWString& op) {
    // Only rows the list holds: an entry naming no row would act on "/".
    std::vector<std::int32_t> rows =
        grid_selection::ExistingRows(FileList.SelectedRows.Items(), FileList.GetRowCount());
    if (rows.empty()) {
        rg_ui::ShowMessageBox(this, u"请选择要" + op + u"的文件列表", kInfoCaption, MB_OK);
    }
    return rows;
}

void rg_ZhuChuangKouLei::RunDelete(rg_QiaolunAnNiu1& button, bool permanent) {
    if (button.GetCaption() != u"删除") {
        button.SetCaption(u"停止中");
        DeleteStopRequested = 1;
        return;
    }
    std::vector<std::int32_t> rows = SelectedRowsFor(u"删除");
    const long long n = static_cast<long long>(rows.size());
    if (n == 0) {
        return;
    }
    const CWString question = CWString(u"你确定要") + (permanent ? u"直接" : u"") + u"删除选择的 " + Number(n) +
                              u" 个文件" + (permanent ? u"吗？(删除后无法恢复)" : u"到回收站吗？");
    if (rg_ui::ShowMessageBox(this, question, kInfoCaption, MB_OKCANCEL) != IDOK) {
        return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    button.SetCaption(u"停止");
    DeleteStopRequested = 0;
    long long deleted = 0;
    const std::uint32_t started = GetTickCount();
    std::sort(rows.begin(), rows.end(), std::greater<>());
    std::vector<std::int32_t> gone;
    int mountsLeft = 0;
    FailureList failed;
    fileops_detail::HeldRowFolder held(ListedRowFolders);
    fileops_detail::RowRunProgress progress(button, n);
    for (long long k = 1; k <= n; ++k) {
        PumpMessages();
        if (!*alive) {
            return;
        }
        const int row = rows[static_cast<size_t>(k - 1)];
        const CWString name = RowName(row);
        progress.BeforeRow([&] { return u"删除文件 (" + Number(n) + u":" + Number(k) + u") " + name; });
        // Never the name alone: a row without a folder names nothing here.
        const CWString folder = RowFolder(row);
        int left = 0;
        if (folder.IsEmpty() || name.IsEmpty()) {
            failed.Add(name, CWString(kNoFolder));
        } else {
            const CWString path = fileops_detail::JoinPath(folder, name);
            // Removed from the folder that was listed, or from nowhere.
            FileResult result = held.Hold(folder);
            // A folder trashed entry by entry (a FAT stick) says how far it is and may be stopped.
            const FolderMoveSteps entrySteps(EntryMoveSteps(alive,
                                                            u"删除文件 (" + Number(n) + u":" + Number(k) + u") " + name,
                                                            u"：已移入回收站 ", name, DeleteStopRequested));
            if (result.Ok()) {
                result = fileops_detail::DeleteListedEntry(held.Folder(), name, permanent, &left,
                                                           ListedRowFolders.Entry(folder, name.View()));
            }
            if (!*alive) {
                return;
            }
            if (result.Ok()) {
                gone.push_back(row);
                ++deleted;
                if (result.StillOpenElsewhere()) {
                    failed.AddNote(path, FileFailureReason(result)); // done; said what stays, and why
                }
            } else if (result.status == FileStatus::FolderChanged || result.status == FileStatus::NameChanged) {
                failed.Add(path, result);
            } else {
                failed.Add(path, DeleteFailureReason(result, permanent, left));
            }
        }
        mountsLeft += left;
        progress.AfterRow(k);
        if (DeleteStopRequested) {
            break;
        }
    }
    // One removal of every deleted row: row by row would be quadratic.
    FileList.DeleteRows(gone, 1);
    ShowRowCount();
    FileList.PaintRows(-1, -1, 1, 0, 0, 0);
    CWString hint = fileops_detail::FinalHint(n, u"删除", deleted, started);
    if (mountsLeft > 0) {
        // Mounted folders are another file system's files: never deleted from here.
        hint += u"（" + Number(mountsLeft) + u" 个挂载的文件夹属于其他文件系统，未删除）";
    }
    SetTitleHint(hint);
    rg_ui::Beep(0);
    fileops_detail::EndButtonProgress(button, u"删除");
    ShowFailureSummary(this, hint, failed);
}

void rg_ZhuChuangKouLei::RunTransfer(rg_QiaolunAnNiu1& button, TransferKind kind) {
    const bool move = kind == TransferKind::Move;
    const CWString idle = move ? u"移动到" : u"复制到";
    const CWString op = move ? u"移动" : u"复制";
    if (button.GetCaption() != idle) {
        TransferStopRequested = 1;
        return;
    }
    const std::vector<std::int32_t> rows = SelectedRowsFor(op);
    const long long n = static_cast<long long>(rows.size());
    if (n == 0) {
        return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    const CWString chosen = rg_ui::ShowFolderDialog(this, op + u" " + Number(n) + u" 个文件到选择的文件夹：",
                                                    BrowseStartFolder(button.TagText));
    if (!*alive || chosen.IsEmpty()) {
        return;
    }
    CWString target = RemoveTrailingBackslash(chosen);
    if (target.IsEmpty()) {
        target = CWString::Const(u"/");
    }
    button.TagText = target;
    // The chosen folder is held from the choice on: every row lands in it,
    // whatever its path comes to meanwhile.
    FolderHandle targetFolder;
    if (const FileResult opened = targetFolder.Open(target); !opened.Ok()) {
        FailureList refused;
        refused.Add(target, opened);
        const CWString hint = op + u"失败：" + FileFailureReason(opened);
        SetTitleHint(hint);
        ShowFailureSummary(this, hint, refused);
        return;
    }
    const FileIdentity targetIdentity = targetFolder.Identity();
    TransferStopRequested = 0;
    KeepConflictChoice = 0;
    button.SetCaption(u"停止");
    long long done = 0;
    TakeRemovedPartialCopies(); // only what this run sweeps is reported
    CWString exceptions;
    FailureList failed;
    const std::uint32_t started = GetTickCount();
    const int folderColumn = FolderColumn();
    const auto noteException = [&exceptions](const CWString& path) {
        if (!exceptions.IsEmpty()) {
            exceptions += u"\r\n";
        }
        exceptions += path;
    };
    fileops_detail::HeldRowFolder held(ListedRowFolders);
    fileops_detail::RowRunProgress progress(button, n);
    for (long long i = 0; i < n; ++i) {
        PumpMessages();
        if (!*alive) {
            return;
        }
        const int row = rows[static_cast<size_t>(i)];
        const CWString name = RowName(row);
        // Never trimmed: "dir " and "dir" are two folders here.
        const CWString folder = RowFolder(row);
        progress.BeforeRow([&] { return op + u"文件 (" + Number(n) + u":" + Number(n - i) + u") " + name; });
        if (folder.IsEmpty()) {
            noteException(u"/" + name);
            continue;
        }
        const CWString source = fileops_detail::JoinPath(folder, name);
        // A folder that is not there lists the path as missing; one that
        // cannot be opened fails the row with the reason.
        if (const FileResult holding = held.Hold(folder); !holding.Ok() && holding.status != FileStatus::NotFound) {
            failed.Add(source, holding);
            continue;
        }
        const FolderHandle& from = held.Folder();
        FileStamp stamp;
        if (!from.IsOpen() || from.Stamp(name.View(), stamp).status == FileStatus::NotFound) {
            noteException(source);
            continue;
        }
        // Another entry at the name since the listing (a link put there by
        // someone sharing the folder) fails the row before any question.
        const FileIdentity* listed = ListedRowFolders.Entry(folder, name.View());
        if (listed != nullptr) {
            if (const FileResult checked = from.IsListedEntry(name.View(), *listed); !checked.Ok()) {
                failed.Add(source, checked);
                continue;
            }
        }
        // Kept: noting entries below may move the table's values.
        const FileIdentity listedEntry = listed != nullptr ? *listed : FileIdentity{};
        listed = listed != nullptr ? &listedEntry : nullptr;
        CWString newName = name;
        bool replace = false;
        // What the name holds at this look is what the question is about, and
        // the one entry "覆盖" may trash.
        FileIdentity asked;
        const FileResult found = targetFolder.EntryIdentity(newName.View(), asked);
        if (!found.Ok() && found.status != FileStatus::NotFound) {
            failed.Add(source, found);
            continue;
        }
        if (found.Ok()) {
            // A folder into itself, by this road or another (a view of its
            // folder): no choice makes that right. The file itself is still
            // asked about: 自动改名 makes a copy beside it, and 覆盖 is refused.
            if (const FileResult apart = targetFolder.OverlapWith(newName.View(), from, name.View());
                apart.status == FileStatus::IntoItself) {
                failed.Add(source, apart);
                continue;
            }
            if (KeepConflictChoice == 0) {
                ConflictChoice = -1;
            }
            if (ConflictChoice == -1 && !AskConflict(source, target, newName)) {
                break; // "×": this row is neither handled nor counted
            }
            if (!*alive) {
                return;
            }
            if (ConflictChoice == 2) {
                continue;
            }
            if (ConflictChoice == 1) {
                newName = fileops_detail::FreeNumberedName(targetFolder, name);
            } else {
                replace = true;
            }
        }
        CWString destination = fileops_detail::JoinPath(target, newName);
        // A folder moved entry by entry (a FAT stick through FUSE) can take a
        // minute: the window answers, says how far it is, and 停止 stops it.
        const FolderMoveSteps entrySteps(
            EntryMoveSteps(alive, op + u"文件 (" + Number(n) + u":" + Number(n - i) + u") " + name, u"：已" + op + u" ",
                           name, TransferStopRequested));
        // The entry the move put at the new name, as the move itself knows it.
        FileIdentity moved;
        // A target that changed before 覆盖 is the target's failure, named by its path.
        bool targetFailed = false;
        FileResult result =
            replace ? fileops_detail::TransferReplacingToTrash(from, name, targetFolder, newName, move, asked, listed,
                                                               &moved, &targetFailed)
                    : fileops_detail::TransferWithoutReplacing(from, name, targetFolder, newName, move, listed, &moved);
        if (!*alive) {
            return;
        }
        // A name taken after it was found free: automatic renaming goes on to
        // the next free name; otherwise the row fails.
        for (int again = 0;
             again < 1000 && result.status == FileStatus::AlreadyExists && ConflictChoice == 1 && newName != name;
             ++again) {
            newName = fileops_detail::FreeNumberedName(targetFolder, name);
            destination = fileops_detail::JoinPath(target, newName);
            result = fileops_detail::TransferWithoutReplacing(from, name, targetFolder, newName, move, listed, &moved);
        }
        if (newName != name) {
            result = NumberedNameResult(result, newName);
        }
        if (result.Ok()) {
            if (move) {
                FollowMovedFolder(source, destination);
                // The row names the file where it now is, under the name it got.
                FileList.SetCellText(row, folderColumn, target);
                ListedRowFolders.NoteHeld(target, targetIdentity);
                // The entry the move put there (across file systems the copy
                // it made), never what the name holds by now: another who
                // may write the folder may have put anything there since.
                ListedRowFolders.NoteEntry(target, newName.View(), moved, true);
                if (newName != name) {
                    FileList.SetCellText(row, 0, newName);
                }
            }
            ++done;
            if (result.StillOpenElsewhere()) {
                failed.AddNote(source, FileFailureReason(result)); // done; said what stays, and why
            }
        } else {
            failed.Add(targetFailed ? destination : source, result);
        }
        progress.AfterRow(i + 1);
        if (TransferStopRequested) {
            break;
        }
    }
    CWString hint = fileops_detail::FinalHint(n, op, done, started);
    if (const int swept = TakeRemovedPartialCopies(); swept > 0) {
        hint += u"（清除了 " + Number(swept) + u" 个中断的移动或复制留下的临时副本）";
    }
    SetTitleHint(hint);
    rg_ui::Beep(0);
    fileops_detail::EndButtonProgress(button, idle);
    ShowFailureSummary(this, hint, failed);
    if (!*alive) {
        return;
    }
    if (!exceptions.IsEmpty()) {
        ShowInputBox(exceptions, u"出现异常列表，要" + op + u"的路径不存在：", CWString());
    }
}

bool rg_ZhuChuangKouLei::AskConflict(const CWString& source, const CWString& target, const CWString& newName) {
    if (DontAskAgainCheck.Checked != 0) {
        DontAskAgainCheck.Checked = 0;
        DontAskAgainCheck.Redraw();
    }
    // Each line: what tells the file apart, cut in the middle when it is too
    // long, then the file's size and time, so "覆盖" is an informed choice.
    const auto line = [this](const CWinLabel& label, const CWString& head, const CWString& text, const CWString& file,
                             bool isPath) {
        const CWString facts = fileops_detail::FileFactsText(file);
        const CWString tail = facts.IsEmpty() ? CWString() : u"  " + facts;
        // Measured in the font the label paints with, so only a text that
        // does not fit is cut.
        const auto width = [&](const CWString& t) { return label.GetTextWidth(t); };
        const int room = label.GetClientWidth() - width(head) - width(tail) - ScaleByDpi(4);
        const int fit = std::max(room, 0);
        return head +
               (isPath ? fileops_detail::ElidePathMiddle(text, fit, width)
                       : ElideMiddle(text, fit, width, ExtensionLength(text))) +
               tail;
    };
    const CWString targetPath = fileops_detail::JoinPath(target, newName);
    // Shown spelt out, so a name can neither pass for another nor add a line; the tags keep the real paths.
    TargetLabel.SetText(line(TargetLabel, u"【目的文件名】", ShownName(newName), targetPath, false));
    TargetLabel.TagText = targetPath;
    SourceLabel.SetText(line(SourceLabel, u"【来源文件夹】", ShownName(GetParentPath(source)), source, true));
    SourceLabel.TagText = source;
    ConflictPanel.BringToTop(); // made early, so later siblings would cover it
    ConflictPanel.Show();
    const std::shared_ptr<bool> alive = m_alive;
    {
        // The rest of the window waits with the run, as a dialog's owner does.
        const rg_ui::ModalPanelScope modal(ConflictPanel);
        // A nested loop that the panel's buttons end; a quitting program ends it too.
        WaitWithMessagesUntil(
            [&] { return !*alive || ConflictChoice != -1 || TransferStopRequested != 0 || !CanPumpMessages(); }, -1);
    }
    if (!*alive) {
        return false;
    }
    ConflictPanel.Hide();
    if (ConflictChoice == -1) {
        TransferStopRequested = 1;
    }
    return TransferStopRequested == 0;
}
