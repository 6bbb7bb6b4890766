#include "mainwindow/detail/DuplicateTables.h"

#include "base/Digest.h"
#include "base/Event.h"
#include "core/rg_QiaolunXianChengChiLei.h"

#include "base/FileNameCodec.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reader_detail {

namespace {

CWString HashOne(const DuplicateInput& file) {
    DigestFileResult r = DigestFileHex(DigestAlgorithm::Md5, file.Path.View(), file.Size);
    return r.Ok() ? r.hex : CWString();
}

bool IsOneBlock(const DuplicateInput& file) {
    return file.Size <= DuplicateTables::kFirstBlock;
}

} // namespace

namespace {

// The first min(size, kFirstBlock) bytes of a regular file of the given size
// into `block`; false when it is not one or cannot be read.
bool ReadFirstBlock(const DuplicateInput& file, char* block, std::size_t& got) {
    got = 0;
    if (file.Size <= 0) {
        return false;
    }
    const std::string native = PathToNative(file.Path.View());
    // Not blocking on a pipe or device that took a file's place.
    const int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    const std::size_t want = static_cast<std::size_t>(std::min(file.Size, DuplicateTables::kFirstBlock));
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == file.Size;
    while (ok && got < want) {
        const ssize_t n = pread(fd, block + got, want - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        got += ok ? static_cast<std::size_t>(n) : 0;
    }
    close(fd);
    return ok;
}

// A one-block file's digest from one read of it.
CWString HashOneBlock(const DuplicateInput& file) {
    char block[DuplicateTables::kFirstBlock];
    std::size_t got = 0;
    return ReadFirstBlock(file, block, got) ? Md5Hex(std::string_view(block, got)) : CWString();
}

} // namespace

bool HashFirstBlock(const DuplicateInput& file, std::uint64_t& hash) {
    char block[DuplicateTables::kFirstBlock];
    std::size_t got = 0;
    if (!ReadFirstBlock(file, block, got)) {
        return false;
    }
    // Any quick mix will do: equal hashes only lead to whole digests.
    std::uint64_t h = 0x243F6A8885A308D3ULL ^ static_cast<std::uint64_t>(file.Size);
    std::size_t i = 0;
    for (; i + 8 <= got; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, block + i, 8);
        h = (h ^ word) * 0x9E3779B97F4A7C15ULL;
        h ^= h >> 32;
    }
    for (; i < got; ++i) {
        h = (h ^ static_cast<unsigned char>(block[i])) * 0x100000001B3ULL;
    }
    hash = h;
    return true;
}

// One folder's survivors and the digests they wait for. First pass: files
// of one block hashed whole, larger ones by their first block; second pass,
// planned in walk order once the first is done: whole digests of the larger
// files whose first blocks match another's.
struct DuplicateBatch {
    std::int64_t Number = 0;
    std::int32_t Listing = 2;
    std::vector<DuplicateInput> Files;
    std::vector<DuplicateInput> Jobs;
    std::vector<CWString> Hexes;             // one-block files, written by the workers
    std::vector<std::uint64_t> BlockHashes;  // larger files, written by the workers
    std::vector<std::uint8_t> BlockRead;     // 1 when BlockHashes holds the file's hash
    std::int32_t Remaining = 0;              // first-pass jobs not done yet (the pool's mutex)
    bool Planned = false;                    // WholeJobs chosen (the driver's)
    std::vector<DuplicateInput> WholeJobs;
    std::vector<CWString> WholeHexes;        // written by the workers, one per whole job
    std::int32_t WholeRemaining = 0;         // whole jobs not done yet (the pool's mutex)
    std::vector<DuplicateDecision> Ready;    // the size kind decides at once
};

