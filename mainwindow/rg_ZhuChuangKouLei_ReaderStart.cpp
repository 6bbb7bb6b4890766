// A read from its start to its end: the stop request, the filter settings
// and their checks, the folder, the list's columns, the walk and the end
// steps; the quick read of the directory mode (message 1993) and the drops.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/Clock.h"
#include "base/FileSystem.h"
#include "base/NumberText.h"
#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "base/ui/ModalInput.h"
#include "base/ui/WinDefs.h"
#include "controls/UiUtilities.h"
#include "core/FileHelpers.h"
#include "mainwindow/detail/ReaderRowTexts.h"
#include "mainwindow/detail/ReaderSettings.h"
#include "rename/rg_WenJianGaiMingJieMianLei.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"

#include <utility>

namespace {

constexpr unsigned kQuickReadMessage = 1993;
constexpr const char16_t* kIdleCaption = u"开始读入";
constexpr const char16_t* kChoosingCaption = u"正在选择要读入的文件夹..";

void ShowNotice(const CWString& text) {
    rg_ui::ShowMessageBox(nullptr, text, CWString(u"信息:"), MB_OK | MB_ICONINFORMATION);
}

} // namespace

bool rg_ZhuChuangKouLei::ReadTimeFilterBounds() {
    // A bound that is no real date would silently list nothing: each such
    // field is named, and the order of the bounds is checked only when both
    // can be read.
    const CWString fromText = StartTimeCombo.GetDisplayedText();
    const CWString toText = EndTimeCombo.GetDisplayedText();
    bool readable = true;
    for (const auto& [text, label] : {std::pair{fromText, u"开始"}, std::pair{toText, u"结束"}}) {
        const CWString message = reader_detail::CheckTimeText(text, CWString(label));
        if (!message.IsEmpty()) {
            ShowNotice(message);
            readable = false;
        }
    }
    TimeFrom.Parse(fromText);
    TimeTo.Parse(toText);
    if (!readable) {
        return false;
    }
    const CWString message = reader_detail::CheckTimeRule(TimeFrom, TimeTo, CompareCombo.GetSelectedIndex());
    if (!message.IsEmpty()) {
        ShowNotice(message);
        return false;
    }
    return true;
}

