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

// The pool's task handler writes into the batch; the waiting thread sleeps on
// the condition between pumps so it neither spins nor misses the end.
class PoolBatch : public CBaseObject {
public:
    std::span<const DuplicateInput> Files;
    std::vector<CWString> Results;
    std::atomic<std::int32_t> Stop{0};
    std::int32_t Done = 0; // under m_mutex
    std::mutex Mutex;
    std::condition_variable Finished;
    rg_QiaolunXianChengChiLei Pool;
    CEventReceiverHandle Receiver{this};
};

} // namespace

std::vector<CWString> HashFilesOnPool(std::span<const DuplicateInput> files, const PumpFunction& pump) {
    if (files.size() < 2) {
        std::vector<CWString> results;
        for (const DuplicateInput& file : files) {
            results.push_back(HashOne(file));
        }
        return results;
    }
    PoolBatch batch;
    batch.Files = files;
    batch.Results.resize(files.size());
    batch.Pool.ParamsPerTask = 2;
    batch.Pool.NoIdleSleep = 1;
    batch.Pool.StopFlag = &batch.Stop;
    batch.Pool.RunTask2.Bind(
        [](CBaseObject* owner, CBaseObject*, std::intptr_t, std::intptr_t index, std::intptr_t) {
            auto* b = static_cast<PoolBatch*>(owner);
            CWString hex = HashOne(b->Files[std::size_t(index)]);
            std::lock_guard<std::mutex> lock(b->Mutex);
            b->Results[std::size_t(index)] = std::move(hex);
            ++b->Done;
            b->Finished.notify_all();
            return 0;
        },
        batch.Receiver);
    for (std::size_t i = 0; i < files.size(); ++i) {
        batch.Pool.AddTask(static_cast<std::intptr_t>(i));
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    batch.Pool.Start(static_cast<std::int32_t>(std::min<std::size_t>({4, cores, files.size()})));
    const std::int32_t total = static_cast<std::int32_t>(files.size());
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(batch.Mutex);
            batch.Finished.wait_for(lock, std::chrono::milliseconds(20), [&] { return batch.Done == total; });
            if (batch.Done == total) {
                break;
            }
        }
        if (pump && pump()) {
            // Queued files are dropped unrun; wait for the ones in hand.
            batch.Stop = 1;
            while (batch.Pool.BusyCount.load() > 0 || batch.Pool.QueuedTaskCount() > 0) {
                std::unique_lock<std::mutex> lock(batch.Mutex);
                batch.Finished.wait_for(lock, std::chrono::milliseconds(5));
            }
            break;
        }
    }
    batch.Pool.Start(0);
    batch.Receiver.Detach();
    return std::move(batch.Results);
}

void DuplicateTables::Clear() {
    m_md5Counts.clear();
    m_sizeCounts.clear();
    m_firstOfSize.clear();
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

std::vector<DuplicateDecision> DuplicateTables::Offer(std::span<const DuplicateInput> files, std::int32_t listing,
                                                      const PumpFunction& pump) {
    std::vector<DuplicateDecision> decisions;
    if (m_kind == 2) {
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (files[i].Size <= 0) {
                continue;
            }
            DuplicateDecision d;
            if (Decide(m_sizeCounts[files[i].Size], files[i].Path, listing, d.FirstPath)) {
                d.Input = static_cast<std::int32_t>(i);
                decisions.push_back(std::move(d));
            }
        }
        return decisions;
    }

    // Which files need a digest: every file of a size met before, and the
    // first file of that size the first time a second one comes.
    std::vector<DuplicateInput> jobs;
    std::unordered_map<std::int64_t, std::size_t> firstInBatch;
    std::unordered_map<std::int64_t, bool> firstQueued;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const DuplicateInput& f = files[i];
        if (f.Size <= 0) {
            continue;
        }
        const auto earlier = m_firstOfSize.find(f.Size);
        const auto local = firstInBatch.find(f.Size);
        if (earlier == m_firstOfSize.end() && local == firstInBatch.end()) {
            firstInBatch.emplace(f.Size, i);
            continue;
        }
        bool& queued = firstQueued[f.Size];
        if (!queued) {
            queued = true;
            if (earlier != m_firstOfSize.end()) {
                if (!earlier->second.Hashed) {
                    jobs.push_back({earlier->second.Path, f.Size});
                }
            } else {
                jobs.push_back(files[local->second]);
            }
        }
        jobs.push_back(f);
    }
    std::unordered_map<CWString, CWString, CWStringHash> digests;
    if (!jobs.empty()) {
        const std::vector<CWString> hexes = m_hasher ? m_hasher(jobs, pump) : HashFilesOnPool(jobs, pump);
        if (pump && pump()) {
            return decisions;
        }
        for (std::size_t j = 0; j < jobs.size() && j < hexes.size(); ++j) {
            digests[jobs[j].Path] = hexes[j];
        }
    }
    const auto digestOf = [&](const CWString& path) {
        const auto it = digests.find(path);
        return it == digests.end() ? CWString() : it->second;
    };

    for (std::size_t i = 0; i < files.size(); ++i) {
        const DuplicateInput& f = files[i];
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
                Decide(m_md5Counts[firstHex], first->second.Path, listing, unused);
            }
        }
        const CWString hex = digestOf(f.Path);
        if (hex.IsEmpty()) {
            continue;
        }
        DuplicateDecision d;
        if (Decide(m_md5Counts[hex], f.Path, listing, d.FirstPath)) {
            d.Input = static_cast<std::int32_t>(i);
            d.Md5 = hex;
            decisions.push_back(std::move(d));
        }
    }
    return decisions;
}

} // namespace reader_detail
