#pragma once
// The duplicate comparison of the kinds "文件名" and "文本内容": each
// candidate not yet found similar becomes the reference in turn and is
// compared with every other such candidate on the thread pool; the driver
// waits for one reference's tasks before it takes the next. A task holds
// enough pairs to pay for its hand-over: a reference whose pairs make one
// block is compared on the driver's thread, without waking a worker.
//
// Threads: Run and everything its hooks do happen on the driver's (the GUI)
// thread; RunTask runs on the pool's workers. Workers never touch a window:
// the rows they find wait in a list under ListLock, in finishing order, and
// the driver hands them to DeliverRows between its pump rounds.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "base/Mutex.h"
#include "base/RandomAccessFile.h"
#include "base/Sets.h"
#include "base/Tables.h"
#include "core/rg_QiaolunXianChengChiLei.h"
#include "mainwindow/detail/rg_DuoXianChengBiJiaoCanShu.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

namespace detail {

struct DuplicateOptions {
    std::int32_t ContentKind = 0;          // 1 "文本内容", 0 "文件名"
    std::int32_t SimilarityThreshold = 90; // percent
    std::int32_t Listing = 1;              // 0 one, 1 all, 2 all but one; -1 no valid choice
    bool DedupSamples = false;             // "采样去重"
    std::int32_t CacheMode = 1;            // 0 "文件", 1 "内存", -1 none (as memory)
    bool FolderIcons = false;              // the type choice lists folders: folders get icon 1
    CWString CacheFilePath;                // the sample cache file of mode 0
    std::int32_t Workers = 5;
    std::int32_t BlockSize = 0; // candidates per task; 0 picks by kind and count (names: >= 32,768)
};

// One row for the file list.
struct DuplicateRow {
    CWString Name;
    std::int32_t Icon = 0;
    std::int32_t UserValue = 0; // low 32 bits of the size
    CWString SizeText;
    CWString TimeText;
    CWString FeatureText;
    CWString Parent;
};

// The main window's members the comparison works on.
struct DuplicateState {
    rg_QiaolunXianChengChiLei& Pool;
    rg_ZhengShuHaXiJi& MatchedCandidates;
    rg_ZhengShuDaoChangZhengShuHaXiBiao& SampleOffsets;
    rg_ZhengShuDaoZhengShuHaXiBiao& SampleLengths;
    rg_ZhengShuDaoZhengShuHaXiBiao& SampleCounts;
    CWString& SampleCacheText; // emptied in the mode "内存"; the samples live in the comparison's blocks
    CRandomAccessFile& SampleCacheFile;
    rg_HuChiSuoLei& ResultLock;
    rg_HuChiSuoLei& FeatureLock;
    rg_HuChiSuoLei& ListLock;
    rg_HuChiSuoLei& CacheLock;
};

struct DuplicateHooks {
    // Processes window messages (and redraws the progress); every 20 ms at most.
    std::function<void()> Pump;
    // Read on the driver thread after each pump round.
    std::function<bool()> StopRequested;
    // A reference is taken: n candidates, index i, the record (its ProgressCaption is free to use).
    std::function<void(std::int32_t n, std::int32_t i, const CWString& path, rg_DuoXianChengBiJiaoCanShu& record)>
        Progress;
    // Rows found since the last call, in finishing order.
    std::function<void(std::vector<DuplicateRow>& rows)> DeliverRows;
};

class DuplicateComparison {
public:
    DuplicateComparison(DuplicateState& state, const rg_WenBenShuZuLei& candidates, DuplicateOptions options,
                        DuplicateHooks hooks);
    DuplicateComparison(const DuplicateComparison&) = delete;
    DuplicateComparison& operator=(const DuplicateComparison&) = delete;

    // The whole comparison; returns when every task has ended.
    void Run();

    // The pool's task handler: number1 is the record's address, number2 the
    // first candidate of the task's block.
    static void RunTask(std::intptr_t number1, std::intptr_t number2);
    // Sets the pool up the way the comparison posts its tasks: two values,
    // newest first, no idle sleep.
    static void ConfigurePool(rg_QiaolunXianChengChiLei& pool);
    // ConfigurePool, and RunTask bound as the pool's handler.
    static void PreparePool(rg_QiaolunXianChengChiLei& pool, const CRefHolder<CEventReceiver>& receiver);

    // Compares candidate j with the record's reference and records a match.
    void CompareFilePair(rg_DuoXianChengBiJiaoCanShu& record, std::int32_t j);