void rg_ZhuChuangKouLei::StartReading(const rg_WenBenShuZuLei& itemsIn) {
    // 1. A read runs: this press is its stop request.
    if (StartReadButton.GetCaption() != kIdleCaption) {
        const bool choosing = StartReadButton.GetCaption() == kChoosingCaption;
        StartReadButton.SetCaption(CWString(u"停止中"));
        ReadingWalker.Stopped = 1;
        if (choosing) {
            // The read waits on its folder browser: the stop is its "取消".
            rg_ui::CloseModalWindowsOver(*this);
        }
        return;
    }
    // The items may be PendingReadItems, which a message handled during the
    // walk can refill.
    rg_WenBenShuZuLei items = itemsIn;
    // The tree's checked folders behind them, held: walked as checked.
    std::vector<std::unique_ptr<FolderHandle>> heldItems;
    if (&itemsIn == &PendingReadItems) {
        heldItems = std::move(PendingReadFolders);
    }
    PendingReadFolders.clear();
    const std::weak_ptr<bool> alive = m_alive;
    ReadRunning = 1;
    CWString endHint; // the hint the read ends with

    // 2. Switches.
    TextFilterKind = TextSwitchGroup.GetCheckedIndex();
    LengthFilterKind = LengthSwitchGroup.GetCheckedIndex();
    TimeFilterKind = TimeSwitchGroup.GetCheckedIndex();
    DuplicateKind = DuplicateSwitchGroup.GetCheckedIndex();
    if (FilterPanelShown == 0) {
        TextFilterKind = LengthFilterKind = TimeFilterKind = DuplicateKind = 0;
        PathReadButton.SetCaption(CWString(u"停止"));
    }

    // 3. Walker mode. A stop from here on is this read's.
    ReadingWalker.Stopped = 0;
    StartReadButton.SetCaption(CWString(kChoosingCaption));
    ReadingWalker.EntryKind = TypeCombo.GetSelectedIndex();

    // 4. Folder. A time bound that is no date refuses the read before the
    // folder browser opens: no folder is asked for a read that cannot run.
    CWString folder;
    // The tree's folder, held as its parent listed it: the read never takes
    // its path again, which may come to another folder by then.
    FolderHandle treeFolder;
    // A folder named by its path (typed, or given by the browser), opened
    // once here; the one the path box's check opened is read in its place.
    FolderHandle namedFolder;
    // The folder the path box's check opened, taken by this read: held only
    // until the read has walked it, never after (a stick the user read and
    // then ejects is not kept busy); a later read opens the path afresh.
    std::unique_ptr<FolderHandle> typedFolder;
    const FolderHandle* chosen = nullptr;
    bool haveWork = !items.IsEmpty();
    if (TimeFilterKind > 0 && !ReadTimeFilterBounds()) {
        haveWork = false;
    } else if (items.IsEmpty()) {
        if (FilterPanelShown != 0) {
            // The browser's choice is the folder read, whatever the path box
            // still holds.
            folder = rg_ui::ShowFolderDialog(this, CWString(u"选择读入的文件夹（基于筛选设置）："),
                                             BrowseStartFolder(StartReadButton.TagText));
            if (!folder.IsEmpty() && !alive.expired()) {
                folder = HoldNamedFolder(folder, nullptr, namedFolder);
            }
            if (namedFolder.IsOpen()) {
                chosen = &namedFolder;
            }
        } else if (!FolderBesideTree.IsEmpty()) {
            folder = HoldNamedFolder(FolderBesideTree, ChosenFolder.get(), namedFolder);
            if (!folder.IsEmpty()) {
                typedFolder = std::move(ChosenFolder);
                chosen = typedFolder ? typedFolder.get() : &namedFolder;
            }
        } else {
            folder = HoldTreeSelectedFolder(treeFolder);
            if (!folder.IsEmpty() && ChosenFolder && treeFolder.IsOpen() &&
                !treeFolder.IsListedFolder(ChosenFolder->Identity())) {
                // The tree's folder at the typed path is not the one typed.
                treeFolder.Close();
                rg_ui::ShowMessageBox(this,
                                      CWString(u"无法读入文件夹：") + ShownName(folder) + u"\r\n" +
                                          FileFailureReason({FileStatus::FolderChanged, 0}),
                                      CWString(u"信息:"), MB_OK | MB_ICONWARNING);
                folder.Empty();
            } else if (!folder.IsEmpty() && ChosenFolder && !treeFolder.IsOpen()) {
                folder = HoldNamedFolder(folder, ChosenFolder.get(), namedFolder);
            }
            if (!folder.IsEmpty()) {
                typedFolder = std::move(ChosenFolder); // checked against: this read has taken it
            }
            if (namedFolder.IsOpen()) {
                chosen = &namedFolder;
            }
        }
        haveWork = !folder.IsEmpty();
    } else if (ChosenFolder) {
        // The tree's ticked folders, read as the tree held them; the one at
        // the path the box shows only while it is the folder the box's check
        // opened. This read takes that folder.
        typedFolder = std::move(ChosenFolder);
        const auto bare = [](const CWString& path) {
            return path.GetLength() > 1 ? RemoveTrailingBackslash(path) : path;
        };
        const CWString typed = bare(PathBox.GetPath());
        for (int k = 0; k < items.GetCount() && heldItems.size() == static_cast<std::size_t>(items.GetCount()); ++k) {
            const CWString path = bare(items.GetAt(k));
            if (path != typed) {
                continue;
            }
            std::unique_ptr<FolderHandle>& held = heldItems[static_cast<std::size_t>(k)];
            bool refused = false;
            if (!held) {
                // A node that names no folder of its own: opened by its path.
                held = std::make_unique<FolderHandle>();
                refused = HoldNamedFolder(path, typedFolder.get(), *held).IsEmpty();
            } else if (!held->IsListedFolder(typedFolder->Identity())) {
                refused = true;
                rg_ui::ShowMessageBox(this,
                                      CWString(u"无法读入文件夹：") + ShownName(path) + u"\r\n" +
                                          FileFailureReason({FileStatus::FolderChanged, 0}),
                                      CWString(u"信息:"), MB_OK | MB_ICONWARNING);
            }
            if (refused) {
                items.RemoveAt(k);
                heldItems.erase(heldItems.begin() + k);
                --k;
            }
        }
        haveWork = !items.IsEmpty();
    }
    if (alive.expired()) {
        return;
    }
    // A stop pressed while the folder was being chosen ends the read here.
    haveWork = haveWork && ReadingWalker.Stopped == 0;

    if (haveWork) {
        // 5.
        StartReadButton.SetCaption(CWString(u"准备数据中.."));

        // 6. Text filter.
        if (TextFilterKind > 0) {
            const int mode = MatchModeCombo.GetSelectedIndex();
            if (mode <= 2) {
                reader_detail::SplitKeywords(KeywordsCombo.GetDisplayedText(), KeywordList);
                AllKeywords = mode == 1 ? 1 : 0;
                NoKeyword = mode == 2 ? 1 : 0;
                ReaderTextFilter.SetKeywords(KeywordList, AllKeywords != 0, NoKeyword != 0);
            } else {
                // A pattern that does not compile would list nothing (or, in
                // reverse, everything): refuse the read.
                const CWString error = ReaderTextFilter.UsePattern(mode, KeywordsCombo.GetDisplayedText());
                if (!error.IsEmpty()) {
                    ShowNotice(CWString(u"文字筛选的表达式有误：") + error);
                    ReadingWalker.Stopped = 1;
                }
            }
        }
        // 7. Length filter.
        if (LengthFilterKind > 0) {
            const reader_detail::LengthBounds bounds = reader_detail::ParseLengthRule(
                LengthCombo.GetDisplayedText(), LengthFilterKind, UnitCombo.GetSelectedIndex());
            LengthLow = bounds.Low;
            LengthHigh = bounds.High;
            if (!bounds.Message.IsEmpty()) {
                ShowNotice(bounds.Message);
                ReadingWalker.Stopped = 1;
            }
        }
        // 8. Time filter: read again after the browser, so an empty bound
        // ("now") is the moment the read starts.
        if (TimeFilterKind > 0 && !ReadTimeFilterBounds()) {
            ReadingWalker.Stopped = 1;
        }
        if (alive.expired()) {
            return;
        }
        // 9. Time column.
        static const char16_t* const kTimeTitles[] = {u"文件时间", u"创建时间", u"修改时间", u"访问时间"};
        const CWString timeTitle(kTimeTitles[std::clamp(TimeFilterKind, 0, 3)]);
        if (FileList.GetColumnTitle(2) != timeTitle) {
            FileList.SetColumnTitle(2, timeTitle);
        }

        // 10. A refused setting leaves the list as it was.
        if (ReadingWalker.Stopped == 0) {
            // 11. The read proper.
            ++ReadsStarted;
            StartReadButton.TagText = folder;
            StartReadButton.SetCaption(CWString(u"正在读入中.."));
            ReadingWalker.MaxDepth = TextToInt(WalkDepthCombo.GetDisplayedText().View());
            const bool recurse = WalkDepthCombo.GetSelectedIndex() >= 1;
            if (FileList.PreviewColumn >= 0) {
                FileList.PreviewTexts.RowCount = 0;
                FileList.PreviewTexts.ResetRows();
                FileList.PreviewColumn = -1;
            }
            FileList.ClearRows();
            ListedRowFolders.Clear();
            FileList.SetColumnTitle(0, CWString(u"文件名"));
            if (DuplicateKind == 1 || DuplicateKind == 3 || DuplicateKind == 4) {
                const CWString title(DuplicateKind == 1 ? u"MD5" : u"特征值");
                if (FileList.GetColumnCount() == 5) {
                    FileList.InsertColumn(3, title, 200, 5);
                } else {
                    FileList.SetColumnTitle(3, title);
                }
            } else if (FileList.GetColumnCount() == 6 && FileList.GetRowCount() == 0) {
                FileList.RemoveColumn(3);
            }
            ReaderDuplicates.Clear();
            PendingDuplicateRows.clear();
            ReaderDuplicates.SetKind(DuplicateKind == 2 ? 2 : 1);
            PatternLimitHits = 0;
            ReadingWalker.FoldersNotEntered = 0;
            ReadFoldersNotEntered = FailureList();
            ReadingFolder = RemoveTrailingBackslash(folder);
            ReadProgress.Reset();
            const std::uint32_t started = GetTickCount();
            // Sizes and times come with the names: no extra call per file.
            ReadingWalker.ListDetails = true;
            const CWString patterns = PatternCombo.GetDisplayedText();
            if (!items.IsEmpty()) {
                CMStringArray paths;
                for (int k = 0; k < items.GetCount(); ++k) {
                    paths.Add(items.GetAt(k));
                }
                ReadingWalker.WalkPaths(paths, patterns, recurse, CWString(), &heldItems);
            } else if (treeFolder.IsOpen()) {
                ReadingWalker.WalkFolder(treeFolder, patterns, recurse, CWString(), 0, false);
            } else if (chosen) {
                ReadingWalker.WalkFolder(*chosen, patterns, recurse, CWString(), 0, false);
            } else {
                ReadingWalker.WalkFolder(RemoveTrailingBackslash(folder), patterns, recurse, CWString(), 0, false);
            }
            if (alive.expired()) {
                return;
            }
            // Where the walk ended, when its last folder went unshown.
            ReadProgress.Finish([this] { ShowReadProgress(true, true); });
            if (DuplicateKind == 1 || DuplicateKind == 2) {
                // The rows of the batches whose digests were still running.
                AddDuplicateRows(true);
                if (alive.expired()) {
                    return;
                }
            }
            // A stopped read lists part of the folder: the hint must not pass
            // it off as the whole, whether the walk or the comparison after it
            // was stopped.
            const bool stoppedInWalk = ReadingWalker.Stopped != 0;
            bool stoppedInComparison = false;
            if ((DuplicateKind == 3 || DuplicateKind == 4) && !DuplicateCandidates.IsEmpty() &&
                RunDuplicateComparisonHook) {
                ReadingWalker.Stopped = 0;
                RunDuplicateComparisonHook();
                if (alive.expired()) {
                    return;
                }
                stoppedInComparison = ReadingWalker.Stopped != 0;
            }
            CWString hint(u"读入结束。耗时 ");
            if (stoppedInWalk || stoppedInComparison) {
                hint = CWString(u"读入已停止，列表不完整：已列出 ");
                hint.AppendInt(FileList.GetRowCount());
                hint += stoppedInWalk ? u" 个，停在 " + ReadingFolder : CWString(u" 个，停在重复文件比较中");
                hint += u"。耗时 ";
            }
            hint += FormatDuration(static_cast<double>(static_cast<std::uint32_t>(GetTickCount() - started)));
            if (PatternLimitHits > 0) {
                hint += u"（";
                hint.AppendInt(PatternLimitHits);
                hint += u" 个文件超出正则匹配上限，未列出）";
            }
            if (ReadingWalker.FoldersNotEntered > 0) {
                // A folder past the path length limit or without permission:
                // the list is not the whole tree, and the user must know.
                hint += u"（";
                hint.AppendInt(ReadingWalker.FoldersNotEntered);
                hint += u" 个文件夹无法进入，未列出）";
            }
            SetTitleHint(hint);
            endHint = hint;
            Md5Counts.Clear();
            Md5FirstPath.Clear();
            SizeCounts.Clear();
            SizeFirstPath.Clear();
            DuplicateCandidates.RemoveAll();
            MatchedCandidates.Clear();
            ReaderDuplicates.Clear();
            PendingDuplicateRows.clear();
        }
    }

    // 12. End. The rows added with the automatic repaint off show at once.
    FileList.SetAutoRepaint(1);
    StartReadButton.SetCaption(CWString(kIdleCaption));
    PathReadButton.SetCaption(CWString(u"读入"));
    ReadRunning = 0;
    // Which folders the count in the hint stands for, and why each.
    if (!ReadFoldersNotEntered.IsEmpty()) {
        const FailureList notEntered = std::exchange(ReadFoldersNotEntered, FailureList());
        ShowFailureSummary(this, endHint, notEntered);
        if (alive.expired()) {
            return;
        }
    }
    if (ReReadPending != 0) {
        ReReadPending = 0;
        if (FilterPanelShown == 0 && QuickReadPosted == 0 && HasWindow()) {
            // Posted, never nested: a held arrow key in the tree must not
            // stack one read inside another.
            QuickReadPosted = 1;
            PostMessage(kQuickReadMessage);
        }
    }
    // The rows are new: a live preview of the old ones would name files
    // that are no longer listed.
    if (RenamePage && RenamePage->HasWindow() && RenamePage->IsVisible()) {
        RenamePage->LivePreview();
    }
}