// The read's workers: tasks carry the batch and the job index (a whole job
// as -1 - its index); the batch stays alive until every job of it is done
// (Clear waits for the workers).
class DuplicateHashPool : public CBaseObject {
public:
    DuplicateHashPool() {
        Pool.ParamsPerTask = 2;
        Pool.NoIdleSleep = 1;
        Pool.StopFlag = &Stop;
        Pool.RunTask2.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, std::intptr_t batch, std::intptr_t job) {
                auto* self = static_cast<DuplicateHashPool*>(owner);
                auto* b = reinterpret_cast<DuplicateBatch*>(batch);
                if (job < 0) {
                    const auto w = static_cast<std::size_t>(-1 - job);
                    CWString hex = HashOne(b->WholeJobs[w]);
                    std::lock_guard<std::mutex> lock(self->Mutex);
                    b->WholeHexes[w] = std::move(hex);
                    --b->WholeRemaining;
                    self->Finished.notify_all();
                    return 0;
                }
                const auto j = static_cast<std::size_t>(job);
                const DuplicateInput& file = b->Jobs[j];
                CWString hex;
                std::uint64_t hash = 0;
                bool read = false;
                if (IsOneBlock(file)) {
                    hex = HashOneBlock(file);
                } else {
                    read = HashFirstBlock(file, hash);
                }
                std::lock_guard<std::mutex> lock(self->Mutex);
                b->Hexes[j] = std::move(hex);
                b->BlockHashes[j] = hash;
                b->BlockRead[j] = read ? 1 : 0;
                --b->Remaining;
                self->Finished.notify_all();
                return 0;
            },
            Receiver);
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        // One core stays for the window; hashing is all processor work.
        Pool.Start(static_cast<std::int32_t>(std::min(6u, std::max(1u, cores - 1))));
    }
    ~DuplicateHashPool() override {
        // Queued jobs are dropped; the ones in hand finish before the batches go.
        Stop = 1;
        Pool.Start(0);
        while (Pool.BusyCount.load() > 0 || Pool.RunningThreads.load() > 0) {
            std::unique_lock<std::mutex> lock(Mutex);
            Finished.wait_for(lock, std::chrono::milliseconds(2));
        }
        Receiver.Detach();
    }
    void Post(DuplicateBatch& batch) {
        for (std::size_t j = 0; j < batch.Jobs.size(); ++j) {
            Pool.AddTask(reinterpret_cast<std::intptr_t>(&batch), static_cast<std::intptr_t>(j));
        }
    }
    void PostWhole(DuplicateBatch& batch) {
        for (std::size_t w = 0; w < batch.WholeJobs.size(); ++w) {
            Pool.AddTask(reinterpret_cast<std::intptr_t>(&batch), -1 - static_cast<std::intptr_t>(w));
        }
    }
    std::atomic<std::int32_t> Stop{0};
    std::mutex Mutex;
    std::condition_variable Finished;
    rg_QiaolunXianChengChiLei Pool;
    CEventReceiverHandle Receiver{this};
};

std::vector<CWString> HashFilesOnPool(std::span<const DuplicateInput> files, const PumpFunction& pump) {
    // Whole digests of every file: the second pass of a batch.
    DuplicateBatch batch;
    batch.WholeJobs.assign(files.begin(), files.end());
    batch.WholeHexes.resize(files.size());
    if (files.size() < 2) {
        for (std::size_t j = 0; j < files.size(); ++j) {
            batch.WholeHexes[j] = HashOne(files[j]);
        }
        return std::move(batch.WholeHexes);
    }
    batch.WholeRemaining = static_cast<std::int32_t>(files.size());
    auto pool = std::make_unique<DuplicateHashPool>();
    pool->PostWhole(batch);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(pool->Mutex);
            if (pool->Finished.wait_for(lock, std::chrono::milliseconds(20),
                                        [&] { return batch.WholeRemaining == 0; })) {
                break;
            }
        }
        if (pump && pump()) {
            break; // the pool drops the files it has not started
        }
    }
    pool.reset();
    return std::move(batch.WholeHexes);
}

DuplicateTables::DuplicateTables(std::int32_t kind) : m_kind(kind) {}

DuplicateTables::~DuplicateTables() {
    // The workers go before the batches they write into.
    m_pool.reset();
}

void DuplicateTables::Clear() {
    m_pool.reset();
    m_batches.clear();
    m_batchCount = 0;
    m_md5Counts.clear();
    m_sizeCounts.clear();
    m_firstOfSize.clear();
    m_submittedFirst.clear();
    m_digests.clear();
    m_blockKeys.clear();
    m_plannedFirstOfBlock.clear();
    m_firstOfBlock.clear();
}

bool DuplicateTables::Decide(Group& group, const CWString& path, std::int32_t listing, CWString& firstPath) {
    bool keep = false;
    if (group.Count > 0) {
        if (listing == 0) {
            keep = group.Count == 1;
        } else if (listing == 1) {
            keep = true;
            if (group.Count == 1) {
                firstPath = group.FirstPath;
            }
        } else {
            keep = true;
        }
    } else if (listing == 1) {
        group.FirstPath = path;
    }
    ++group.Count;
    return keep;
}

