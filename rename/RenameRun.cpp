// The rename page's run (live preview, full preview, rename), its rename log
// and the undo. Everything runs on the GUI thread and pumps messages between
// rows, so a run can be stopped from its own buttons. RunState and UndoStop
// carry the stop requests; a run and an undo never start inside each other.

#include "base/FileSystem.h"
#include "base/MessagePump.h"
#include "base/ProgressReporter.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "controls/FailureList.h"
#include "controls/MainWindowAccess.h"
#include "controls/UiUtilities.h"
#include "core/FileHelpers.h"
#include "lists/GridSelection.h"
#include "lists/rg_QiaolunChaoLieKuang1.h"
#include "rename/RulePanelFactory.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "text/PathText.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace {

constexpr char16_t kInfoCaption[] = u"信息:";

// Before the shown new name of a row whose name would be refused.
constexpr char16_t kRefusedNameMark[] = u"名称无效：";

// The template variables that hash a file or count its characters or lines.
constexpr std::int32_t kContentReadingVariables = 0x20 | 0xC0 | 0x3F00;

// The folders an undo's report lists one by one, as many as the failures of a summary.
constexpr int kListedFailures = FailureList::kListed;

// Sets a run's progress on its button: the caption `count` in decimal and the
// bar at `percent`. Painted when `paint`, else kept for the next picture: at
// thousands of rows a second a step comes every few milliseconds, faster than
// anyone reads it, and each picture costs more than a hundred renames.
void SetProgress(rg_QiaolunAnNiu1& button, std::int32_t count, std::int32_t percent, bool paint) {
    button.Progress = percent;
    CWString caption;
    caption.AppendInt(count);
    const std::int32_t drawing = button.DrawingEnabled;
    if (!paint) {
        button.DrawingEnabled = 0;
    }
    button.SetCaption(caption);
    button.DrawingEnabled = drawing;
}

void ShowInformation(const CWString& text) {
    rg_ui::ShowMessageBox(nullptr, text, CWString::Const(kInfoCaption), MB_OK | MB_ICONINFORMATION);
}

void ShowWarning(const CWString& text) {
    rg_ui::ShowMessageBox(nullptr, text, CWString::Const(kInfoCaption), MB_OK | MB_ICONWARNING);
}

// Which row of a rename failed, as its summary names it.
CWString FailedRename(const CWString& oldName, const CWString& newName) {
    CWString what = oldName;
    if (!newName.IsEmpty()) {
        what += u" → ";
        what += newName;
    }
    return what;
}

bool IsKeepExtensionOption(const CWString& option) {
    return option == u"不改" || option.ToLower() == u"no";
}

CWString FolderWithSeparator(const CWString& folder) {
    CWString path = folder;
    if (path.Last() != u'/') {
        path += u'/';
    }
    return path;
}

// The folders an undo acted in, as the last lines of its report.
CWString FolderLines(const std::vector<CWString>& folders) {
    if (folders.empty()) {
        return {};
    }
    CWString text(folders.size() == 1 ? u"\r\n所在文件夹：" : u"\r\n所在文件夹：\r\n");
    const std::size_t listed = std::min<std::size_t>(folders.size(), kListedFailures);
    for (std::size_t i = 0; i < listed; ++i) {
        CWString shown = folders[i];
        if (shown.GetLength() > 1 && shown.Last() == u'/') {
            shown = shown.Left(shown.GetLength() - 1);
        }
        text += i == 0 ? u"" : u"\r\n";
        text += shown;
    }
    if (folders.size() > listed) {
        text += u"\r\n……另有 ";
        text.AppendInt(static_cast<std::int32_t>(folders.size() - listed));
        text += u" 个文件夹";
    }
    return text;
}

} // namespace