void rg_ZhuChuangKouLei::RequestQuickRead(int stopOnly) {
    if (FilterPanelShown != 0) {
        return;
    }
    const bool running = StartReadButton.GetCaption() != kIdleCaption;
    if (stopOnly == 1 && running) {
        ReadingWalker.Stopped = 1;
        return;
    }
    ReReadPending = running ? 1 : 0;
    // One queued request is enough: it reads what is ticked when it arrives.
    if (HasWindow() && QuickReadPosted == 0) {
        QuickReadPosted = 1;
        PostMessage(kQuickReadMessage);
    }
}

int rg_ZhuChuangKouLei::OnQuickReadMessage(unsigned message) {
    if (message != kQuickReadMessage) {
        return 0;
    }
    QuickReadPosted = 0;
    if (!FolderBesideTree.IsEmpty()) {
        // The box's folder, which no tree node stands for, not the tree's ticks.
        StartReading(rg_WenBenShuZuLei());
        return 0;
    }
    TreeGetCheckedFolders(PendingReadItems);
    StartReading(PendingReadItems);
    return 0;
}

int rg_ZhuChuangKouLei::OnFilesDroppedOnList(CBaseObject* sender, const std::vector<CWString>& paths) {
    if (sender != &FileList || paths.empty()) {
        return 0;
    }
    if (DirectoryTree.HasWindow()) {
        TreeGoToPath(GetParentPath(paths.front()));
    }
    const bool append = IsKeyDown(VK_CONTROL) != 0;
    if (!append || FileList.GetRowCount() == 0) {
        // No row is left of an earlier listing: neither are its folders.
        ListedRowFolders.Clear();
    }
    if (!append) {
        FileList.ClearRows();
        FileList.SetColumnTitle(0, CWString(u"文件名"));
    }
    // A list that kept the extra column of a duplicate read gets an empty
    // cell there, so the folder stays in the folder column.
    const bool extraColumn = FileList.GetColumnCount() == 6;
    const CWString timeTemplate(u"[年]-[月]-[日] [时]:[分]:[秒]");
    FileList.SetAutoRepaint(0);
    for (const CWString& path : paths) {
        const CWString parent = reader_detail::RowFolder(path);
        if (parent.IsEmpty()) {
            // No row may carry an empty folder: operations would act on a
            // file of the current folder.
            continue;
        }
        // The entry as it is now, a link itself and never what it names:
        // the row is acted on as this entry or not at all (zeros, none
        // found: it matches nothing).
        FileIdentity identity;
        GetEntryIdentity(path, identity);
        const bool folder = IsFolder(path);
        std::int64_t size = -1;
        CWString sizeText;
        if (!folder) {
            size = GetPathSize(path);
            sizeText = FormatByteSize(size);
        }
        const CWString timeText = FormatDateTimeText(timeTemplate, GetFileWriteTime(path));
        ListedRowFolders.Note(parent);
        const CWString name = GetFileName(path);
        ListedRowFolders.NoteEntry(parent, name.View(), identity);
        const std::int32_t userValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
        if (extraColumn) {
            FileList.AddRow(name, folder ? 1 : 0, userValue, sizeText.View(), timeText.View(), u"", u"",
                            parent.View());
        } else {
            FileList.AddRow(name, folder ? 1 : 0, userValue, sizeText.View(), timeText.View(), u"",
                            parent.View());
        }
        FileList.RepaintProgress();
    }
    FileList.SetAutoRepaint(1);
    ShowRowCount();
    return 0;
}

void rg_ZhuChuangKouLei::OnPathsDroppedOnReadButton(const std::vector<CWString>& paths) {
    if (paths.empty()) {
        return;
    }
    const CWString& first = paths.front();
    TreeGoToPathAndRead(IsFolder(first) ? first : GetParentPath(first));
}

int rg_ZhuChuangKouLei::OnButtonFilesDropped(CBaseObject* sender, const std::vector<CWString>& paths) {
    if (sender == &PathReadButton) {
        OnPathsDroppedOnReadButton(paths);
    } else if (sender == &StartReadButton) {
        rg_WenBenShuZuLei items;
        for (const CWString& path : paths) {
            items.Add(path);
        }
        StartReading(items);
    }
    return 0;
}

int rg_ZhuChuangKouLei::OnReaderButtonClicked(CBaseObject* sender) {
    if (sender == &StartReadButton) {
        StartReading(rg_WenBenShuZuLei());
        return 1;
    }
    if (sender == &PathReadButton) {
        if (PathReadButton.GetCaption() == u"读入") {
            RequestQuickRead(0);
        } else {
            ReadingWalker.Stopped = 1;
        }
        return 1;
    }
    return 0;
}
