// The filters applied to each file of a read (text, length, time, then the
// "MD5" and "大小" duplicate kinds) and the rows of the survivors. The walker
// hands over one folder at a time; rows are added with the grid's automatic
// repaint off and shown by a timed progress repaint a few times a second.
#include "mainwindow/rg_ZhuChuangKouLei.h"

#include "base/Clock.h"
#include "base/MessagePump.h"
#include "base/OleDate.h"
#include "controls/UiUtilities.h"
#include "core/FileHelpers.h"
#include "core/TextFiles.h"
#include "mainwindow/detail/ReaderRowTexts.h"
#include "mainwindow/detail/ReaderSettings.h"
#include "text/HtmlText.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"

#include <optional>

namespace {

// Messages are processed at most this often while filtering (a pump per
// file would cost more than the file).
constexpr std::uint64_t kPumpIntervalMs = 15;

// What the filters learnt of one entry; each value is fetched once (the
// full path too: a plain row needs only the name and the folder).
struct FileFacts {
    const rg_QiaolunWenBenShuZuLei* Entries = nullptr;
    std::int32_t Index = -1;
    std::optional<CWString> Path;
    CWString Name;
    const FolderEntry* Entry = nullptr;
    std::optional<CWString> Text;
    std::int64_t TextLength = -1;
    std::int64_t Size = -1;
    bool SizeKnown = false;
    double Time = -1.0;

    const CWString& GetPath() {
        if (!Path) {
            Path = Entries->GetItem(Index);
        }
        return *Path;
    }
    std::int64_t GetSize() {
        if (!SizeKnown) {
            SizeKnown = true;
            Size = Entry ? Entry->size : GetPathSize(GetPath());
        }
        return Size;
    }
    const CWString& GetText() {
        if (!Text) {
            CWString encoding;
            Text = ReadTextFile(GetPath(), encoding, nullptr, CWString());
            TextLength = Text->GetLength();
        }
        return *Text;
    }
    double GetTime(int kind) {
        if (Entry) {
            const FileTimeStamp& stamp = kind == 1   ? Entry->creationTime
                                         : kind == 3 ? Entry->accessTime
                                                     : Entry->writeTime;
            return stamp.ToOleDate();
        }
        FileTimes times{};
        GetPathTimes(GetPath(), times);
        return kind == 1 ? times.creation : kind == 3 ? times.access : times.write;
    }
};

} // namespace

void rg_ZhuChuangKouLei::ShowRowCount() {
    CWString title(u"文件名 (");
    title.AppendInt(FileList.GetRowCount());
    title += u")";
    FileList.SetColumnTitle(0, title);
}

void rg_ZhuChuangKouLei::ShowReadProgress(bool hint, bool count) {
    if (hint) {
        SetTitleHint(CWString(u"正在读文件夹 >> ") + ReadingFolder);
    }
    if (count && (DuplicateKind == 3 || DuplicateKind == 4)) {
        CWString caption(u"文件列举中 (");
        caption.AppendInt(DuplicateCandidates.GetCount());
        caption += u")";
        StartReadButton.SetCaption(caption);
    }
}

void rg_ZhuChuangKouLei::AddReaderRow(const reader_detail::DuplicateRowFacts& row, const CWString& md5) {
    const CWString& sizeText = row.IsFolder ? md5.Left(0) : ReaderSizeTexts.Get(row.Size);
    const CWString timeText = reader_detail::RowTimeText(row.Time);
    const std::int32_t userValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(row.Size));
    const int icon = row.IsFolder ? 1 : 0;
    ListedRowFolders.Note(row.Parent);
    // Every row is acted on as the entry it was listed as: one whose entry
    // could not be looked at (zeros) matches nothing.
    ListedRowFolders.NoteEntry(row.Parent, row.Name.View(), row.Identity);
    if (DuplicateKind == 1 && FileList.GetColumnCount() == 6) {
        FileList.AddRow(row.Name, icon, userValue, sizeText.View(), timeText.View(), md5.View(), row.LengthText.View(),
                        row.Parent.View());
    } else {
        FileList.AddRow(row.Name, icon, userValue, sizeText.View(), timeText.View(), row.LengthText.View(),
                        row.Parent.View());
    }
    const int rows = FileList.GetRowCount();
    if (rows % 3000 == 0) {
        ShowRowCount();
    }
    FileList.RepaintProgress();
}