void rg_WenJianGaiMingJieMianLei::PrepareRun() {
    Record.PreviousFolder.Empty();
    m_runPanel = &GetActivePanel();
    m_runPanel->PrepareRule(0);
    ExtensionOption = ExtensionBox.GetDisplayedText();
    ReplaceExtension = IsKeepExtensionOption(ExtensionOption) ? 0 : 1;
}

void rg_WenJianGaiMingJieMianLei::ShowProblemHint(const CWString& problem) {
    // Only a hint this page wrote is taken back; the host's own stay.
    if (problem.IsEmpty() && !m_problemHintShown) {
        return;
    }
    m_problemHintShown = !problem.IsEmpty();
    if (MainWindowPointer) {
        SetTitleHint(problem);
    }
}

CWString rg_WenJianGaiMingJieMianLei::RenameLogText() const {
    CWString text;
    for (std::size_t i = 0; i < RenameLog.size(); ++i) {
        const RenameLogRecords::Record record = RenameLog[i];
        text.AppendInt(record.Row);
        text += u"\r\n";
        text += record.Folder;
        text += u"\r\n";
        text += record.NewName;
        text += u"\r\n";
        text += record.OldName;
        text += u"\r\n";
    }
    return text;
}

void rg_WenJianGaiMingJieMianLei::RunRename(std::int32_t preview, std::int32_t limit) {
    if (!FileList) {
        return;
    }
    const bool live = preview != 0 && limit != 0;
    if (RunState != 0 || m_undoRunning) {
        // A press during a run asks it to stop. A live preview never cuts
        // into a run or an undo: it would end the run and re-prepare its rule.
        if (!live && RunState == 1) {
            RunState = 2;
        }
        return;
    }
    rg_QiaolunChaoLieKuang1& grid = *FileList;
    const bool selectedOnly = SelectedOnlyOption.Checked != 0;
    // The rows as the run starts: a click in the list meanwhile changes nothing.
    // Only rows the list holds: owners may write the selection directly.
    std::vector<std::int32_t> selection;
    if (selectedOnly) {
        selection = grid_selection::ExistingRows(grid.SelectedRows.Items(), grid.GetRowCount());
    }
    const std::int32_t n = selectedOnly ? static_cast<std::int32_t>(selection.size()) : grid.GetRowCount();
    Record.RowCount = n;
    RunState = 1;
    PrepareRun();
    rg_QiaolunJieMianDouXieLei& panel = *m_runPanel;
    if (Record.FunctionIndex == RenameNumbering && limit != 0) {
        const std::int32_t mask = NumberingTemplateMask(panel);
        if (mask != -1 && (mask & kContentReadingVariables) != 0) {
            limit = 10;
        }
    }

    std::int32_t total = 0;
    if (preview != 0 && limit > 0 && limit < n) {
        total = limit;
    } else if (n == 0) {
        if (limit == 0) {
            ShowInformation(
                CWString::Const(selectedOnly && grid.GetRowCount() > 0
                                    ? u"你设定的是仅操作选择项，但没有选择一个文件或文件夹！单击“≡”按钮可以改变设定。"
                                    : u"请先到左侧开始读入或直接拖入文件。"));
        }
        RunState = 0;
        return;
    } else {
        total = n;
    }
    // Settings that form no rule name nothing: a preview says why where its
    // hints go, a rename refuses in a box and keeps the last run's log.
    const CWString problem = panel.SettingsProblem();
    if (!problem.IsEmpty()) {
        RunState = 0;
        grid.PreviewColumn = -1;
        grid.PreviewTexts.ResetRows();
        grid.PaintRows(-1, -1, 0, 0, 0, 0);
        if (preview != 0) {
            ShowProblemHint(problem);
        } else {
            ShowWarning(problem + u"\r\n没有改名任何文件。");
        }
        return;
    }
    ShowProblemHint(CWString());
    if (preview == 0) {
        RenameLog.clear();
        // Room for names of usual length; longer ones grow the block.
        RenameLog.reserve(static_cast<std::size_t>(total), static_cast<std::size_t>(total) * 64);
    }
    ProgressReporter progressPaint;
    CMemBlock nameBytes; // the row's name as the grid holds it

    grid.PreviewColumn = -1;
    grid.PreviewTexts.RowCount = total;
    grid.PreviewTexts.ResetRows();
    const std::int32_t step = std::min(preview != 0 ? 1000 : 100, std::max(1, total / 10));
    rg_QiaolunAnNiu1& button = preview != 0 ? PreviewButton : RenameButton;
    const std::weak_ptr<int> alive = m_alive;
    PumpMessages();
    if (alive.expired()) {
        return;
    }

    std::int32_t successes = 0;
    std::int32_t failures = 0;
    std::int32_t unchanged = 0;
    std::int32_t reached = total; // rows taken before a stop
    FailureList failed;
    const auto noteFailure = [&](const CWString& oldName, const CWString& newName, const CWString& reason) {
        ++failures;
        failed.Add(FailedRename(oldName, newName), reason);
    };
    FolderHandle folder;
    FileResult folderOpened;
    CWString folderCell;
    CWString rowFolder = FolderWithSeparator(folderCell);
    for (std::int32_t k = 0; k < total; ++k) {
        if (!live) {
            if (RunState != 1) {
                reached = k;
                break;
            }
            if (k % step == 0) {
                PumpMessages();
                if (alive.expired()) {
                    return;
                }
                if (RunState != 1) {
                    reached = k;
                    break; // stopped while the messages ran: this row stays as it is
                }
                SetProgress(button, k + 1, static_cast<std::int32_t>(static_cast<double>(k + 1) / total * 100),
                            progressPaint.Due());
            }
        }
        const std::int32_t r = selectedOnly ? selection[static_cast<std::size_t>(k)] : k;
        const int lastColumn = grid.GetColumnCount() - 1;
        if (r < 0 || r >= grid.GetRowCount() || lastColumn < 0) {
            // The list changed under the run (read again meanwhile).
            if (preview == 0) {
                noteFailure(CWString(), CWString(), CWString(u"列表已改变，这一行已不存在"));
            }
            continue;
        }
        grid.GetCellText(r, 0, &nameBytes);
        SetRecordName(Record, std::u16string_view(reinterpret_cast<const char16_t*>(nameBytes.GetData()),
                                                  static_cast<std::size_t>(nameBytes.GetSize()) / 2));
        // Rows of one folder follow each other: its path is built once.
        if (!grid.CellTextEquals(r, lastColumn, folderCell.View())) {
            folderCell = grid.GetCellText(r, lastColumn);
            rowFolder = FolderWithSeparator(folderCell);
        }
        if (Record.FolderPath != rowFolder) {
            Record.FolderPath = rowFolder;
        }
        Record.RowIndex = k;
        const RowNaming naming = panel.NameRow(Record);
        const bool named = naming.IsNamed();
        // A rule that works long on one row processes messages meanwhile.
        if (alive.expired()) {
            return;
        }
        if (RunState != 1) {
            reached = k;
            break; // stopped while the rule worked: this row stays as it is
        }
        if (ReplaceExtension == 1) {
            Record.Extension = ExtensionOption;
        }
        // An empty stem is no new name: the rename leaves the row, and the
        // preview shows it as it stays, without a new name beside it.
        if (!Record.Extension.IsEmpty() && !Record.NameStem.IsEmpty()) {
            Record.NameStem += u'.';
            Record.NameStem += Record.Extension;
        }
        const CWString& newName = Record.NameStem;

        // A name no file may be given (a control character or "/" in it)
        // fails its row; the preview says so and shows what it holds.
        const bool refused = !newName.IsEmpty() && newName != Record.OriginalName && !IsValidNewName(newName.View());
        if (preview != 0) {
            if (named && refused) {
                grid.PreviewTexts.SetRow(r, kRefusedNameMark + VisibleName(newName));
            } else if (named && !newName.IsEmpty()) {
                grid.PreviewTexts.SetRow(r, newName);
            }
            continue;
        }
        if (!named) {
            noteFailure(Record.OriginalName, CWString(), naming.Reason());
            continue;
        }
        if (newName.IsEmpty() || newName == Record.OriginalName) {
            ++unchanged;
            continue;
        }
        if (refused) {
            noteFailure(Record.OriginalName, newName, FileFailureReason({FileStatus::InvalidName, 0}));
            continue;
        }
        // Within the row's folder only, never over an existing name; the
        // folder stays open while its rows follow each other.
        if (!folder.IsOpen() || folder.Path() != Record.FolderPath) {
            // The folder that was listed, or none: never another one put at its path.
            folderOpened = MainWindowPointer ? MainWindowPointer->OpenListedFolder(Record.FolderPath, folder)
                                             : folder.Open(Record.FolderPath);
        }
        FileStamp stamp;
        // The entry that was listed, or none: never another one put at its name.
        FileIdentity entry;
        const bool known =
            MainWindowPointer && MainWindowPointer->ListedEntry(Record.FolderPath, Record.OriginalName.View(), entry);
        const FileResult moved = folder.IsOpen() ? folder.Rename(Record.OriginalName.View(), newName.View(), &stamp,
                                                                 known ? &entry : nullptr)
                                                 : folderOpened;
        if (!moved.Ok()) {
            noteFailure(Record.OriginalName, newName, FileFailureReason(moved));
            continue;
        }
        ++successes;
        grid.SetCellText(r, 0, newName);
        if (MainWindowPointer) {
            MainWindowPointer->EntryRenamed(Record.FolderPath, Record.OriginalName, newName);
        }
        RenameLog.Add(r, Record.FolderPath.View(), newName.View(), Record.OriginalName.View(), stamp);
    }
    // What the rule held for the rows goes with them: the user may eject
    // the stick they lie on.
    panel.FinishRule();

    RunState = 0;
    if (preview != 0) {
        // A panel closed during the preview shows no new names in the list.
        grid.PreviewColumn = IsVisible() ? 0 : -1;
        PreviewButton.Progress = 0;
        PreviewButton.Redraw();
        if (live) {
            grid.PaintRows(-1, -1, 0, 0, 0, 0);
            return;
        }
    } else {
        RenameButton.Progress = 0;
        RenameButton.Redraw();
    }
    grid.PaintRows(-1, -1, 0, 0, 0, 0);
    if (preview != 0) {
        PreviewButton.SetCaption(CWString::Const(u"预览"));
    } else if (successes == total && reached == total) {
        rg_ui::Beep(0);
        RenameButton.SetCaption(CWString::Const(u"完成"));
        WaitWithMessages(500);
        if (alive.expired()) {
            return;
        }
        RenameButton.SetCaption(CWString::Const(u"改名"));
    } else {
        RenameButton.SetCaption(CWString::Const(u"改名"));
        CWString text(reached < total ? u"已停止，总改名 " : u"完成，总改名 ");
        text.AppendInt(total);
        text += u" 个";
        if (successes > 0) {
            text += u"，成功 ";
            text.AppendInt(successes);
            text += u" 个";
        }
        if (failures > 0) {
            text += u"，失败 ";
            text.AppendInt(failures);
            text += u" 个";
        }
        if (unchanged > 0) {
            text += u"，没有改名 ";
            text.AppendInt(unchanged);
            text += u" 个（就是新文件名相同或为空）";
        }
        if (reached < total) {
            text += u"，还有 ";
            text.AppendInt(total - reached);
            text += u" 个文件未参与改名（因为你停止了改名）";
        }
        if (!ShowFailureSummary(nullptr, text, failed)) {
            ShowInformation(text);
        }
        if (alive.expired()) {
            return;
        }
    }
    UpdateUndoButton();
}

