// The six list actions on the selected rows' paths: open, locate, copy names,
// copy paths, export and read in the notepad.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/Clock.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "base/ui/Shell.h"
#include "controls/FailureList.h"
#include "controls/UiUtilities.h"
#include "core/FileHelpers.h"
#include "mainwindow/detail/FileOperations.h"
#include "mainwindow/detail/ListRunProgress.h"
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"
#include "text/DateTimeFields.h"
#include "text/PathText.h"

#include <vector>

using fileops_detail::Number;

namespace {

enum Action { Open = 0, Locate, CopyNames, CopyPaths, Export, Read };
constexpr const char16_t* kActionCaptions[] = {u"打开", u"定位", u"复制名称", u"复制路径", u"导出", u"阅读"};
constexpr const char16_t* kInfoCaption = u"信息:";
// How long a list action goes at most without processing messages (besides
// the row in hand).
constexpr std::uint64_t kMessagePaceMs = 10;

} // namespace

void rg_ZhuChuangKouLei::RunListAction(rg_QiaolunAnNiu1& button, int action, int flag) {
    const CWString op = kActionCaptions[action];
    if (button.GetCaption() != op) {
        ListActionStopRequested = 1;
        return;
    }
    const std::vector<std::int32_t> rows = SelectedRowsFor(op);
    const long long n = static_cast<long long>(rows.size());
    if (n == 0) {
        return;
    }
    // Acts that start a program or a window per row are confirmed first.
    const bool opensWindows = action == Open || action == Locate || action == Read;
    if (opensWindows && n > 100 &&
        rg_ui::ShowMessageBox(this,
                              u"即将要" + op + u" " + Number(n) + u" 个文件，大量的" + op +
                                  u"操作很可能会引起系统崩溃。确认继续这样做吗？",
                              kInfoCaption, MB_OKCANCEL) != IDOK) {
        return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    ListActionStopRequested = 0;
    button.SetCaption(u"停止");
    long long ok = 0;
    const std::uint32_t started = GetTickCount();
    CWString collected;
    fileops_detail::ExportWriter exported;
    std::vector<CWString> toRead;
    // Every row may be shown, however fast the rows go: the reporter keeps
    // the title and the bar to a rate the window system and the eye can take.
    fileops_detail::RowRunProgress progress(button, n);
    // Rows whose folder is no longer the one listed are not acted on.
    fileops_detail::HeldRowFolder held(ListedRowFolders);
    std::vector<CWString> changed;
    // Messages are processed before the first row and then every few
    // milliseconds, so a press of "停止" or anywhere in the window is answered
    // at once, and 100,000 quick rows do not cost 100,000 rounds of the loop.
    ProgressReporter messagePace(kMessagePaceMs);
    for (long long i = 0; i < n; ++i) {
        if (messagePace.Due()) {
            PumpMessages();
            if (!*alive) {
                return;
            }
        }
        const int row = rows[static_cast<size_t>(i)];
        const CWString name = RowName(row);
        progress.BeforeRow([&] { return op + u"文件 (" + Number(n) + u":" + Number(n - i) + u") " + name; });
        const CWString folder = RowFolder(row);
        const CWString path = fileops_detail::JoinPath(folder, name);
        if (action != CopyNames && action != CopyPaths) {
            if (const FileResult holding = held.Hold(folder); holding.status == FileStatus::FolderChanged) {
                changed.push_back(path);
                progress.AfterRow(i + 1);
                if (ListActionStopRequested) {
                    break;
                }
                continue;
            }
        }
        switch (action) {
        case Open:
            ok += OpenAddress(path) != 0 ? 1 : 0;
            break;
        case Locate:
            ok += ShowInExplorer(path) != 0 ? 1 : 0;
            break;
        case CopyNames:
        case CopyPaths:
            if (!collected.IsEmpty()) {
                collected += u"\r\n";
            }
            collected += action == CopyNames ? GetMainName(path) : path;
            ++ok;
            break;
        case Export:
            exported.Add(path);
            ++ok;
            break;
        default:
            toRead.push_back(path); // counted once the notepad has opened it
            break;
        }
        progress.AfterRow(i + 1);
        if (ListActionStopRequested) {
            break;
        }
    }
    CWString exportedFile;
    FailureList exportFailure;
    if (action == Export) {
        // Written whole at the end, under a name no other export took.
        const CWString folder = GetProgramFolder() + u"/导出";
        const CWString stamp = FormatDateTimeText(u"[年][月][日]_[时][分][秒]", 0);
        if (const FileResult written = exported.Write(folder, stamp, exportedFile); !written.Ok()) {
            exportFailure.Add(fileops_detail::JoinPath(folder, stamp + u".txt"), written);
            ok = 0;
        }
    }
    rg_DuoBiaoQianJiShiBenZhuChuangKouLei* notepad = nullptr;
    FailureList readFailure;
    CWString firstReadFailure;
    if (action == Read) {
        // Only what the notepad opened counts; the rest is said with its reason.
        std::vector<rg_DuoBiaoQianJiShiBenZhuChuangKouLei::OpenFailure> failed;
        notepad = GetNotepadWindow();
        if (notepad) {
            if (flag == 1) {
                notepad->NoEditorFocus = 1;
            }
            notepad->OpenFiles(toRead, &failed);
            if (!*alive) {
                return;
            }
            if (flag == 1) {
                // Following the selection: the activation, the focus and a
                // minimised notepad stay as they are.
                notepad->NoEditorFocus = 0;
            }
        }
        ok = notepad ? static_cast<long long>(toRead.size() - failed.size()) : 0;
        for (const auto& each : failed) {
            readFailure.Add(each.Path, each.Reason);
        }
        if (!failed.empty()) {
            firstReadFailure = ShownName(GetFileName(failed.front().Path)) + u"：" + failed.front().Reason;
        }
    }
    // Said with the rows that failed: the read's own list, else a list of their own.
    FailureList changedFailure;
    FailureList& changedList = action == Read ? readFailure : changedFailure;
    for (const CWString& each : changed) {
        changedList.Add(each, FileResult{FileStatus::FolderChanged, 0});
    }
    if (action == Read && firstReadFailure.IsEmpty() && !changed.empty()) {
        firstReadFailure =
            ShownName(GetFileName(changed.front())) + u"：" + FileFailureReason({FileStatus::FolderChanged, 0});
    }
    CWString hint = fileops_detail::FinalHint(n, op, ok, started);
    if (!readFailure.IsEmpty()) {
        hint += u"（失败 " + Number(readFailure.Count()) + u" 个：" + firstReadFailure +
                (readFailure.Count() > 1 ? u" 等）" : u"）");
    }
    SetTitleHint(hint);
    if (action != Read) {
        rg_ui::Beep(0);
    }
    fileops_detail::EndButtonProgress(button, op);
    ShowFailureSummary(this, hint, changedFailure);
    if (!*alive) {
        return;
    }
    switch (action) {
    case CopyNames:
    case CopyPaths:
        rg_ui::SetClipboardText(collected);
        break;
    case Export:
        // The rows are fine; the one file that could not be written is what failed.
        if (!ShowFailureSummary(this, hint, exportFailure)) {
            ShowInExplorer(exportedFile);
        }
        break;
    case Read:
        // Following the selection takes no activation: the title, the page
        // and the notepad's status bar say what failed.
        if (flag != 1) {
            ShowFailureSummary(this, hint, readFailure);
            if (*alive && notepad && notepad->HasWindow()) {
                BringWindowToFront(*notepad);
            }
        }
        break;
    default:
        break;
    }
}