void rg_ZhuChuangKouLei::AddDuplicateRows(bool wait) {
    const std::weak_ptr<bool> alive = m_alive;
    std::vector<reader_detail::DuplicateTables::BatchDecisions> batches = ReaderDuplicates.Collect(wait, [this, alive] {
        if (alive.expired()) {
            return true;
        }
        PumpMessages();
        return alive.expired() || ReadingWalker.Stopped != 0;
    });
    if (alive.expired()) {
        return;
    }
    const int rowsBefore = FileList.GetRowCount();
    for (const auto& batch : batches) {
        if (PendingDuplicateRows.empty()) {
            break;
        }
        const std::vector<reader_detail::DuplicateRowFacts> rows = std::move(PendingDuplicateRows.front());
        PendingDuplicateRows.pop_front();
        for (const reader_detail::DuplicateDecision& d : batch.Decisions) {
            const reader_detail::DuplicateRowFacts& row = rows[std::size_t(d.Input)];
            AddReaderRow(row, d.Md5);
            if (!d.First.Path.IsEmpty()) {
                // The first file of the group as its folder's listing gave
                // it (its path may hold another entry by now); the MD5 and
                // 字数 texts of the file that found it.
                reader_detail::DuplicateRowFacts first;
                first.Path = d.First.Path;
                first.Name = GetFileName(d.First.Path);
                first.Parent = reader_detail::RowFolder(d.First.Path);
                first.LengthText = row.LengthText;
                first.Size = d.First.Size;
                first.Time = d.First.Time;
                first.IsFolder = d.First.IsFolder;
                first.Identity = d.First.Identity;
                AddReaderRow(first, d.Md5);
            }
        }
    }
    if (ReaderDuplicates.PendingBatches() == 0) {
        PendingDuplicateRows.clear();
    }
    // The batches still hashing when the walk ended bring their rows only
    // now, after the last folder set the header.
    if (wait && FileList.GetRowCount() != rowsBefore) {
        ShowRowCount();
    }
}