void rg_WenJianGaiMingJieMianLei::ClearPreview() {
    if (!FileList) {
        return;
    }
    rg_QiaolunChaoLieKuang1& grid = *FileList;
    if (grid.PreviewColumn == -1 && grid.PreviewTexts.WrittenCount == 0) {
        return;
    }
    grid.PreviewColumn = -1;
    grid.PreviewTexts.RowCount = 0;
    grid.PreviewTexts.ResetRows();
    grid.PaintRows(-1, -1, 0, 0, 0, 0);
}

void rg_WenJianGaiMingJieMianLei::RunUndo() {
    if (UndoButton.GetCaption() != u"撤销") {
        UndoButton.SetCaption(CWString::Const(u"停止中"));
        UndoStop = 1;
        return;
    }
    if (RunState != 0 || !FileList) {
        return; // the log is still being written
    }
    rg_QiaolunChaoLieKuang1& grid = *FileList;
    m_undoRunning = true;
    ShowBusy(UndoButton);
    UndoStop = 0;
    UndoButton.SetCaption(CWString::Const(u"准备"));
    grid.PreviewTexts.ResetRows();
    grid.PreviewColumn = -1;
    UndoButton.SetCaption(CWString::Const(u"停止"));

    // The log is read from here; RenameLog takes the records kept, or the room back.
    RenameLogRecords log;
    log.swap(RenameLog);
    const std::int32_t records = static_cast<std::int32_t>(log.size());
    std::vector<std::size_t> kept; // newest first; turned to log order at the end
    std::int32_t undone = 0;
    std::int32_t missing = 0;
    std::int32_t remaining = 0;
    grid.AutoRepaint = 0;
    const std::weak_ptr<int> alive = m_alive;
    FolderHandle folder;
    // The folders the undo acted in, for its report: the list may show
    // another folder by now.
    std::vector<CWString> actedFolders;
    std::set<std::u16string_view> seenFolders;
    // Records of one folder that follow each other share its text.
    std::u16string_view lastFolder;
    bool anyFolder = false;
    ProgressReporter progressPaint;
    FailureList failed; // each record that could not go back, and why
    CWString oldName;   // one buffer for the names the rows take back
    // Newest record first: a run that renamed b to c and then a to b is only
    // undone in one pass the other way round.
    for (std::int32_t k = 0; k < records; ++k) {
        const std::size_t index = static_cast<std::size_t>(records - 1 - k);
        const RenameLogRecords::Record record = log[index];
        if (k % 100 == 0) {
            UndoButton.Progress = static_cast<std::int32_t>(static_cast<double>(k + 1) / records * 100);
            if (progressPaint.Due()) {
                UndoButton.Redraw();
            }
            PumpMessages();
            if (alive.expired()) {
                return;
            }
        }
        if (UndoStop != 0) {
            if (remaining == 0) {
                remaining = records - k;
            }
            kept.push_back(index);
            continue;
        }
        if (!anyFolder || record.Folder.data() != lastFolder.data() || record.Folder.size() != lastFolder.size()) {
            anyFolder = true;
            lastFolder = record.Folder;
            if (!folder.IsOpen() || folder.Path() != record.Folder) {
                folder.Open(CWString(record.Folder));
            }
            if (seenFolders.insert(record.Folder).second) {
                actedFolders.push_back(CWString(record.Folder));
            }
        }
        FileStamp now;
        FileIdentity seen; // what this look saw at the new name, for the rename back
        const FileResult found = folder.Stamp(record.NewName, now, &seen);
        const CWString what = FailedRename(CWString(record.NewName), CWString(record.OldName));
        if (found.status == FileStatus::NotFound) {
            ++missing;
            failed.Add(what, found);
            continue;
        }
        if (!found.Ok()) {
            failed.Add(what, found);
            kept.push_back(index);
            continue;
        }
        // Only the file this run renamed goes back, never one put there since.
        // A record without a stamp (its entry was moved away the moment it
        // was renamed) cannot tell them apart: whatever holds the name stays.
        if (record.Stamp == FileStamp{}) {
            failed.Add(what, CWString::Const(u"无法确认是改名时的那个文件"));
            kept.push_back(index);
            continue;
        }
        if (!folder.IsSameFile(record.Stamp, now)) {
            failed.Add(what, CWString::Const(u"已不是改名时的那个文件"));
            kept.push_back(index);
            continue;
        }
        // The stamped entry alone goes back: the one the look above found,
        // known by what that look saw of it (a FAT stick through FUSE numbers
        // its entries anew, and there its kind, size and time tell it);
        // another put at the name since is refused untouched, or goes back to
        // the name (see FolderHandle::Rename).
        if (const FileResult back = folder.Rename(record.NewName, record.OldName, nullptr, &seen); !back.Ok()) {
            failed.Add(what, back);
            kept.push_back(index);
            continue;
        }
        ++undone;
        // The old name is noted with the entry the run noted at the new name,
        // which is the one listed under the old name (EntryRenamed hands the
        // listed identity on, never a look at the name): a name the run gave
        // another file in the meantime shows its own entry again.
        if (MainWindowPointer) {
            MainWindowPointer->EntryRenamed(CWString(record.Folder), CWString(record.NewName),
                                            CWString(record.OldName));
        }
        // Only a row that still shows this very file takes the old name back.
        const int lastColumn = grid.GetColumnCount() - 1;
        const std::u16string_view folderView = record.Folder; // ends with its separator
        if (grid.CellTextEquals(record.Row, 0, record.NewName) && lastColumn >= 0 &&
            (grid.CellTextEquals(record.Row, lastColumn, folderView.substr(0, folderView.size() - 1)) ||
             grid.CellTextEquals(record.Row, lastColumn, folderView))) {
            oldName = record.OldName;
            grid.SetCellText(record.Row, 0, oldName);
        }
    }
    UndoButton.Progress = 0;
    UndoButton.Redraw();
    grid.AutoRepaint = 1;
    grid.PaintRows(-1, -1, 0, 0, 0, 0);
    UndoButton.SetCaption(CWString::Const(u"撤销"));
    if (kept.empty()) {
        // Every record went back or its file is gone: the next run reuses the room.
        log.clear();
        RenameLog.swap(log);
    } else {
        // Failed and unreached records, in log order, for a later undo.
        RenameLog.reserve(kept.size());
        for (auto i = kept.rbegin(); i != kept.rend(); ++i) {
            RenameLog.Add(log[*i]);
        }
    }

    CWString text;
    if (undone == records) {
        text = CWString(u"撤销改名全部成功（撤销了 ");
        text.AppendInt(records);
        text += u" 个改名）";
    } else {
        text = CWString(u"总共有 ");
        text.AppendInt(records);
        text += u" 个文件要撤销改名，成功了 ";
        text.AppendInt(undone);
        text += u" 个，失败了 ";
        text.AppendInt(records - remaining - undone);
        text += u" 个";
        if (missing >= 1) {
            text += u"（其中有 ";
            text.AppendInt(missing);
            text += u" 个失败是因为原文件不存在）";
        }
        if (remaining >= 1) {
            text += u"，还有 ";
            text.AppendInt(remaining);
            text += u" 个文件未参与撤销（因为你停止了撤销），可继续撤销。";
        }
    }
    text += FolderLines(actedFolders);
    UpdateUndoButton();
    if (!ShowFailureSummary(nullptr, text, failed)) {
        ShowInformation(text);
    }
    if (alive.expired()) {
        return;
    }
    UndoButton.SetCaption(CWString::Const(u"撤销"));
    UndoStop = 0;
    ShowIdle(UndoButton);
    m_undoRunning = false;
    if (m_livePreviewPending) {
        LivePreview(); // a setting changed while the undo worked
    }
}
