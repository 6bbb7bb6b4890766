#include "mainwindow/detail/DuplicateComparison.h"

#include "base/FileSystem.h"
#include "base/KnownFolders.h"
#include "base/Thread.h"
#include "core/FileHelpers.h"
#include "core/TextFiles.h"
#include "mainwindow/detail/DuplicateSamples.h"
#include "text/DateTimeFields.h"
#include "text/HtmlText.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace detail {

// The record a task gets: the designed fields and the comparison they belong to.
struct DuplicateComparison::TaskRecord : rg_DuoXianChengBiJiaoCanShu {
    DuplicateComparison* Owner = nullptr;
};

namespace {

constexpr std::int64_t kPumpIntervalMs = 20;

// Hits of a name's code units among the reference's (one bit each), counted
// until `need` hits reach the threshold or too many misses put it out of reach.
inline std::int32_t CountHits(const std::uint64_t* bits, const char16_t* name, std::int32_t n, std::int32_t need) {
    if (need == 0)
        return 0;
    const std::int32_t allowedMisses = n - need;
    std::int32_t hits = 0;
    for (std::int32_t s = 0; s < n; ++s) {
        const char16_t c = name[s];
        hits += static_cast<std::int32_t>((bits[c >> 6] >> (c & 63)) & 1);
        if (hits >= need || s + 1 - hits > allowedMisses)
            break;
    }
    return hits;
}

// One of 64 bits for a code unit: a name's mark is the union of its units'
// bits. A unit whose bit is not in the reference's mark is not among the
// reference's units, so the bits of a name's mark missing from the
// reference's count distinct units that miss: a lower bound of its misses.
inline std::uint64_t UnitBit(char16_t c) {
    return std::uint64_t(1) << ((c ^ (c >> 6)) & 63);
}

std::uint64_t NameMark(std::u16string_view name) {
    std::uint64_t mark = 0;
    for (char16_t c : name)
        mark |= UnitBit(c);
    return mark;
}

// Bits set, without a branch (the build targets processors without a popcount instruction).
inline std::int32_t BitCount(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555ULL;
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<std::int32_t>((bits * 0x0101010101010101ULL) >> 56);
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// hits / count x 100 >= threshold, without rounding.
bool Reaches(std::int64_t hits, std::int64_t count, std::int32_t threshold) {
    return count > 0 && hits * 100 >= static_cast<std::int64_t>(threshold) * count;
}

CWString ReadTextWithoutTags(const CWString& path) {
    CWString encoding;
    CWString text = ReadTextFile(path, encoding, nullptr, CWString());
    const CWString none;
    RemoveHtmlTags(text, none, none, none, none);
    return text;
}

} // namespace

DuplicateComparison::DuplicateComparison(DuplicateState& state, const rg_WenBenShuZuLei& candidates,
                                         DuplicateOptions options, DuplicateHooks hooks)
    : m_state(state), m_candidates(candidates), m_options(std::move(options)), m_hooks(std::move(hooks)) {}

void DuplicateComparison::Prepare() {
    // Candidates stay fixed during the comparison: their lengths and names
    // are taken once instead of once per pair.
    static std::atomic<std::uint64_t> runs{0};
    m_runNumber = runs.fetch_add(1) + 1;
    m_stop = 0;
    m_pending = 0;
    m_tasksPosted = 0;
    {
        std::lock_guard lock(m_threadsMutex);
        m_taskThreads.clear();
    }
    m_count = m_candidates.GetCount();
    m_paths.assign(static_cast<std::size_t>(m_count), CWString());
    m_lengths.assign(static_cast<std::size_t>(m_count), 0);
    m_nameUnits.clear();
    m_nameStarts.clear();
    if (!m_options.ContentKind) {
        m_nameStarts.reserve(static_cast<std::size_t>(m_count) + 1);
        m_nameStarts.push_back(0);
    }
    m_lastPump = NowMs();
    for (std::int32_t k = 0; k < m_count; ++k) {
        const auto u = static_cast<std::size_t>(k);
        if ((k & 1023) == 0)
            PumpIfDue();
        m_paths[u] = m_candidates.GetAt(k);
        if (m_options.ContentKind) {
            m_lengths[u] = GetPathSize(m_paths[u]);
        } else {
            const CWString name = GetMainName(m_paths[u]);
            const std::u16string_view units = name.View();
            m_nameUnits.insert(m_nameUnits.end(), units.begin(), units.end());
            m_nameStarts.push_back(m_nameUnits.size());
            m_lengths[u] = static_cast<std::int64_t>(units.size());
        }
    }
    m_matched = std::make_unique<std::atomic<std::uint8_t>[]>(static_cast<std::size_t>(std::max(m_count, 0)));
    {
        std::lock_guard lock(m_state.ResultLock);
        for (std::int32_t k = 0; k < m_count; ++k)
            m_matched[static_cast<std::size_t>(k)].store(m_state.MatchedCandidates.Contains(k) ? 1 : 0);
    }
    if (!m_options.ContentKind) {
        m_charBits.assign(65536 / 64, 0);
        // Hits a name of each length needs: the least h with h x 100 >= threshold x length.
        std::size_t longest = 0;
        for (std::int32_t k = 0; k < m_count; ++k)
            longest = std::max(longest, m_nameStarts[static_cast<std::size_t>(k) + 1] -
                                            m_nameStarts[static_cast<std::size_t>(k)]);
        m_needHits.resize(longest + 1);
        for (std::size_t n = 0; n <= longest; ++n) {
            const std::int64_t scaled =
                static_cast<std::int64_t>(m_options.SimilarityThreshold) * static_cast<std::int64_t>(n);
            m_needHits[n] = static_cast<std::int32_t>(scaled <= 0 ? 0 : (scaled + 99) / 100);
        }
        m_names.clear();
        m_names.reserve(static_cast<std::size_t>(m_count));
        for (std::int32_t k = 0; k < m_count; ++k) {
            if (IsMatched(k))
                continue;
            const auto u = static_cast<std::size_t>(k);
            const std::u16string_view name(m_nameUnits.data() + m_nameStarts[u], m_nameStarts[u + 1] - m_nameStarts[u]);
            const auto length = static_cast<std::int32_t>(name.size());
            m_names.push_back({NameMark(name), k, length, length - m_needHits[name.size()]});
        }
        m_namesDropped = 0;
    }
}

void DuplicateComparison::DropMatchedNames() {
    // Dropping costs a pass over the list: worth it once a few percent of it are matched.
    {
        std::lock_guard lock(m_state.ResultLock);
        if (m_namesDropped * 32 < m_names.size())
            return;
        m_namesDropped = 0;
    }
    std::erase_if(m_names, [this](const NameEntry& entry) { return IsMatched(entry.Index); });
}

void DuplicateComparison::OpenCache() {
    std::lock_guard lock(m_state.CacheLock);
    m_cacheInFile = false;
    if (m_options.CacheMode == 0) {
        m_state.SampleCacheFile.Close();
        RemoveFile(m_options.CacheFilePath);
        // A cache file that cannot be opened leaves the samples in memory.
        m_cacheInFile = m_state.SampleCacheFile.OpenAlways(m_options.CacheFilePath).Ok();
    } else if (m_options.CacheMode == 1) {
        m_state.SampleCacheText.Empty();
    }
    m_sampleTexts.assign(static_cast<std::size_t>(m_count), nullptr);
    m_sampleUnits = 0;
}

void DuplicateComparison::CloseCache() {
    std::lock_guard lock(m_state.CacheLock);
    m_state.SampleCacheFile.Close();
    m_state.SampleOffsets.Clear();
    m_state.SampleLengths.Clear();
    m_state.SampleCounts.Clear();
    m_sampleBlocks.clear();
    m_blockUsed = m_blockSize = 0;
    m_sampleTexts.clear();
}

void DuplicateComparison::Run() {
    Prepare();
    OpenCache();
    m_state.Pool.Start(m_options.Workers);
    // Without a worker or a handler a posted task would never end: the
    // driver then runs the blocks itself.
    const bool runHere = m_state.Pool.TargetThreads.load() == 0 || !m_state.Pool.RunTask2.IsBound();

    TaskRecord record;
    record.Owner = this;
    record.SimilarityThreshold = m_options.SimilarityThreshold;
    record.ContentKind = m_options.ContentKind ? 1 : 0;
    m_block = BlockSize();
    // One block is less work than waking a worker and waiting for it.
    const bool oneBlock = m_block >= m_count;

    for (std::int32_t i = 0; i < m_count && !Stopping(); ++i) {
        PumpIfDue();
        if (Stopping())
            break;
        if (IsMatched(i))
            continue;
        if (!TakeReference(record, i))
            continue;
        if (oneBlock) {
            m_pending.fetch_add(1);
            RunBlock(record, 0);
            if (!record.ContentKind)
                DropMatchedNames();
            continue;
        }
        for (std::int32_t first = 0; first < m_count && !Stopping(); first += m_block) {
            const std::int32_t end = std::min(m_count, first + m_block);
            bool any = false;
            for (std::int32_t j = first; j < end && !any; ++j)
                any = j != i && !IsMatched(j);
            if (!any)
                continue;
            m_pending.fetch_add(1);
            if (runHere) {
                RunBlock(record, first);
            } else {
                ++m_tasksPosted;
                m_state.Pool.AddTask(reinterpret_cast<std::intptr_t>(&record), first);
            }
        }
        WaitForTasks();
        if (!record.ContentKind)
            DropMatchedNames();
    }

    // The last task wakes the driver just before it leaves the pool's hands.
    while (m_state.Pool.BusyCount.load() > 0 || m_state.Pool.QueuedTaskCount() > 0)
        std::this_thread::yield();
    PumpRound();
    m_state.Pool.Start(0);
    CloseCache();
}

bool DuplicateComparison::TakeReference(TaskRecord& record, std::int32_t i) {
    const CWString& path = m_paths[static_cast<std::size_t>(i)];
    record.ReferenceIndex = i;
    if (m_hooks.Progress)
        m_hooks.Progress(m_count, i, path, record);
    record.ReferenceListed = 0;
    record.ReferenceFeature = 0;
    if (record.ContentKind) {
        record.ReferenceText = ReadTextWithoutTags(path);
        record.ReferenceLength = m_lengths[static_cast<std::size_t>(i)];
        record.SearchIndex.BuildIndex(record.ReferenceText, false);
        // An unreadable or empty reference is similar to nothing.
        return !record.ReferenceText.IsEmpty();
    }
    const auto u = static_cast<std::size_t>(i);
    const std::u16string_view name(m_nameUnits.data() + m_nameStarts[u], m_nameStarts[u + 1] - m_nameStarts[u]);
    for (char16_t c : record.ReferenceText.View())
        m_charBits[c >> 6] = 0;
    record.ReferenceText = name;
    record.ReferenceLength = static_cast<std::int64_t>(name.size());
    record.ReferenceChars.Clear();
    for (char16_t c : name) {
        record.ReferenceChars.Add(c);
        m_charBits[c >> 6] |= std::uint64_t(1) << (c & 63);
    }
    m_referenceMark = NameMark(name);
    return true;
}

std::int32_t DuplicateComparison::BlockSize() const {
    if (m_options.BlockSize > 0)
        return m_options.BlockSize;
    const std::int32_t workers = std::max(1, m_options.Workers);
    // Names cost nanoseconds a pair: a task must hold tens of thousands of
    // them to outweigh waking a worker and waiting for it (microseconds
    // each). Texts cost microseconds a pair: small blocks share the load.
    constexpr std::int32_t kNamesPerTask = 32768;
    const std::int32_t share =
        (m_count + workers * (m_options.ContentKind ? 8 : 2) - 1) / (workers * (m_options.ContentKind ? 8 : 2));
    return std::max(m_options.ContentKind ? 1 : kNamesPerTask, share);
}

void DuplicateComparison::RunTask(std::intptr_t number1, std::intptr_t number2) {
    auto* record = reinterpret_cast<TaskRecord*>(number1);
    if (record && record->Owner)
        record->Owner->RunBlock(*record, static_cast<std::int32_t>(number2));
}

void DuplicateComparison::ConfigurePool(rg_QiaolunXianChengChiLei& pool) {
    pool.TakeNewestFirst = 1;
    pool.ParamsPerTask = 2;
    pool.NoIdleSleep = 1;
}

void DuplicateComparison::PreparePool(rg_QiaolunXianChengChiLei& pool, const CRefHolder<CEventReceiver>& receiver) {
    ConfigurePool(pool);
    pool.RunTask2.Bind(
        [](CBaseObject*, CBaseObject*, std::intptr_t, std::intptr_t number1, std::intptr_t number2) {
            RunTask(number1, number2);
            return 0;
        },
        receiver);
}

void DuplicateComparison::NoteTaskThread() {
    // Run numbers are never reused, so one value per thread is enough.
    thread_local std::uint64_t notedRun = 0;
    if (notedRun == m_runNumber)
        return;
    notedRun = m_runNumber;
    std::lock_guard lock(m_threadsMutex);
    m_taskThreads.insert(GetCurrentThreadId());
}

void DuplicateComparison::RunBlock(TaskRecord& record, std::int32_t first) {
    NoteTaskThread();
    const std::int32_t end = static_cast<std::int32_t>(std::min<std::int64_t>(m_count, std::int64_t(first) + m_block));
    if (!record.ContentKind) {
        RunNameBlock(record, first, end);
        if (m_pending.fetch_sub(1) == 1) {
            std::lock_guard lock(m_waitMutex);
            m_tasksDone.notify_all();
        }
        return;
    }
    for (std::int32_t j = std::max(0, first); j < end && !Stopping(); ++j) {
        if (j != record.ReferenceIndex && !IsMatched(j))
            CompareFilePair(record, j);
    }
    if (m_pending.fetch_sub(1) == 1) {
        std::lock_guard lock(m_waitMutex);
        m_tasksDone.notify_all();
    }
}

void DuplicateComparison::CompareFilePair(rg_DuoXianChengBiJiaoCanShu& base, std::int32_t j) {
    auto& record = static_cast<TaskRecord&>(base);
    // Length gate: one more than twice the other is never similar.
    const std::int64_t length = m_lengths[static_cast<std::size_t>(j)];
    const std::int64_t difference =
        length > record.ReferenceLength ? length - record.ReferenceLength : record.ReferenceLength - length;
    if (difference > std::min(length, record.ReferenceLength))
        return;
    std::int32_t hits = 0;
    std::int32_t count = 0;
    const bool counted =
        record.ContentKind ? CountTextHits(record, j, hits, count) : CountNameHits(record, j, hits, count);
    if (counted && Reaches(hits, count, record.SimilarityThreshold))
        RecordMatch(record, j);
}

bool DuplicateComparison::CountNameHits(const TaskRecord& record, std::int32_t j, std::int32_t& hits,
                                        std::int32_t& count) const {
    (void)record; // the threshold is the run's, in m_needHits
    const auto u = static_cast<std::size_t>(j);
    const char16_t* name = m_nameUnits.data() + m_nameStarts[u];
    const auto n = static_cast<std::int32_t>(m_nameStarts[u + 1] - m_nameStarts[u]);
    count = n;
    hits = CountNameHitsUpTo(name, n);
    return n > 0;
}

std::int32_t DuplicateComparison::CountNameHitsUpTo(const char16_t* name, std::int32_t n) const {
    return CountHits(m_charBits.data(), name, n, m_needHits[static_cast<std::size_t>(n)]);
}

void DuplicateComparison::RunNameBlock(TaskRecord& record, std::int32_t first, std::int32_t end) {
    // CompareFilePair for names, with the loop's invariants taken out of it,
    // over the candidates not yet matched. A name whose units miss the
    // reference's more often than its length allows, by their marks alone,
    // is out of reach without looking at its units.
    const std::int64_t referenceLength = record.ReferenceLength;
    const std::int32_t reference = record.ReferenceIndex;
    const std::uint64_t outside = ~m_referenceMark;
    const std::size_t* starts = m_nameStarts.data();
    const char16_t* units = m_nameUnits.data();
    const std::uint64_t* bits = m_charBits.data();
    const std::int32_t* needHits = m_needHits.data();
    const auto byIndex = [](const NameEntry& entry, std::int32_t index) { return entry.Index < index; };
    const NameEntry* const all = m_names.data();
    const NameEntry* entry = std::lower_bound(all, all + m_names.size(), first, byIndex);
    const NameEntry* const last = std::lower_bound(all, all + m_names.size(), end, byIndex);
    while (entry != last) {
        if (Stopping())
            break;
        // Rounds of at most 256 names between looks at the stop flag. Nearly
        // every name fails the gates: they are tested together, so that the
        // branch is taken the same way almost always.
        for (const NameEntry* const stop = entry + std::min<std::ptrdiff_t>(last - entry, 256); entry != stop;
             ++entry) {
            const std::int64_t n = entry->Length;
            // Length gate: one more than twice the other is never similar.
            const bool out = (n > 2 * referenceLength) | (referenceLength > 2 * n) |
                             (BitCount(entry->Mark & outside) > entry->AllowedMisses);
            if (out)
                continue;
            const std::int32_t j = entry->Index;
            if (n == 0 || j == reference || IsMatched(j))
                continue;
            const std::int32_t need = needHits[n];
            if (CountHits(bits, units + starts[static_cast<std::size_t>(j)], static_cast<std::int32_t>(n), need) >=
                need)
                RecordMatch(record, j);
        }
    }
}

bool DuplicateComparison::LoadCachedSamples(std::int32_t j, std::u16string_view& samples, CWString& buffer,
                                            std::int32_t& count) {
    std::int64_t offset = 0;
    std::int32_t length = 0;
    const char16_t* stored = nullptr;
    {
        std::lock_guard lock(m_state.CacheLock);
        if (!m_state.SampleOffsets.TryGet(j, offset))
            return false;
        length = m_state.SampleLengths.Get(j);
        count = m_state.SampleCounts.Get(j);
        if (!m_cacheInFile)
            stored = m_sampleTexts[static_cast<std::size_t>(j)];
    }
    if (!m_cacheInFile) {
        samples = std::u16string_view(stored, static_cast<std::size_t>(length));
        return true;
    }
    // A positioned read: it moves no shared file pointer, so it needs no lock.
    char16_t* units = buffer.SetLength(length);
    if (!m_state.SampleCacheFile.ReadAt(offset, units, static_cast<std::size_t>(length) * 2))
        return false; // sampled again
    samples = buffer.View();
    return true;
}

void DuplicateComparison::StoreSamples(std::int32_t j, const CWString& samples, std::int32_t count) {
    std::lock_guard lock(m_state.CacheLock);
    const auto length = static_cast<std::size_t>(samples.GetLength());
    std::int64_t offset;
    if (m_cacheInFile) {
        // The file holds UTF-16LE code units, as char16_t is on this machine.
        offset = m_state.SampleCacheFile.Append(samples.GetText(), length * 2);
    } else {
        if (m_sampleBlocks.empty() || length > m_blockSize - m_blockUsed) {
            m_blockSize = std::max<std::size_t>(length, std::size_t(1) << 20);
            m_sampleBlocks.push_back(std::make_unique_for_overwrite<char16_t[]>(m_blockSize));
            m_blockUsed = 0;
        }
        char16_t* stored = m_sampleBlocks.back().get() + m_blockUsed;
        std::copy_n(samples.GetText(), length, stored);
        m_blockUsed += length;
        m_sampleTexts[static_cast<std::size_t>(j)] = stored;
        offset = m_sampleUnits;
        m_sampleUnits += static_cast<std::int64_t>(length);
    }
    m_state.SampleOffsets.Set(j, offset);
    m_state.SampleLengths.Set(j, static_cast<std::int32_t>(length));
    m_state.SampleCounts.Set(j, count);
}

bool DuplicateComparison::CountTextHits(const TaskRecord& record, std::int32_t j, std::int32_t& hits,
                                        std::int32_t& count) {
    // An empty reference never matches, and a stopped comparison reads no more files.
    if (record.ReferenceText.IsEmpty() || Stopping())
        return false;
    std::u16string_view samples;
    CWString buffer;
    if (!LoadCachedSamples(j, samples, buffer, count)) {
        DuplicateSamples taken =
            CollectDuplicateSamples(ReadTextWithoutTags(m_paths[static_cast<std::size_t>(j)]), m_options.DedupSamples);
        buffer = std::move(taken.Text);
        count = taken.Count;
        StoreSamples(j, buffer, count);
        samples = buffer.View();
    }
    // A candidate without text has one empty sample: similar to nothing.
    if (count == 1 && samples.empty())
        return false;
    const std::int32_t threshold = record.SimilarityThreshold;
    hits = 0;
    std::int32_t s = 0;
    ForEachDuplicateSample(samples, count, [&](std::u16string_view sample) {
        if (Stopping())
            return false;
        // An empty sample is never found.
        if (!sample.empty() && record.SearchIndex.Find(sample, 0) >= 0)
            ++hits;
        ++s;
        return !Reaches(hits, count, threshold) && Reaches(hits + (count - s), count, threshold);
    });
    return count > 0;
}

std::int64_t DuplicateComparison::FeatureOf(TaskRecord& record) {
    std::lock_guard lock(m_state.FeatureLock);
    if (record.ReferenceFeature == 0) {
        // On a copy: other tasks read the reference's text without a lock.
        CWString text = record.ReferenceText;
        record.ReferenceFeature = ComputeFeatureValue(text);
    }
    return record.ReferenceFeature;
}

void DuplicateComparison::RecordMatch(TaskRecord& record, std::int32_t j) {
    const std::int32_t i = record.ReferenceIndex;
    bool candidateRow = false;
    {
        std::lock_guard result(m_state.ResultLock);
        m_matched[static_cast<std::size_t>(j)].store(1, std::memory_order_relaxed);
        m_matched[static_cast<std::size_t>(i)].store(1, std::memory_order_relaxed);
        m_state.MatchedCandidates.Add(j);
        m_state.MatchedCandidates.Add(i);
        ++m_namesDropped;
        switch (m_options.Listing) {
        case 0:
            break;
        case 1:
            candidateRow = true;
            break;
        case 2:
            candidateRow = record.ReferenceListed == 1;
            break;
        default:
            record.ReferenceListed = 1;
            break;
        }
        if (record.ReferenceListed == 0) {
            DuplicateRow row = MakeRow(i, FeatureOf(record));
            std::lock_guard list(m_state.ListLock);
            m_rows.push_back(std::move(row));
            record.ReferenceListed = 1;
        }
    }
    if (candidateRow) {
        DuplicateRow row = MakeRow(j, FeatureOf(record));
        std::lock_guard list(m_state.ListLock);
        m_rows.push_back(std::move(row));
    }
}

DuplicateRow DuplicateComparison::MakeRow(std::int32_t index, std::int64_t feature) const {
    const CWString& path = m_paths[static_cast<std::size_t>(index)];
    const std::int64_t size = GetPathSize(path);
    DuplicateRow row;
    row.Name = GetFileName(path);
    row.Icon = m_options.FolderIcons && IsFolder(path) ? 1 : 0;
    row.UserValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(size)));
    row.SizeText = FormatByteSize(size);
    row.TimeText = FormatDateTimeText(CWString::Const(u"[年]-[月]-[日] [时]:[分]:[秒]"), GetFileWriteTime(path));
    row.FeatureText.AppendInt(feature);
    row.Parent = GetParentPath(path);
    return row;
}

