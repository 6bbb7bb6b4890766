// The banner's five tool buttons and the gather run ("一键归父"): every file
// matching "过滤器" in the sub-folders of a chosen folder is moved (copied
// with Ctrl) directly into it. Nothing is ever overwritten: a name that is
// taken gets a free " (k)" name.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/MessagePump.h"
#include "base/ProgressReporter.h"
#include "base/ui/Dialogs.h"
#include "base/ui/WinDefs.h"
#include "controls/FailureList.h"
#include "controls/UiUtilities.h"
#include "core/FolderListing.h"
#include "core/rg_QiaolunYunHangShiJianLei.h"
#include "mainwindow/detail/FileOperations.h"
#include "mainwindow/detail/ListRunProgress.h"
#include "mainwindow/detail/MainWindowTexts.h"
#include "text/PathText.h"

using fileops_detail::Number;

struct rg_ZhuChuangKouLei::GatherRun {
    GatherRun(const CWString& folder, bool copy) : Gatherer(folder, copy) {}
    fileops_detail::FileGatherer Gatherer;
    std::int32_t Failed = 0;
    FailureList Failures;
    std::vector<MovedPath> Moved; // told to the list at the end
    // The title hint follows the files at the reporter's rate; the last file
    // is shown when the run ends.
    ProgressReporter Progress;
    std::int32_t ListTotal = 0;
    std::int32_t ListDone = 0;
    CWString LastPath;
};

namespace {

constexpr const char16_t* kGatherCaption = u"一键归父";

int OnGatherFilesListed(CBaseObject* owner, CBaseObject*, std::intptr_t, rg_QiaolunWenBenShuZuLei& files,
                        const CWString& folder) {
    return static_cast<rg_ZhuChuangKouLei*>(owner)->GatherListedFiles(files, folder);
}

int OnGatherFolderNotEntered(CBaseObject* owner, CBaseObject*, std::intptr_t, const CWString& folder,
                             const FileResult& why) {
    return static_cast<rg_ZhuChuangKouLei*>(owner)->GatherFolderNotEntered(folder, why);
}

} // namespace

int rg_ZhuChuangKouLei::OnToolButtonEvent(CBaseObject* owner, CBaseObject* sender, std::intptr_t, int index) {
    return static_cast<rg_ZhuChuangKouLei*>(owner)->OnToolButton(sender, index);
}

int rg_ZhuChuangKouLei::OnToolButtonCaption(const CWString& caption) {
    CWString plain = caption;
    plain.Replace(u"✅", u"");
    static constexpr const char16_t* kIdle[] = {u"文件统计", u"文件归类", kGatherCaption, u"改名面板", u"筛选面板"};
    for (int i = 0; i < 5; ++i) {
        if (plain == kIdle[i] || (i == 2 && (plain == u"点击停止" || plain == u"正在停止.."))) {
            return OnToolButton(&Banner, i);
        }
    }
    return 0;
}

int rg_ZhuChuangKouLei::OnToolButton(CBaseObject* sender, int index) {
    if (sender != &Banner) {
        return 0;
    }
    switch (index) {
    case 0:
        if (!StatisticsWindow.HasWindow()) {
            StatisticsWindow.CreateForm(this);
        } else {
            BringWindowToFront(StatisticsWindow);
        }
        break;
    case 1:
        if (!ClassifyWindow.HasWindow()) {
            ClassifyWindow.CreateForm(this);
        } else {
            BringWindowToFront(ClassifyWindow);
        }
        break;
    case 2:
        RunGather();
        break;
    case 3:
        RenamePanelShown = RenamePanelShown ? 0 : 1;
        SetToolSlotCaption(mainwindow_detail::kRenamePanelSlot, RenamePanelShown != 0);
        LayoutPanels();
        break;
    case 4:
        FilterPanelShown = FilterPanelShown ? 0 : 1;
        SetToolSlotCaption(mainwindow_detail::kFilterPanelSlot, FilterPanelShown != 0);
        LayoutPanels();
        break;
    default:
        break;
    }
    return 0;
}

