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

CWString HeaderTitle(int rows) {
    CWString title(u"文件名 (");
    title.AppendInt(rows);
    title += u")";
    return title;
}

} // namespace

int rg_ZhuChuangKouLei::OnFolderWalked(CBaseObject* sender, rg_QiaolunWenBenShuZuLei& entries, const CWString& folder) {
    if (sender != &ReadingWalker) {
        return 0;
    }
    const std::weak_ptr<bool> alive = m_alive;
    SetTitleHint(CWString(u"正在读文件夹 >> ") + folder);
    FileList.SetAutoRepaint(0);
    const int rowsBefore = FileList.GetRowCount();
    const int typeIndex = TypeCombo.GetSelectedIndex();
    const bool folderIcons = typeIndex == 1 || typeIndex == 2;
    const bool md5Column = DuplicateKind == 1 && FileList.GetColumnCount() == 6;
    reader_detail::RowSizeTexts sizeTexts;
    const CWString emptyText;

    // Adds one row as the file list shows it; the header counts every 3000.
    const auto addRow = [&](FileFacts& f, const CWString& parent, const CWString& md5, const CWString& lengthText) {
        const bool isFolder = folderIcons && (f.Entry ? f.Entry->IsFolder() : PathIsFolder(f.GetPath()));
        const std::int64_t size = f.GetSize();
        const CWString& sizeText = isFolder ? emptyText : sizeTexts.Get(size);
        const CWString timeText = reader_detail::RowTimeText(f.Time);
        const CWString& name = f.Name;
        const std::int32_t userValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
        if (md5Column) {
            FileList.AddRow(name, isFolder ? 1 : 0, userValue, sizeText.View(), timeText.View(), md5.View(),
                            lengthText.View(), parent.View());
        } else {
            FileList.AddRow(name, isFolder ? 1 : 0, userValue, sizeText.View(), timeText.View(), lengthText.View(),
                            parent.View());
        }
        const int rows = FileList.GetRowCount();
        if (rows % 3000 == 0) {
            FileList.SetColumnTitle(0, HeaderTitle(rows));
        }
        FileList.RepaintProgress();
    };

    // Entries listed from one folder share it; a single path names its own.
    const auto parentOf = [&](FileFacts& f) {
        return f.Entry && !folder.IsEmpty() ? folder : GetParentPath(f.GetPath());
    };

    struct Survivor {
        FileFacts Facts;
        CWString LengthText;
    };
    std::vector<Survivor> duplicateBatch;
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
                        CWString kept2;
                        for (char16_t c : copy.View()) {
                            if (!IsPlatformBlank(c)) {
                                kept2 += c;
                            }
                        }
                        copy = std::move(kept2);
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
            if (DuplicateKind == 1 || DuplicateKind == 2) {
                f.GetSize();
                f.GetPath();
                duplicateBatch.push_back({std::move(f), std::move(lengthText)});
            } else if (DuplicateKind == 3 || DuplicateKind == 4) {
                DuplicateCandidates.Add(f.GetPath());
            } else {
                addRow(f, parentOf(f), emptyText, lengthText);
            }
        }
        if (ReadingWalker.Stopped != 0) {
            break;
        }
    }

    if (!duplicateBatch.empty()) {
        std::vector<reader_detail::DuplicateInput> inputs;
        inputs.reserve(duplicateBatch.size());
        for (const Survivor& s : duplicateBatch) {
            inputs.push_back({*s.Facts.Path, s.Facts.Size});
        }
        const int listing = DuplicateListingCombo.GetSelectedIndex();
        const std::vector<reader_detail::DuplicateDecision> decisions =
            ReaderDuplicates.Offer(inputs, listing < 0 ? 2 : listing, [this, alive] {
                if (alive.expired()) {
                    return true;
                }
                PumpMessages();
                return alive.expired() || ReadingWalker.Stopped != 0;
            });
        if (alive.expired()) {
            return 0;
        }
        for (const reader_detail::DuplicateDecision& d : decisions) {
            Survivor& s = duplicateBatch[std::size_t(d.Input)];
            addRow(s.Facts, parentOf(s.Facts), d.Md5, s.LengthText);
            if (!d.FirstPath.IsEmpty()) {
                // The first file of the group: its own size, time, folder and
                // icon; the MD5 and 字数 texts of the file that found it.
                FileFacts first;
                first.Path = d.FirstPath;
                first.Name = GetFileName(d.FirstPath);
                first.Time = first.GetTime(2);
                addRow(first, GetParentPath(d.FirstPath), d.Md5, s.LengthText);
            }
        }
    }

    // The read switches the automatic repaint back on when it ends; between
    // folders a timed repaint shows the progress, so a tree of many small
    // folders is not repainted once per folder.
    if (DuplicateKind == 3 || DuplicateKind == 4) {
        CWString caption(u"文件列举中 (");
        caption.AppendInt(DuplicateCandidates.GetCount());
        caption += u")";
        StartReadButton.SetCaption(caption);
    } else if (FileList.GetRowCount() != rowsBefore) {
        FileList.SetColumnTitle(0, HeaderTitle(FileList.GetRowCount()));
        FileList.RepaintProgress();
    }
    return 0;
}