std::int64_t DuplicateTables::Submit(std::span<const DuplicateInput> files, std::int32_t listing) {
    auto batch = std::make_unique<DuplicateBatch>();
    batch->Number = ++m_batchCount;
    batch->Listing = listing;
    batch->Files.assign(files.begin(), files.end());
    if (m_kind == 2) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (files[i].Size <= 0) {
                continue;
            }
            DuplicateDecision d;
            if (Decide(m_sizeCounts[files[i].Size], files[i].Path, listing, d.FirstPath)) {
                d.Input = static_cast<std::int32_t>(i);
                batch->Ready.push_back(std::move(d));
            }
        }
        batch->Planned = true;
        m_batches.push_back(std::move(batch));
        return m_batchCount;
    }
    // Which files need a digest: every file of a size met before, and the
    // first file of that size the first time a second one comes.
    for (const DuplicateInput& f : files) {
        if (f.Size <= 0) {
            continue;
        }
        const auto [first, isNew] = m_submittedFirst.try_emplace(f.Size, SizeFirst{f.Path, false});
        if (isNew) {
            continue;
        }
        if (!first->second.Hashed) {
            first->second.Hashed = true;
            batch->Jobs.push_back({first->second.Path, f.Size});
        }
        batch->Jobs.push_back(f);
    }
    const std::size_t jobs = batch->Jobs.size();
    batch->Hexes.resize(jobs);
    batch->BlockHashes.resize(jobs);
    batch->BlockRead.resize(jobs);
    batch->Remaining = static_cast<std::int32_t>(jobs);
    if (m_hasher) {
        std::vector<DuplicateInput> whole;
        for (std::size_t j = 0; j < jobs; ++j) {
            if (IsOneBlock(batch->Jobs[j])) {
                whole.push_back(batch->Jobs[j]);
            } else {
                batch->BlockRead[j] = HashFirstBlock(batch->Jobs[j], batch->BlockHashes[j]) ? 1 : 0;
            }
        }
        std::vector<CWString> hexes = m_hasher(whole, {});
        hexes.resize(whole.size());
        for (std::size_t j = 0, w = 0; j < jobs; ++j) {
            if (IsOneBlock(batch->Jobs[j])) {
                batch->Hexes[j] = std::move(hexes[w++]);
            }
        }
        batch->Remaining = 0;
    } else if (batch->Remaining > 0) {
        if (!m_pool) {
            m_pool = std::make_unique<DuplicateHashPool>();
        }
        m_pool->Post(*batch);
    }
    m_batches.push_back(std::move(batch));
    RegisterReadyBatches();
    return m_batchCount;
}

void DuplicateTables::RegisterReadyBatches() {
    // In walk order: a batch is planned only after every batch before it.
    for (const std::unique_ptr<DuplicateBatch>& batch : m_batches) {
        if (batch->Planned) {
            continue;
        }
        if (m_pool) {
            std::lock_guard<std::mutex> lock(m_pool->Mutex);
            if (batch->Remaining > 0) {
                return;
            }
        } else if (batch->Remaining > 0) {
            return;
        }
        PlanWholeHashes(*batch);
        PostOrRunWholeHashes(*batch);
    }
}

void DuplicateTables::PlanWholeHashes(DuplicateBatch& batch) {
    batch.Planned = true;
    if (m_kind != 1) {
        return;
    }
    for (std::size_t j = 0; j < batch.Jobs.size(); ++j) {
        const DuplicateInput& job = batch.Jobs[j];
        if (IsOneBlock(job) || !batch.BlockRead[j]) {
            continue;
        }
        const BlockKey key{job.Size, batch.BlockHashes[j]};
        m_blockKeys[job.Path] = key;
        const auto [first, isNew] = m_plannedFirstOfBlock.try_emplace(key, SizeFirst{job.Path, false});
        if (isNew) {
            continue;
        }
        if (!first->second.Hashed) {
            first->second.Hashed = true;
            batch.WholeJobs.push_back({first->second.Path, job.Size});
        }
        batch.WholeJobs.push_back(job);
    }
    batch.WholeHexes.resize(batch.WholeJobs.size());
    batch.WholeRemaining = static_cast<std::int32_t>(batch.WholeJobs.size());
}

void DuplicateTables::PostOrRunWholeHashes(DuplicateBatch& batch) {
    if (batch.WholeJobs.empty()) {
        return;
    }
    if (m_hasher) {
        batch.WholeHexes = m_hasher(batch.WholeJobs, {});
        batch.WholeHexes.resize(batch.WholeJobs.size());
        batch.WholeRemaining = 0;
        return;
    }
    if (!m_pool) {
        m_pool = std::make_unique<DuplicateHashPool>();
    }
    m_pool->PostWhole(batch);
}

