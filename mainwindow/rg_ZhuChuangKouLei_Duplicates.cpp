// The duplicate comparison on the thread pool: the window's side. The work
// itself is in detail/DuplicateComparison.cpp; here the controls are read,
// the progress is shown on "开始读入" and the rows found go into the list.
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ProgressReporter.h"
#include "base/RandomAccessFile.h"
#include "mainwindow/detail/DuplicateComparison.h"
#include "mainwindow/detail/DuplicateSamples.h"
#include "mainwindow/rg_ZhuChuangKouLei.h"
#include "text/PathText.h"

namespace {

// "90%" gives 90: the decimal digits at the start of the text.
std::int32_t LeadingNumber(const CWString& text) {
    std::int64_t value = 0;
    for (char16_t c : text.View()) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
        if (value > 1000)
            break;
    }
    return static_cast<std::int32_t>(value);
}

// The selected index, or -1 when it names no item.
std::int32_t ValidSelection(const rg_QiaolunZuGeKuang1& combo) {
    const int index = combo.GetSelectedIndex();
    return index >= 0 && index < combo.GetItemCount() ? index : -1;
}

} // namespace

void rg_ZhuChuangKouLei::BindDuplicateEvents() {
    RunDuplicateComparisonHook = [this] { RunDuplicateComparison(); };
    ComparisonPool.RunTask2.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, std::intptr_t number1, std::intptr_t number2) {
            static_cast<rg_ZhuChuangKouLei*>(owner)->OnCompareTask(number1, number2);
            return 0;
        },
        Receiver);
}

void rg_ZhuChuangKouLei::OnCompareTask(std::intptr_t number1, std::intptr_t number2) {
    detail::DuplicateComparison::RunTask(number1, number2);
}

std::int64_t rg_ZhuChuangKouLei::ComputeFeatureValue(CWString& text) {
    return detail::ComputeFeatureValue(text);
}

void rg_ZhuChuangKouLei::RunDuplicateComparison() {
    detail::DuplicateOptions options;
    options.ContentKind = DuplicateKind == 4 ? 1 : 0;
    options.SimilarityThreshold = LeadingNumber(SimilarityCombo.GetDisplayedText());
    options.Listing = ValidSelection(DuplicateListingCombo);
    options.DedupSamples = SampleDedupCheck.Checked != 0;
    SampleCacheMode = ValidSelection(CacheCombo);
    options.CacheMode = SampleCacheMode;
    options.CacheFilePath = GetProgramFolder() + u"/历史缓存.txt";
    // "目录" and "全部" list folders too.
    const int type = TypeCombo.GetSelectedIndex();
    options.FolderIcons = type == 1 || type == 2;

    if (!SampleCacheHandle)
        SampleCacheHandle = std::make_shared<CRandomAccessFile>();
    SampleCacheFile = SampleCacheMode == 0 ? options.CacheFilePath : CWString();

    StartReadButton.Centred = 0;
    StartReadButton.Redraw();

    // The caption follows every reference; it is drawn at the pump rounds,
    // at the reporter's rate.
    CWString caption;
    std::int32_t percent = 0;
    bool captionChanged = false;
    ProgressReporter progress;
    detail::DuplicateHooks hooks;
    hooks.Progress = [&](std::int32_t n, std::int32_t i, const CWString& path, rg_DuoXianChengBiJiaoCanShu& record) {
        record.ProgressCaption = CWString(u"文件队列(");
        record.ProgressCaption.AppendInt(n);
        record.ProgressCaption += u":";
        record.ProgressCaption.AppendInt(i + 1);
        record.ProgressCaption += u") ";
        record.ProgressCaption += GetMainName(path);
        caption = record.ProgressCaption;
        percent = static_cast<std::int32_t>((std::int64_t(i) + 1) * 100 / n);
        captionChanged = true;
    };
    hooks.Pump = [&] {
        if (captionChanged && progress.Due()) {
            captionChanged = false;
            StartReadButton.Progress = percent;
            StartReadButton.SetCaption(caption);
        }
        PumpMessages();
    };
    // A program that is quitting pumps no more messages: nothing would show the rows.
    hooks.StopRequested = [this] { return ReadingWalker.Stopped != 0 || !CanPumpMessages(); };
    hooks.DeliverRows = [this](std::vector<detail::DuplicateRow>& rows) {
        // One repaint for the batch, not one per row.
        const std::int32_t autoRepaint = FileList.AutoRepaint;
        FileList.AutoRepaint = 0;
        for (const detail::DuplicateRow& row : rows) {
            ListedRowFolders.Note(row.Parent);
            FileList.AddRow(row.Name, row.Icon, row.UserValue, row.SizeText.View(), row.TimeText.View(),
                            row.FeatureText.View(), std::u16string_view(), row.Parent.View());
        }
        FileList.AutoRepaint = autoRepaint;
        FileList.PaintRows(-1, -1, 1, 0, 0, 0);
        ShowRowCount();
    };

    detail::DuplicateState state{ComparisonPool, MatchedCandidates, SampleOffsets,      SampleLengths,
                                 SampleCounts,   SampleCacheText,   *SampleCacheHandle, ResultLock,
                                 FeatureLock,    ListLock,          CacheLock};
    detail::DuplicateComparison comparison(state, DuplicateCandidates, options, std::move(hooks));
    comparison.Run();
    // The last reference taken stays on the button, however soon after the
    // one shown before it came.
    if (captionChanged) {
        StartReadButton.SetCaption(caption);
    }

    SampleCacheFile.Empty();
    StartReadButton.Progress = 100;
    StartReadButton.Redraw();
    StartReadButton.Progress = 0;
    StartReadButton.Centred = 1;
    StartReadButton.Redraw();
}
