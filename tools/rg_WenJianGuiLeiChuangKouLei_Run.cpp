// The classification run: the checks before it starts, the source (the main
// list, or a folder walk taken whole before anything moves), one file at a
// time with its new path, the batches, the report and the summary.
#include "tools/rg_WenJianGuiLeiChuangKouLei.h"

#include "base/MessagePump.h"
#include "base/NumberText.h"
#include "base/TextSplit.h"
#include "base/ui/Dialogs.h"
#include "controls/MainWindowAccess.h"
#include "controls/rg_QiaolunShuRuKuangLei.h"
#include "core/FileHelpers.h"
#include "core/TextFiles.h"
#include "text/FastTextSearch.h"
#include "text/PathText.h"
#include "text/RangeLists.h"
#include "text/TextServices.h"
#include "text/rg_QiaolunSuiJiShuBuChongFuLei.h"
#include "tools/ClassifyPath.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char16_t kNoKeyword[] = u"没有关键字匹配";
constexpr char16_t kTooFewBatchNames[] = u"批次名不足";
// Report entries of each kind; the summary stays small however big the run.
constexpr int kMostReportEntries = 100;

CWString Text(const char16_t* text) {
    return CWString::Const(text);
}

void Notice(const CWinControl* owner, const char16_t* text, unsigned icon = MB_ICONINFORMATION) {
    rg_ui::ShowMessageBox(owner, Text(text), Text(u"信息:"), MB_OK | icon);
}

// The lines of a list text, trimmed, without empty ones.
void ReadListLines(const CWString& text, rg_WenBenShuZuLei& lines) {
    SplitText(text.View(), u"\r\n", lines.GetList(), true, true);
}

// The classification's own words where its template explains the failure;
// the program's common reason otherwise.
CWString FailureText(const FileResult& result) {
    switch (result.status) {
    case FileStatus::NotFound:
        return Text(u"原文件不存在，或新路径的文件夹无法建立");
    case FileStatus::IntoItself:
        return Text(u"不能把文件夹归类到它自己里面");
    default:
        return FileFailureReason(result);
    }
}

} // namespace

void rg_WenJianGuiLeiChuangKouLei::StartOrStopRun(rg_QiaolunAnNiu1& button) {
    if (m_running) {
        // Only the pressed button stops; the other one is disabled meanwhile
        // (a right click still reaches here) and must not start a second run.
        if (&button == m_runButton) {
            button.SetCaption(Text(u"停止中"));
            Walker.Stopped = 1;
        }
        return;
    }
    if (!CheckRunSettings(button))
        return;

    Walker.Stopped = 0;
    ClassifiedCount = 0;
    ReadCount = 0;
    BatchNumber = 1;
    Report.Empty();
    m_failuresReported = 0;
    m_failures = {};
    m_progress.Reset();
    CloseHeldFolders();
    m_listFolder.Empty();
    m_listIdentity = nullptr;
    m_listEntries = nullptr;
    m_moved.clear();
    m_running = true;
    m_runButton = &button;
    rg_QiaolunAnNiu1& other = &button == &MoveRunButton ? CopyRunButton : MoveRunButton;
    SetButtonEnabled(other, false);

    if (UseBatchNamesCheck.Checked != 0 && PathTemplate.Contains(u"[批次]")) {
        button.SetCaption(Text(u"准备批次名.."));
        ReadListLines(BatchNamesButton.TagText, BatchNames);
    } else {
        BatchNames.RemoveAll();
    }
    if (SearchCombo.GetSelectedIndex() >= 1 && PathTemplate.Contains(u"[关键字]")) {
        button.SetCaption(Text(u"准备关键字.."));
        ReadListLines(KeywordsButton.TagText, Keywords);
        SortTextsByLength(Keywords, CWString());
    } else {
        Keywords.RemoveAll();
    }
    ExtractAllBetween(VariableNames, PathTemplate, Text(u"["), Text(u"]"));
    button.SetCaption(Text(u"正在读取文件列表.."));

    const std::shared_ptr<bool> alive = m_alive;
    if (UseFolderCheck.Checked != 0)
        RunFromFolder(button);
    else
        RunFromList(button);
    if (*alive)
        EndRun(button);
}