    // How many threads ran blocks in the last run (the driver's included).
    std::int32_t TaskThreadCount() const;
    // Blocks handed to the pool's workers in the last run.
    std::int32_t TasksPosted() const { return m_tasksPosted; }

private:
    struct TaskRecord;

    void Prepare();
    void OpenCache();
    void CloseCache();
    bool TakeReference(TaskRecord& record, std::int32_t i);
    std::int32_t BlockSize() const;
    void RunBlock(TaskRecord& record, std::int32_t first);
    void WaitForTasks();
    void PumpRound();
    void PumpIfDue();

    // Counting: the number of samples and hits; false when the pair cannot be similar.
    bool CountNameHits(const TaskRecord& record, std::int32_t j, std::int32_t& hits, std::int32_t& count) const;
    // Hits of a name against the reference's characters, up to the number that decides.
    std::int32_t CountNameHitsUpTo(const char16_t* name, std::int32_t n) const;
    void RunNameBlock(TaskRecord& record, std::int32_t first, std::int32_t end);
    bool CountTextHits(const TaskRecord& record, std::int32_t j, std::int32_t& hits, std::int32_t& count);
    // The cached samples of j: in memory a view of the stored text, from the
    // file read into `buffer`. False when j has none (or they cannot be read).
    bool LoadCachedSamples(std::int32_t j, std::u16string_view& samples, CWString& buffer, std::int32_t& count);
    void StoreSamples(std::int32_t j, const CWString& samples, std::int32_t count);
    void RecordMatch(TaskRecord& record, std::int32_t j);
    std::int64_t FeatureOf(TaskRecord& record);
    DuplicateRow MakeRow(std::int32_t index, std::int64_t feature) const;

    bool Stopping() const { return m_stop.load(std::memory_order_relaxed) != 0; }
    bool IsMatched(std::int32_t j) const { return m_matched[j].load(std::memory_order_relaxed) != 0; }

    DuplicateState& m_state;
    const rg_WenBenShuZuLei& m_candidates;
    DuplicateOptions m_options;
    DuplicateHooks m_hooks;

    std::int32_t m_count = 0;
    std::int32_t m_block = 1; // BlockSize() of the current run
    std::vector<CWString> m_paths;
    std::vector<std::int64_t> m_lengths; // file sizes, or the name lengths
    // "文件名": the names without extension, one after another (names are
    // compared by the million: one buffer keeps them together in the cache).
    std::vector<char16_t> m_nameUnits;
    std::vector<std::size_t> m_nameStarts;                  // m_count + 1 entries
    std::vector<std::int32_t> m_needHits;                   // by name length: hits that reach the threshold
    std::vector<std::uint64_t> m_charBits;                  // "文件名": the reference's code units, one bit each
    // "文件名": the candidates not yet matched, in index order, each with its
    // name's length and the mark of its code units (NameMark). The driver
    // drops matched ones between references; tasks only read the list.
    struct NameEntry {
        std::uint64_t Mark;
        std::int32_t Index;
        std::int32_t Length;
        std::int32_t AllowedMisses; // the length less the hits it needs
    };
    std::vector<NameEntry> m_names;
    std::size_t m_namesDropped = 0;    // matched since the list was last made
    std::uint64_t m_referenceMark = 0; // NameMark of the reference's name
    void DropMatchedNames();
    std::unique_ptr<std::atomic<std::uint8_t>[]> m_matched; // written under ResultLock
    bool m_cacheInFile = false;
    // The memory cache: samples texts in blocks that never move, so tasks
    // read them after the lookup without holding CacheLock (CacheLock).
    std::vector<std::unique_ptr<char16_t[]>> m_sampleBlocks;
    std::size_t m_blockUsed = 0;
    std::size_t m_blockSize = 0;
    std::vector<const char16_t*> m_sampleTexts;
    std::int64_t m_sampleUnits = 0;

    std::atomic<std::int32_t> m_stop{0};
    std::atomic<std::int32_t> m_pending{0};
    std::mutex m_waitMutex;
    std::condition_variable m_tasksDone;
    std::vector<DuplicateRow> m_rows; // ListLock
    std::int64_t m_lastPump = 0;
    std::int32_t m_tasksPosted = 0;

    // Threads that ran blocks: a thread notes itself once per run, not once per block.
    void NoteTaskThread();
    std::uint64_t m_runNumber = 0;
    mutable std::mutex m_threadsMutex;
    std::set<std::uint32_t> m_taskThreads; // m_threadsMutex
};

} // namespace detail