void rg_ZhuChuangKouLei::RunGather() {
    if (GatherState != 0) {
        GatherState = 2;
        GatherWalker.Stopped = 1;
        SetToolSlotText(2, u"正在停止..");
        return;
    }
    GatherState = 1;
    GatheredCount = 0;
    GatherWalker.Stopped = 0;
    GatherCopies = IsKeyDown(VK_CONTROL) != 0 ? 1 : 0;
    const CWString op = GatherCopies ? u"复制" : u"移动";
    const CWString other = GatherCopies ? u"移动" : u"复制";
    const CWString patterns = PatternCombo.GetDisplayedText();
    const CWString title = op + u"所选文件夹下所有子目录中\"" + patterns + u"\"文件到该文件夹下。\r\n当前是" + op +
                           u"，如需" + other + u"，请" + (GatherCopies ? u"不要" : u"") +
                           u"按下Ctrl键再打开本对话框。同名文件不会覆盖，后来的改名为“名称 (序号)”。";
    const std::shared_ptr<bool> alive = m_alive;
    const CWString chosen = rg_ui::ShowFolderDialog(this, title, BrowseStartFolder(GatherFolder));
    if (!*alive) {
        return;
    }
    if (chosen.IsEmpty()) {
        SetTitleHint(u"没有选择文件夹");
        GatherState = 0;
        return;
    }
    GatherFolder = AddTrailingBackslash(chosen);
    // The chosen folder is held from the choice on.
    GatherRun run(GatherFolder, GatherCopies != 0);
    SetToolSlotText(2, u"点击停止");
    SetTitleHint(u"开始" + op + u" >> " + GatherFolder);
    rg_QiaolunYunHangShiJianLei stopwatch;
    // The sub-folders are listed from the held folder and walked from it:
    // each is opened from it without following a link, and only while it is
    // the folder listed at its name.
    std::vector<rg_QiaolunBianLiZiMuLuLei::ListedSubfolder> subfolders;
    const FileResult read =
        run.Gatherer.Held().Ok() ? ListHeldSubfolders(run.Gatherer.Folder(), subfolders) : run.Gatherer.Held();
    if (!read.Ok()) {
        GatherFolderFailed(run, GatherFolder, read);
    }
    PumpMessages();
    if (!*alive) {
        return;
    }
    // Another folder put at the chosen one's path since the choice: the
    // user's choice no longer names the folder held, so nothing is gathered.
    if (FileIdentity listed;
        read.Ok() && (!GetFileIdentity(GatherFolder, listed) || listed != run.Gatherer.Identity())) {
        subfolders.clear();
        GatherFolderFailed(run, GatherFolder, FileResult{FileStatus::FolderChanged, 0});
    }
    ActiveGather = &run;
    // Bound here, so the lists reach the gather step whoever else listens.
    GatherWalker.FilesListed.Bind(OnGatherFilesListed, Receiver);
    GatherWalker.FolderNotEntered.Bind(OnGatherFolderNotEntered, Receiver);
    // Each file is taken only while it is the entry listed at its name.
    GatherWalker.ListIdentities = true;
    GatherWalker.WalkHeldSubfolders(run.Gatherer.Folder(), subfolders, patterns, true, CWString(), false);
    if (!*alive) {
        return;
    }
    ActiveGather = nullptr;
    run.Progress.Finish([&] { ShowGatherProgress(run); });
    // The moved rows' folder is the one held, whatever is at its path now.
    PathsMoved(run.Moved);
    const std::int32_t gathered = GatheredCount - run.Failed;
    CWString summary = op + u"了 " + Number(gathered) + u" 个文件！";
    if (run.Failed > 0) {
        summary += u"失败 " + Number(run.Failed) + u" 个。";
    }
    summary += stopwatch.TakeElapsedText();
    // The last file's progress is over: the title says the outcome when
    // something went amiss, else it is the plain title again.
    SetTitleHint(gathered == 0 || run.Failed > 0 ? summary : CWString());
    if (!ShowFailureSummary(nullptr, summary, run.Failures)) {
        rg_ui::ShowMessageBox(nullptr, summary, u"信息:", MB_OK | MB_ICONINFORMATION);
    }
    if (!*alive) {
        return;
    }
    SetToolSlotText(2, kGatherCaption);
    GatherState = 0;
}

void rg_ZhuChuangKouLei::GatherFolderFailed(GatherRun& run, const CWString& folder, const FileResult& why) {
    ++GatheredCount; // counted as tried, so the summary counts it failed
    ++run.Failed;
    run.Failures.Add(folder, why);
}

int rg_ZhuChuangKouLei::GatherFolderNotEntered(const CWString& folder, const FileResult& why) {
    if (ActiveGather != nullptr) {
        GatherFolderFailed(*ActiveGather, folder, why);
    }
    return 0;
}

int rg_ZhuChuangKouLei::GatherListedFiles(rg_QiaolunWenBenShuZuLei& files, const CWString&) {
    GatherRun* run = ActiveGather;
    // The files are taken from the folder the walker read them from, held.
    const FolderHandle* from = GatherWalker.GetListedFolder();
    if (run == nullptr || from == nullptr) {
        return 0;
    }
    const std::shared_ptr<bool> alive = m_alive;
    const std::int32_t total = files.GetCount();
    // The walker's list is valid for this call only: take the paths first.
    std::vector<CWString> paths;
    std::vector<FileIdentity> identities; // zeros: none listed
    paths.reserve(static_cast<size_t>(total));
    identities.reserve(static_cast<size_t>(total));
    for (std::int32_t i = 0; i < total; ++i) {
        paths.push_back(files.GetItem(i));
        const FileIdentity* identity = GatherWalker.GetListedEntryIdentity(i);
        identities.push_back(identity != nullptr ? *identity : FileIdentity{});
    }
    for (std::int32_t i = 0; i < total && GatherState != 2; ++i) {
        PumpMessages();
        if (!*alive || ActiveGather != run) {
            return 0;
        }
        CWString gotName;
        FileIdentity moved;
        const CWString& path = paths[static_cast<size_t>(i)];
        const FileIdentity& identity = identities[static_cast<size_t>(i)];
        const FileIdentity* entry = identity != FileIdentity{} ? &identity : nullptr;
        if (const FileResult result = run->Gatherer.Gather(*from, GetFileName(path), gotName, entry, &moved);
            !result.Ok()) {
            ++run->Failed;
            run->Failures.Add(paths[static_cast<size_t>(i)], result);
        } else if (GatherCopies == 0) {
            // The row is the entry the move put there, in the folder held.
            run->Moved.push_back({paths[static_cast<size_t>(i)],
                                  fileops_detail::JoinPath(RemoveTrailingBackslash(GatherFolder), gotName),
                                  run->Gatherer.Identity(), moved});
        }
        ++GatheredCount;
        run->ListTotal = total;
        run->ListDone = i + 1;
        run->LastPath = paths[static_cast<size_t>(i)];
        run->Progress.Step([&] { ShowGatherProgress(*run); });
    }
    return 0;
}

void rg_ZhuChuangKouLei::ShowGatherProgress(const GatherRun& run) {
    const CWString verb = GatherCopies ? u"复制 " : u"移动 ";
    SetTitleHint(u"(" + Number(run.ListTotal) + u":" + Number(run.ListDone) + u") 已" + verb +
                 Number(GatheredCount - run.Failed) + u" 个文件.." + GetFileName(run.LastPath));
}