void DuplicateComparison::PumpRound() {
    if (m_hooks.Pump)
        m_hooks.Pump();
    if (m_hooks.StopRequested && m_hooks.StopRequested())
        m_stop = 1;
    std::vector<DuplicateRow> rows;
    {
        std::lock_guard list(m_state.ListLock);
        rows.swap(m_rows);
    }
    if (!rows.empty() && m_hooks.DeliverRows)
        m_hooks.DeliverRows(rows);
    m_lastPump = NowMs();
}

void DuplicateComparison::PumpIfDue() {
    if (NowMs() - m_lastPump >= kPumpIntervalMs)
        PumpRound();
}

void DuplicateComparison::WaitForTasks() {
    // Sleeps until the last task of the reference wakes it, pumping messages
    // at least every 20 ms so the window and its stop button stay live.
    for (;;) {
        {
            std::unique_lock lock(m_waitMutex);
            const std::int64_t due = m_lastPump + kPumpIntervalMs - NowMs();
            if (m_tasksDone.wait_for(lock, std::chrono::milliseconds(std::max<std::int64_t>(due, 0)),
                                     [this] { return m_pending.load() == 0; }))
                return;
        }
        PumpRound();
    }
}

std::int32_t DuplicateComparison::TaskThreadCount() const {
    std::lock_guard lock(m_threadsMutex);
    return static_cast<std::int32_t>(m_taskThreads.size());
}

} // namespace detail
