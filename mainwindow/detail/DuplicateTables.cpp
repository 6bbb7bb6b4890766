#include "mainwindow/detail/DuplicateTables.h"

#include "base/Digest.h"
#include "base/Event.h"
#include "core/rg_QiaolunXianChengChiLei.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace reader_detail {

namespace {

CWString HashOne(const DuplicateInput& file) {
    DigestFileResult r = DigestFileHex(DigestAlgorithm::Md5, file.Path.View(), file.Size);
    return r.Ok() ? r.hex : CWString();
}

} // namespace

// One folder's survivors and the digests they wait for.
struct DuplicateBatch {
    std::int64_t Number = 0;
    std::int32_t Listing = 2;
    std::vector<DuplicateInput> Files;
    std::vector<DuplicateInput> Jobs;
    std::vector<CWString> Hexes;          // written by the workers, one per job
    std::int32_t Remaining = 0;           // jobs not done yet (the pool's mutex)
    std::vector<DuplicateDecision> Ready; // the size kind decides at once
};

// The read's workers: tasks carry the batch and the job index; the batch
// stays alive until every job of it is done (Clear waits for the workers).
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
                CWString hex = HashOne(b->Jobs[std::size_t(job)]);
                std::lock_guard<std::mutex> lock(self->Mutex);
                b->Hexes[std::size_t(job)] = std::move(hex);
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
    std::atomic<std::int32_t> Stop{0};
    std::mutex Mutex;
    std::condition_variable Finished;
    rg_QiaolunXianChengChiLei Pool;
    CEventReceiverHandle Receiver{this};
};

std::vector<CWString> HashFilesOnPool(std::span<const DuplicateInput> files, const PumpFunction& pump) {
    DuplicateBatch batch;
    batch.Jobs.assign(files.begin(), files.end());
    batch.Hexes.resize(files.size());
    if (files.size() < 2) {
        for (std::size_t j = 0; j < files.size(); ++j) {
            batch.Hexes[j] = HashOne(files[j]);
        }
        return std::move(batch.Hexes);
    }
    batch.Remaining = static_cast<std::int32_t>(files.size());
    auto pool = std::make_unique<DuplicateHashPool>();
    pool->Post(batch);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(pool->Mutex);
            if (pool->Finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return batch.Remaining == 0; })) {
                break;
            }
        }
        if (pump && pump()) {
            break; // the pool drops the files it has not started
        }
    }
    pool.reset();
    return std::move(batch.Hexes);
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
    batch->Hexes.resize(batch->Jobs.size());
    batch->Remaining = static_cast<std::int32_t>(batch->Jobs.size());
    if (m_hasher) {
        batch->Hexes = m_hasher(batch->Jobs, {});
        batch->Hexes.resize(batch->Jobs.size());
        batch->Remaining = 0;
    } else if (batch->Remaining > 0) {
        if (!m_pool) {
            m_pool = std::make_unique<DuplicateHashPool>();
        }
        m_pool->Post(*batch);
    }
    m_batches.push_back(std::move(batch));
    return m_batchCount;
}

std::vector<DuplicateDecision> DuplicateTables::DecideBatch(DuplicateBatch& batch) {
    if (m_kind == 2) {
        return std::move(batch.Ready);
    }
    for (std::size_t j = 0; j < batch.Jobs.size(); ++j) {
        m_digests[batch.Jobs[j].Path] = std::move(batch.Hexes[j]);
    }
    const auto digestOf = [this](const CWString& path) {
        const auto it = m_digests.find(path);
        return it == m_digests.end() ? CWString() : it->second;
    };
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
            const CWString firstHex = digestOf(first->second.Path);
            if (!firstHex.IsEmpty()) {
                CWString unused;
                Decide(m_md5Counts[firstHex], first->second.Path, batch.Listing, unused);
            }
        }
        const CWString hex = digestOf(f.Path);
        if (hex.IsEmpty()) {
            continue; // unreadable to its end: never a duplicate
        }
        DuplicateDecision d;
        if (Decide(m_md5Counts[hex], f.Path, batch.Listing, d.FirstPath)) {
            d.Input = static_cast<std::int32_t>(i);
            d.Md5 = hex;
            decisions.push_back(std::move(d));
        }
    }
    return decisions;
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
        DuplicateBatch& front = *m_batches.front();
        bool done = true;
        if (m_pool) {
            std::unique_lock<std::mutex> lock(m_pool->Mutex);
            if (wait && front.Remaining > 0) {
                m_pool->Finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return front.Remaining == 0; });
            }
            done = front.Remaining == 0;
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