bool rg_WenJianGuiLeiChuangKouLei::CheckRunSettings(rg_QiaolunAnNiu1& button) {
    const bool move = &button == &MoveRunButton;
    const CWString pathTemplate = TemplateCombo.GetDisplayedText();
    if (pathTemplate.IsEmpty()) {
        Notice(nullptr, u"新文件路径还没设置呢，注意这是归类后的新文件路径，不是文件夹路径");
        return false;
    }
    // A template that starts with text must start at the root; one that
    // starts with a variable is checked file by file.
    if (!pathTemplate.StartsWith(u"/") && !(pathTemplate.StartsWith(u"[") && pathTemplate.Find(u"]") > 1)) {
        Notice(this, u"新文件路径必须是以“/”开头的完整路径，或者以变量开头（例如 [父路径]/[批次]/[文件名]）");
        return false;
    }
    const int batchSize = TextToInt(BatchSizeCombo.GetDisplayedText().View());
    if (batchSize <= 0) {
        Notice(this, u"每批数量必须是大于 0 的整数");
        return false;
    }
    const CWString unknown = UnknownClassifyVariables(pathTemplate);
    if (!unknown.IsEmpty()) {
        const std::shared_ptr<bool> alive = m_alive;
        const int answer = rg_ui::ShowMessageBox(
            this, CWString(u"新文件路径中有不认识的变量：") + unknown + u"\r\n\r\n它们会被替换为空文本。要继续归类吗？",
            Text(u"信息:"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
        if (!*alive || answer != IDYES || m_running)
            return false;
    }
    MoveMode = move ? 1 : 0;
    PathTemplate = pathTemplate;
    SimulateMode = SimulateCheck.Checked != 0 ? 1 : 0;
    BatchSize = batchSize;
    TotalLimit = TextToInt(TotalLimitCombo.GetDisplayedText().View());
    return true;
}

void rg_WenJianGuiLeiChuangKouLei::RunFromList(rg_QiaolunAnNiu1&) {
    RootFolder.Empty();
    rg_QiaolunWenBenShuZuLei paths;
    if (MainWindowPointer)
        MainWindowPointer->GetListFilePaths(paths);
    if (paths.GetCount() == 0) {
        Notice(nullptr, u"文件列表是空的，请先在主界面读入文件列表，或者本界面指定归类文件夹");
        return;
    }
    ClassifyFiles(&Walker, paths, CWString());
}

void rg_WenJianGuiLeiChuangKouLei::RunFromFolder(rg_QiaolunAnNiu1&) {
    const CWString folder = FolderCombo.GetDisplayedText();
    if (folder.IsEmpty() || !PathExists(folder)) {
        Notice(this, u"指定文件夹不存在！", 0);
        FolderCombo.EditBox.SetFocus();
        return;
    }
    // "/" stays itself: taking its separator away would name nothing.
    RootFolder = folder == u"/" ? folder : RemoveTrailingBackslash(folder);
    Walker.MaxDepth = TextToInt(DepthCombo.GetDisplayedText().View());

    // Every folder's files are taken before anything moves, so files moved
    // into a folder the walk has still to visit are not classified again.
    const std::shared_ptr<bool> alive = m_alive;
    m_collected.clear();
    m_collecting = true;
    Walker.ListIdentities = true;
    Walker.WalkFolder(RootFolder, FilterCombo.GetDisplayedText(), DepthCombo.GetSelectedIndex() >= 1, CWString(), 0,
                      false);
    if (!*alive)
        return;
    m_collecting = false;
    std::vector<CollectedFolder> lists;
    lists.swap(m_collected);
    for (const CollectedFolder& list : lists) {
        if (Walker.Stopped != 0)
            break;
        // Each list's files are taken from the folder its walk read.
        m_listFolder = list.Folder;
        m_listIdentity = list.HasIdentity ? &list.Identity : nullptr;
        m_listEntries = &list.Entries;
        m_sourceTried = false;
        ClassifyFiles(&Walker, *list.Files, CWString());
        if (!*alive)
            return;
    }
    m_listFolder.Empty();
    m_listIdentity = nullptr;
    m_listEntries = nullptr;
}

int rg_WenJianGuiLeiChuangKouLei::ClassifyFiles(CBaseObject* sender, rg_QiaolunWenBenShuZuLei& paths,
                                                const CWString& folder) {
    if (sender != &Walker)
        return 0;
    if (m_collecting) {
        if (paths.GetCount() > 0) {
            CollectedFolder collected;
            collected.Files = std::make_unique<rg_QiaolunWenBenShuZuLei>();
            collected.Files->CopyFields(paths);
            collected.Folder = folder;
            if (const FileIdentity* identity = Walker.GetListedFolderIdentity()) {
                collected.Identity = *identity;
                collected.HasIdentity = true;
            }
            collected.Entries.reserve(static_cast<std::size_t>(paths.GetCount()));
            for (int i = 0; i < paths.GetCount(); ++i) {
                const FileIdentity* entry = Walker.GetListedEntryIdentity(i);
                collected.Entries.push_back(entry ? *entry : FileIdentity{});
            }
            m_collected.push_back(std::move(collected));
        }
        return 0;
    }
    rg_QiaolunAnNiu1& button = MoveMode == 1 ? MoveRunButton : CopyRunButton;
    const int count = paths.GetCount();
    // Each item is taken once, whether "文件乱序" stays as it is or changes
    // between files: the shuffled order skips what the plain order took.
    std::vector<char> taken(static_cast<std::size_t>(count), 0);
    rg_QiaolunSuiJiShuBuChongFuLei shuffled;
    int nextPlain = 0;
    const std::shared_ptr<bool> alive = m_alive;
    for (int i = 0; i < count; ++i) {
        PumpMessages();
        if (!*alive)
            return 0;
        if (TotalLimit > 0 && ClassifiedCount >= TotalLimit) {
            Walker.Stopped = 1;
            break;
        }
        if (Walker.Stopped != 0)
            break;
        int index = 0;
        if (ShuffleCheck.Checked != 0) {
            // One shuffled order per list; an untaken item always lies ahead
            // in it, so it is never reshuffled.
            do
                index = shuffled.NextIndex(count - 1);
            while (taken[static_cast<std::size_t>(index)]);
        } else {
            while (taken[static_cast<std::size_t>(nextPlain)])
                ++nextPlain;
            index = nextPlain;
        }
        taken[static_cast<std::size_t>(index)] = 1;
        const CWString file = paths.GetItem(index);
        ShowProgress(button, count, i + 1, file);
        ++ReadCount;
        // The entry as its listing saw it: the walk's, or the main list's row.
        FileIdentity entry;
        bool known = false;
        if (m_listEntries) {
            if (static_cast<std::size_t>(index) < m_listEntries->size())
                entry = (*m_listEntries)[static_cast<std::size_t>(index)];
            known = entry != FileIdentity{};
        } else if (MainWindowPointer) {
            known = MainWindowPointer->ListedEntry(GetParentPath(file), GetFileName(file).View(), entry);
        }
        ClassifyOne(file, known ? &entry : nullptr);
    }
    return 0;
}

int rg_WenJianGuiLeiChuangKouLei::OnFolderNotEntered(CBaseObject* sender, const CWString& folder,
                                                     const FileResult& why) {
    if (sender == &Walker)
        m_failures.Add(folder, why);
    return 0;
}

void rg_WenJianGuiLeiChuangKouLei::ClassifyOne(const CWString& file, const FileIdentity* listed) {
    // The file is taken from the folder that was listed, or from none; its
    // content and time are read there too.
    FileResult held;
    if (SimulateMode != 1) {
        CWString folder = m_listFolder.IsEmpty() ? GetParentPath(file) : m_listFolder;
        if (folder.IsEmpty())
            folder = Text(u"/");
        held = HoldSourceFolder(folder);
        // Nothing is read or taken through another entry put at the name
        // since the listing (a link to someone else's file).
        if (held.Ok() && listed)
            held = m_source.IsListedEntry(GetFileName(file).View(), *listed);
    }
    ClassifyFileContext context;
    context.RootFolder = RootFolder;
    context.Serial = ClassifiedCount + 1;
    if (BatchNames.IsEmpty())
        context.Batch = IntToText(BatchNumber);
    else if (BatchNumber <= BatchNames.GetCount())
        context.Batch = BatchNames.GetAt(BatchNumber - 1);
    else
        context.Batch = Text(kTooFewBatchNames);
    // The file's content and times are read from the file held itself, not
    // from whatever its name holds by the time they are read.
    HeldEntry reading;
    if (SimulateMode != 1) {
        if (held.Ok() && m_source.HoldForReading(GetFileName(file).View(), listed, reading).Ok())
            context.ReadFrom = reading.Path();
        // A file that could not be held is not read by its path instead.
        context.Unread = context.ReadFrom.IsEmpty();
    }
    if (!Keywords.IsEmpty())
        context.Keyword = KeywordFor(file, SimulateMode == 1 ? file : context.ReadFrom);

    const ClassifyPathResult built = BuildClassifyPath(PathTemplate, file, context);
    if (!built.Ok()) {
        AppendFailure(file, built.Path, ClassifyPathErrorText(built.Error));
        return;
    }
    CWString newPath = built.Path;
    if (SimulateMode != 1) {
        if (!held.Ok()) {
            AppendFailure(file, built.Path, FailureText(held));
            return;
        }
        CWString used;
        FileIdentity moved;
        const FileResult result = CopyOrMoveToFreeNameAt(m_source, GetFileName(file), built.Path, MoveMode == 1, used,
                                                         m_target, listed, &moved);
        if (!result.Ok()) {
            AppendFailure(file, built.Path, FailureText(result));
            return;
        }
        newPath = std::move(used);
        if (MoveMode == 1) {
            // The row is the entry the move put there, in the folder it held.
            m_moved.push_back({file, newPath, m_target.Handle.Identity(), moved});
        }
    }
    ++ClassifiedCount;
    const int c = ClassifiedCount;
    if (c == 1 || c % BatchSize == 0) {
        if (c % BatchSize == 0)
            ++BatchNumber;
        if (c / BatchSize < kMostReportEntries)
            AppendReport(file, newPath);
    }
}

void rg_WenJianGuiLeiChuangKouLei::CloseHeldFolders() {
    m_target.Handle.Close();
    m_target.Folder.Empty();
    m_source.Close();
    m_sourceTried = false;
}

FileResult rg_WenJianGuiLeiChuangKouLei::HoldSourceFolder(const CWString& folder) {
    if (m_sourceTried && folder == m_sourceFolder)
        return m_sourceHeld;
    m_sourceTried = true;
    m_sourceFolder = folder;
    if (m_listIdentity)
        m_sourceHeld = m_source.OpenListed(folder, *m_listIdentity);
    else if (MainWindowPointer)
        m_sourceHeld = MainWindowPointer->OpenListedFolder(folder, m_source);
    else
        m_sourceHeld = m_source.Open(folder);
    return m_sourceHeld;
}

CWString rg_WenJianGuiLeiChuangKouLei::KeywordFor(const CWString& file, const CWString& readFrom) {
    const int where = SearchCombo.GetSelectedIndex();
    CWString text;
    if (where == 1 || where == 3)
        text = GetMainName(file);
    if (where == 2 || where == 3) {
        CWString encoding;
        text += ReadTextFile(readFrom, encoding, nullptr, CWString());
    }
    if (!m_keywordIndex)
        m_keywordIndex = std::make_unique<rg_QiaolunKuaiSuXinZhaoWenBenLei>();
    m_keywordIndex->BuildIndex(text, false);
    CWString keyword;
    if (m_keywordIndex->FindKeywords(Keywords, false, keyword) == 1)
        return keyword;
    return Text(kNoKeyword);
}

void rg_WenJianGuiLeiChuangKouLei::AppendReport(const CWString& file, const CWString& newPath) {
    if (!Report.IsEmpty())
        Report += u"\r\n\r\n";
    Report += u"【原文件路径】";
    Report += file;
    Report += u"\r\n【新文件路径】";
    Report += newPath;
}

void rg_WenJianGuiLeiChuangKouLei::AppendFailure(const CWString& file, const CWString& newPath,
                                                 const CWString& reason) {
    m_failures.Add(file + u" → " + newPath, reason);
    if (m_failuresReported >= kMostReportEntries)
        return;
    ++m_failuresReported;
    if (!Report.IsEmpty())
        Report += u"\r\n\r\n";
    // A control character in a path is shown, never let loose in the report's
    // lines. The reason ends its own line: after it a long path would take
    // the wrap to a break inside the reason's words.
    Report += u"【原文件路径】";
    Report += VisibleName(file);
    Report += u"\r\n【新文件路径】";
    Report += VisibleName(newPath);
    Report += u"\r\n【归类失败】";
    Report += reason;
}

void rg_WenJianGuiLeiChuangKouLei::ShowProgress(rg_QiaolunAnNiu1& button, int count, int done, const CWString& file) {
    m_progressCount = count;
    m_progressDone = done;
    m_progressFile = file;
    // Drawing a caption costs more than moving a file.
    m_progress.Step([&] { DrawProgress(button); });
}

void rg_WenJianGuiLeiChuangKouLei::DrawProgress(rg_QiaolunAnNiu1& button) {
    const CWString counts = CWString(u"(") + IntToText(m_progressCount) + u":" + IntToText(m_progressDone) + u")";
    button.Progress = static_cast<std::int32_t>(static_cast<double>(m_progressDone) / m_progressCount * 100.0);
    button.SetCaption(counts);
    CWString title = Text(u"正在");
    if (SimulateMode == 1)
        title += u"模拟";
    title += u"归类 ";
    title += counts;
    title += u" ";
    title += GetFileName(m_progressFile);
    SetCaption(title);
}

void rg_WenJianGuiLeiChuangKouLei::EndRun(rg_QiaolunAnNiu1& button) {
    // Where the run ended stays in the title while its summary is read.
    m_progress.Finish([&] { DrawProgress(button); });
    button.Progress = 0;
    button.SetCaption(Text(&button == &MoveRunButton ? kMoveCaption : kCopyCaption));
    SetButtonEnabled(&button == &MoveRunButton ? CopyRunButton : MoveRunButton, true);
    m_running = false;
    m_runButton = nullptr;
    // No folder stays open between runs.
    CloseHeldFolders();
    const std::shared_ptr<bool> alive = m_alive;
    // The main list's rows of moved files name them where they are now.
    if (!m_moved.empty() && MainWindowPointer) {
        std::vector<MovedPath> moved;
        moved.swap(m_moved);
        MainWindowPointer->PathsMoved(moved);
        if (!*alive)
            return;
    }
    // A folder the walk could not enter is a failure, even of a run that read nothing.
    if ((ReadCount != 0 || !m_failures.IsEmpty()) && HasWindow())
        ShowSummary();
    if (*alive)
        SetCaption(Text(kTitle));
}

void rg_WenJianGuiLeiChuangKouLei::ShowSummary() {
    CWString message = CWString(u"读取 ") + IntToText(ReadCount) + u" 个文件，成功";
    if (SimulateMode == 1)
        message += u"模拟";
    message += u"归类了 ";
    message += IntToText(ClassifiedCount);
    message += u" 个文件。";
    // Failures first and on their own: the report below may not reach them.
    const std::shared_ptr<bool> alive = m_alive;
    ShowFailureSummary(this, message, m_failures);
    // Only folders failed: there is no new path to list.
    if (!*alive || !HasWindow() || ReadCount == 0)
        return;
    if (SimulateMode == 1)
        message += u"\r\n（注意：当前只是模拟归类，没有实际改动文件路径，需要实操时请取消选中【模拟】）\r\n\r\n";
    message += u"下面是归类后的新文件路径的部分列表：";
    ShowInputBox(Report, message, CWString());
}