std::vector<DuplicateDecision> DuplicateTables::DecideBatch(DuplicateBatch& batch) {
    if (m_kind == 2) {
        return std::move(batch.Ready);
    }
    for (std::size_t j = 0; j < batch.Jobs.size(); ++j) {
        if (IsOneBlock(batch.Jobs[j])) {
            m_digests[batch.Jobs[j].Path] = std::move(batch.Hexes[j]);
        }
    }
    for (std::size_t w = 0; w < batch.WholeJobs.size(); ++w) {
        m_digests[batch.WholeJobs[w].Path] = std::move(batch.WholeHexes[w]);
    }
    std::vector<DuplicateDecision> decisions;
    for (std::size_t i = 0; i < batch.Files.size(); ++i) {
        const DuplicateInput& f = batch.Files[i];
        if (f.Size <= 0) {
            continue;
        }
        auto first = m_firstOfSize.find(f.Size);
        if (first == m_firstOfSize.end()) {
            m_firstOfSize.emplace(f.Size, SizeFirst{f.Path, false});
            continue;
        }
        if (!first->second.Hashed) {
            first->second.Hashed = true;
            DecideFile({first->second.Path, f.Size}, batch.Listing, nullptr);
        }
        DuplicateDecision d;
        if (DecideFile(f, batch.Listing, &d)) {
            d.Input = static_cast<std::int32_t>(i);
            decisions.push_back(std::move(d));
        }
    }
    return decisions;
}

bool DuplicateTables::DecideFile(const DuplicateInput& file, std::int32_t listing, DuplicateDecision* row) {
    // By the whole digest; a file without one (unreadable to its end) is never a duplicate.
    const auto decide = [&](const CWString& path, DuplicateDecision* into) {
        const auto it = m_digests.find(path);
        if (it == m_digests.end() || it->second.IsEmpty()) {
            return false;
        }
        CWString unused;
        if (!Decide(m_md5Counts[it->second], path, listing, into ? into->FirstPath : unused) || !into) {
            return false;
        }
        into->Md5 = it->second;
        return true;
    };
    if (IsOneBlock(file)) {
        return decide(file.Path, row);
    }
    const auto key = m_blockKeys.find(file.Path);
    if (key == m_blockKeys.end()) {
        return false; // its first block could not be read
    }
    const auto [first, isNew] = m_firstOfBlock.try_emplace(key->second, SizeFirst{file.Path, false});
    if (isNew) {
        return false; // no other file starts like it (yet)
    }
    if (!first->second.Hashed) {
        first->second.Hashed = true;
        decide(first->second.Path, nullptr);
    }
    return decide(file.Path, row);
}

std::vector<DuplicateTables::BatchDecisions> DuplicateTables::Collect(bool wait, const PumpFunction& pump) {
    std::vector<BatchDecisions> out;
    const auto stopped = [&] {
        if (pump && pump()) {
            // A stopped read lists nothing more: drop what is pending.
            m_pool.reset();
            m_batches.clear();
            return true;
        }
        return false;
    };
    while (!m_batches.empty()) {
        if (wait && stopped()) {
            return {};
        }
        RegisterReadyBatches();
        DuplicateBatch& front = *m_batches.front();
        bool done = true;
        if (m_pool) {
            std::unique_lock<std::mutex> lock(m_pool->Mutex);
            // Planned or not, the front batch waits for its first pass to plan the second.
            const auto passDone = [&] { return front.Planned ? front.WholeRemaining == 0 : front.Remaining == 0; };
            if (wait && !passDone()) {
                m_pool->Finished.wait_for(lock, std::chrono::milliseconds(20), passDone);
            }
            done = front.Planned && front.WholeRemaining == 0;
        }
        if (!done) {
            if (!wait) {
                break;
            }
            continue;
        }
        out.push_back({front.Number, DecideBatch(front)});
        m_batches.pop_front();
    }
    return out;
}

std::vector<DuplicateDecision> DuplicateTables::Offer(std::span<const DuplicateInput> files, std::int32_t listing,
                                                      const PumpFunction& pump) {
    const std::int64_t number = Submit(files, listing);
    for (BatchDecisions& b : Collect(true, pump)) {
        if (b.Batch == number) {
            return std::move(b.Decisions);
        }
    }
    return {};
}

} // namespace reader_detail