int rg_ZhuChuangKouLei::OnFolderWalked(CBaseObject* sender, rg_QiaolunWenBenShuZuLei& entries, const CWString& folder) {
    if (sender != &ReadingWalker) {
        return 0;
    }
    const std::weak_ptr<bool> alive = m_alive;
    ReadingFolder = folder;
    // What the folder was when it was read, before any filter takes its time.
    ListedRowFolders.Note(folder, ReadingWalker.GetListedFolderIdentity());
    // One decision per folder for the hint and the count that follow the read.
    const bool progressShown = ReadProgress.Due();
    ShowReadProgress(progressShown, false);
    FileList.SetAutoRepaint(0);
    const int rowsBefore = FileList.GetRowCount();
    const int typeIndex = TypeCombo.GetSelectedIndex();
    const bool folderIcons = typeIndex == 1 || typeIndex == 2;
    const bool collectDuplicates = DuplicateKind == 1 || DuplicateKind == 2;

    // Entries listed from one folder share it; a single path names its own.
    const auto parentOf = [&](FileFacts& f) {
        return f.Entry && !folder.IsEmpty() ? folder : reader_detail::RowFolder(f.GetPath());
    };
    // The entry as the folder's listing saw it; a single path (a dropped
    // file) as it is now, the entry itself and never what a link names.
    const auto identityOf = [&](FileFacts& f) {
        FileIdentity identity;
        if (f.Entry && !folder.IsEmpty()) {
            identity = f.Entry->identity;
        } else {
            GetEntryIdentity(f.GetPath(), identity); // zeros when none is found
        }
        return identity;
    };
    // What the row of a kept entry shows.
    const auto rowOf = [&](FileFacts& f, CWString lengthText) {
        reader_detail::DuplicateRowFacts row;
        row.Parent = parentOf(f);
        row.Name = f.Name;
        row.Size = f.GetSize();
        row.Time = f.Time;
        row.IsFolder = folderIcons && (f.Entry ? f.Entry->IsFolder() : PathIsFolder(f.GetPath()));
        row.Identity = identityOf(f);
        row.LengthText = std::move(lengthText);
        return row;
    };

    std::vector<reader_detail::DuplicateRowFacts> duplicateRows;
    std::vector<reader_detail::DuplicateInput> duplicateInputs;
    const CWString noMd5;
    std::uint64_t lastPump = TickCount64();
    const std::int32_t count = entries.GetCount();
    for (std::int32_t k = 0; k < count; ++k) {
        const std::uint64_t now = TickCount64();
        if (now - lastPump >= kPumpIntervalMs) {
            lastPump = now;
            PumpMessages();
            if (alive.expired()) {
                return 0;
            }
        }
        FileFacts f;
        f.Entries = &entries;
        f.Index = k;
        f.Entry = ReadingWalker.GetListedEntryDetails(k);
        f.Name = f.Entry ? f.Entry->name : GetFileName(f.GetPath());

        // Text filter.
        if (TextFilterKind > 0) {
            CWString subject;
            if (TextFilterKind == 1) {
                subject = f.Name;
            } else {
                subject = f.GetText();
                if (TextFilterKind == 3) {
                    subject += u"\r\n";
                    subject += f.Name;
                }
            }
            const int mode = MatchModeCombo.GetSelectedIndex();
            if (mode >= 3 && mode <= 6) {
                // Recompiled only when the text or the mode changed.
                ReaderTextFilter.UsePattern(mode, KeywordsCombo.GetDisplayedText());
            }
            const reader_detail::TextVerdict verdict = ReaderTextFilter.Test(mode, subject.View());
            if (verdict != reader_detail::TextVerdict::Pass) {
                PatternLimitHits += verdict == reader_detail::TextVerdict::LimitHit ? 1 : 0;
                if (ReadingWalker.Stopped != 0) {
                    break;
                }
                continue;
            }
        }
        bool kept = true;
        // Length filter.
        if (LengthFilterKind > 0) {
            double n = 0.0;
            if (LengthFilterKind == 1) {
                n = static_cast<double>(f.GetSize());
            } else if (LengthFilterKind == 2) {
                f.GetText();
                if (StripHtmlCheck.Checked != 0 || StripBlanksCheck.Checked != 0) {
                    CWString copy = *f.Text;
                    if (StripHtmlCheck.Checked != 0) {
                        RemoveHtmlTags(copy, CWString(), CWString(), CWString(), CWString());
                    }
                    if (StripBlanksCheck.Checked != 0) {
                        CWString visible;
                        for (char16_t c : copy.View()) {
                            if (!IsPlatformBlank(c)) {
                                visible += c;
                            }
                        }
                        copy = std::move(visible);
                    }
                    f.TextLength = copy.GetLength();
                }
                n = static_cast<double>(f.TextLength);
            } else {
                n = static_cast<double>(GetMainName(f.Name).GetLength());
            }
            kept = LengthLow <= n && n <= LengthHigh;
        }
        // Time filter.
        if (kept && TimeFilterKind > 0) {
            f.Time = f.GetTime(TimeFilterKind);
            kept = reader_detail::TimeWithinBounds(f.Time, TimeFrom, TimeTo, CompareCombo.GetSelectedIndex());
        }
        if (kept) {
            CWString lengthText;
            if (f.TextLength >= 0) {
                lengthText.AppendInt(static_cast<int>(f.TextLength));
            }
            if (f.Time == -1.0) {
                f.Time = f.GetTime(2);
            }
            if (collectDuplicates) {
                reader_detail::DuplicateRowFacts& row = duplicateRows.emplace_back(rowOf(f, std::move(lengthText)));
                row.Path = f.GetPath();
                reader_detail::DuplicateInput& input = duplicateInputs.emplace_back(row.Path, row.Size);
                input.Identity = row.Identity;
                input.Time = row.Time;
                input.IsFolder = row.IsFolder;
            } else if (DuplicateKind == 3 || DuplicateKind == 4) {
                DuplicateCandidates.Add(f.GetPath());
                // Its row comes after the comparison: the entry is noted as listed now.
                ListedRowFolders.NoteEntry(parentOf(f), f.Name.View(), identityOf(f));
            } else {
                AddReaderRow(rowOf(f, std::move(lengthText)), noMd5);
            }
        }
        if (ReadingWalker.Stopped != 0) {
            break;
        }
    }

    if (!duplicateInputs.empty()) {
        // The digests run on the pool while the walk goes on; the rows come
        // in walk order as their batches are decided.
        const int listing = DuplicateListingCombo.GetSelectedIndex();
        ReaderDuplicates.Submit(std::move(duplicateInputs), listing < 0 ? 2 : listing);
        PendingDuplicateRows.push_back(std::move(duplicateRows));
    }
    if (collectDuplicates) {
        AddDuplicateRows(false);
        if (alive.expired()) {
            return 0;
        }
    }

    // The read switches the automatic repaint back on when it ends; between
    // folders a timed repaint shows the progress, so a tree of many small
    // folders is not repainted once per folder.
    if (DuplicateKind == 3 || DuplicateKind == 4) {
        ShowReadProgress(false, progressShown);
    } else if (FileList.GetRowCount() != rowsBefore) {
        ShowRowCount();
        FileList.RepaintProgress();
    }
    return 0;
}
