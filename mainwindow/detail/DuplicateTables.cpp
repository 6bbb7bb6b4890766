#include "mainwindow/detail/DuplicateTables.h"

#include "base/Digest.h"
#include "base/Event.h"
#include "core/rg_QiaolunXianChengChiLei.h"
#include "mainwindow/detail/DuplicateFiles.h"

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

// One folder's survivors and the work they wait for. First pass: a
// fingerprint of every file whose size another shares; second pass, planned
// in walk order once the first is done, for the files whose fingerprints
// match another's: the digest of the first of them, and for each later one a
// comparison with that first file (its own digest only when they differ).
struct WholeJob {
    DuplicateInput File;
    CWString Rep; // empty: the file's digest; else the file it is compared with
};

struct DuplicateBatch {
    std::int64_t Number = 0;
    std::int32_t Listing = 2;
    std::vector<DuplicateInput> Files;
    std::vector<DuplicateInput> Jobs;
    std::vector<std::uint64_t> Fingerprints; // written by the workers
    std::vector<std::uint8_t> Fingerprinted;  // 1 when Fingerprints holds the file's
    std::atomic<std::size_t> NextJob{0};      // the next first-pass job to take
    std::atomic<std::size_t> NextWhole{0};    // the next whole job to take
    std::int32_t Remaining = 0;               // first-pass runners not done yet (the pool's mutex)
    bool Planned = false;                     // WholeJobs chosen (the driver's)
    std::vector<WholeJob> WholeJobs;
    std::vector<CWString> WholeHexes;         // written by the workers, one per whole job
    std::vector<std::uint8_t> WholeSame;      // 1: the same bytes as its Rep
    std::int32_t WholeRemaining = 0;          // whole-job runners not done yet (the pool's mutex)
    std::vector<DuplicateDecision> Ready;     // the size kind decides at once
};

namespace {

// A second-pass job on a pool's worker; the digests it asks for are written
// by the worker's digester at the latest when the digester finishes.
void RunWholeJob(const WholeJob& job, CWString& hex, std::uint8_t& same, LaneDigester& digester) {
    if (!job.Rep.IsEmpty()) {
        const SameBytes r = CompareFileBytes(job.File.Path.View(), job.Rep.View(), job.File.Size);
        if (r == SameBytes::Equal) {
            same = 1;
            return;
        }
        if (r == SameBytes::Unreadable) {
            return;
        }
    }
    digester.Add(job.File.Path.View(), job.File.Size, &hex);
}

} // namespace

// The read's workers: a task is a runner of one pass of a batch (Number2 0
// the fingerprints, -1 the whole jobs) that takes the pass's jobs one after
// another until none is left; a batch gets as many runners as there are
// workers, not one task per file. Each job's result is written by the runner
// that took it and published under the mutex when the runner counts its jobs
// done. The batch stays alive until every job of it is done (Clear waits for
// the workers).
class DuplicateHashPool : public CBaseObject {
public:
    explicit DuplicateHashPool(const FingerprintFunction* fingerprint) : Fingerprint(fingerprint) {
        Pool.ParamsPerTask = 2;
        Pool.NoIdleSleep = 1;
        Pool.StopFlag = &Stop;
        Pool.RunTask2.Bind(
            [](CBaseObject* owner, CBaseObject*, std::intptr_t, std::intptr_t batch, std::intptr_t pass) {
                auto* self = static_cast<DuplicateHashPool*>(owner);
                auto* b = reinterpret_cast<DuplicateBatch*>(batch);
                if (pass < 0) {
                    LaneDigester digester;
                    for (std::size_t w; self->Stop.load() == 0 && (w = b->NextWhole++) < b->WholeJobs.size();) {
                        RunWholeJob(b->WholeJobs[w], b->WholeHexes[w], b->WholeSame[w], digester);
                    }
                    digester.Finish();
                    std::lock_guard<std::mutex> lock(self->Mutex);
                    --b->WholeRemaining;
                } else {
                    for (std::size_t j; self->Stop.load() == 0 && (j = b->NextJob++) < b->Jobs.size();) {
                        std::uint64_t hash = 0;
                        b->Fingerprinted[j] = (*self->Fingerprint)(b->Jobs[j], hash) ? 1 : 0;
                        b->Fingerprints[j] = hash;
                    }
                    std::lock_guard<std::mutex> lock(self->Mutex);
                    --b->Remaining;
                }
                self->Finished.notify_all();
                return 0;
            },
            Receiver);
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        // One core stays for the window; hashing is all processor work.
        Workers = static_cast<std::int32_t>(std::min(6u, std::max(1u, cores - 1)));
        Pool.Start(Workers);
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
    void Post(DuplicateBatch& batch) { PostRunners(batch, batch.Jobs.size(), 0, batch.Remaining); }
    void PostWhole(DuplicateBatch& batch) { PostRunners(batch, batch.WholeJobs.size(), -1, batch.WholeRemaining); }
    // The pass counts its runners, not its jobs: a runner that starts late
    // finds no job left but still looks at the batch, which must outlive it.
    void PostRunners(DuplicateBatch& batch, std::size_t jobs, std::intptr_t pass, std::int32_t& remaining) {
        const auto runners = static_cast<std::int32_t>(std::min(jobs, static_cast<std::size_t>(Workers)));
        {
            std::lock_guard<std::mutex> lock(Mutex);
            remaining = runners;
        }
        for (std::int32_t r = 0; r < runners; ++r) {
            Pool.AddTask(reinterpret_cast<std::intptr_t>(&batch), pass);
        }
    }
    const FingerprintFunction* Fingerprint;
    std::int32_t Workers = 1;
    std::atomic<std::int32_t> Stop{0};
    std::mutex Mutex;
    std::condition_variable Finished;
    rg_QiaolunXianChengChiLei Pool;
    CEventReceiverHandle Receiver{this};
};

std::vector<CWString> HashFilesOnPool(std::span<const DuplicateInput> files, const PumpFunction& pump) {
    // Whole digests of every file: the second pass of a batch.
    DuplicateBatch batch;
    for (const DuplicateInput& f : files) {
        batch.WholeJobs.push_back({f, CWString()});
    }
    batch.WholeHexes.resize(files.size());
    batch.WholeSame.resize(files.size());
    if (files.size() < 2) {
        for (std::size_t j = 0; j < files.size(); ++j) {
            batch.WholeHexes[j] = HashOne(files[j]);
        }
        return std::move(batch.WholeHexes);
    }
    batch.WholeRemaining = static_cast<std::int32_t>(files.size());
    static const FingerprintFunction unused = DefaultFingerprint;
    auto pool = std::make_unique<DuplicateHashPool>(&unused);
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

bool DefaultFingerprint(const DuplicateInput& file, std::uint64_t& hash) {
    return FileFingerprint(file.Path.View(), file.Size, hash);
}

DuplicateTables::DuplicateTables(std::int32_t kind) : m_kind(kind) {}

DuplicateTables::~DuplicateTables() {
    // The workers go before the batches they write into.
    m_pool.reset();
}

void DuplicateTables::SetFingerprinter(FingerprintFunction fingerprint) {
    m_pool.reset();
    m_fingerprint = fingerprint ? std::move(fingerprint) : FingerprintFunction(DefaultFingerprint);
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
    m_sameAs.clear();
    m_keys.clear();
    m_plannedFirstOfKey.clear();
    m_firstOfKey.clear();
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
    batch->Fingerprints.resize(jobs);
    batch->Fingerprinted.resize(jobs);
    batch->Remaining = static_cast<std::int32_t>(jobs);
    if (m_hasher) {
        for (std::size_t j = 0; j < jobs; ++j) {
            batch->Fingerprinted[j] = m_fingerprint(batch->Jobs[j], batch->Fingerprints[j]) ? 1 : 0;
        }
        batch->Remaining = 0;
    } else if (batch->Remaining > 0) {
        if (!m_pool) {
            m_pool = std::make_unique<DuplicateHashPool>(&m_fingerprint);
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
        if (!batch.Fingerprinted[j]) {
            continue;
        }
        const FingerprintKey key{job.Size, batch.Fingerprints[j]};
        m_keys[job.Path] = key;
        const auto [first, isNew] = m_plannedFirstOfKey.try_emplace(key, SizeFirst{job.Path, false});
        if (isNew) {
            continue;
        }
        if (!first->second.Hashed) {
            first->second.Hashed = true;
            batch.WholeJobs.push_back({{first->second.Path, job.Size}, CWString()});
        }
        batch.WholeJobs.push_back({job, first->second.Path});
    }
    batch.WholeHexes.resize(batch.WholeJobs.size());
    batch.WholeSame.resize(batch.WholeJobs.size());
    batch.WholeRemaining = static_cast<std::int32_t>(batch.WholeJobs.size());
}

void DuplicateTables::PostOrRunWholeHashes(DuplicateBatch& batch) {
    if (batch.WholeJobs.empty()) {
        return;
    }
    if (m_hasher) {
        // Comparisons here, digests through the hasher in job order.
        std::vector<DuplicateInput> digests;
        std::vector<std::size_t> digestJobs;
        for (std::size_t w = 0; w < batch.WholeJobs.size(); ++w) {
            const WholeJob& job = batch.WholeJobs[w];
            SameBytes r = SameBytes::Different;
            if (!job.Rep.IsEmpty()) {
                r = CompareFileBytes(job.File.Path.View(), job.Rep.View(), job.File.Size);
            }
            batch.WholeSame[w] = r == SameBytes::Equal ? 1 : 0;
            if (r == SameBytes::Different) {
                digests.push_back(job.File);
                digestJobs.push_back(w);
            }
        }
        std::vector<CWString> hexes = m_hasher(digests, {});
        hexes.resize(digests.size());
        for (std::size_t d = 0; d < digestJobs.size(); ++d) {
            batch.WholeHexes[digestJobs[d]] = std::move(hexes[d]);
        }
        batch.WholeRemaining = 0;
        return;
    }
    if (!m_pool) {
        m_pool = std::make_unique<DuplicateHashPool>(&m_fingerprint);
    }
    m_pool->PostWhole(batch);
}

std::vector<DuplicateDecision> DuplicateTables::DecideBatch(DuplicateBatch& batch) {
    if (m_kind == 2) {
        return std::move(batch.Ready);
    }
    for (std::size_t w = 0; w < batch.WholeJobs.size(); ++w) {
        const WholeJob& job = batch.WholeJobs[w];
        if (batch.WholeSame[w]) {
            m_sameAs[job.File.Path] = job.Rep;
        } else {
            m_digests[job.File.Path] = std::move(batch.WholeHexes[w]);
        }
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

const CWString& DuplicateTables::DigestOf(const DuplicateInput& file) {
    static const CWString none;
    const auto own = m_digests.find(file.Path);
    if (own != m_digests.end()) {
        return own->second;
    }
    const auto same = m_sameAs.find(file.Path);
    if (same == m_sameAs.end()) {
        return none;
    }
    const auto rep = m_digests.find(same->second);
    if (rep != m_digests.end() && !rep->second.IsEmpty()) {
        return rep->second;
    }
    // The file it equals could not be hashed after all (gone or changed
    // since): this one's own digest decides.
    CWString hex;
    if (m_hasher) {
        const DuplicateInput one[] = {file};
        std::vector<CWString> hexes = m_hasher(one, {});
        hex = hexes.empty() ? CWString() : std::move(hexes[0]);
    } else {
        hex = HashOne(file);
    }
    return m_digests[file.Path] = std::move(hex);
}

bool DuplicateTables::DecideFile(const DuplicateInput& file, std::int32_t listing, DuplicateDecision* row) {
    // By the whole digest; a file without one (unreadable to its end) is never a duplicate.
    const auto decide = [&](const DuplicateInput& f, DuplicateDecision* into) {
        const CWString& hex = DigestOf(f);
        if (hex.IsEmpty()) {
            return false;
        }
        CWString unused;
        if (!Decide(m_md5Counts[hex], f.Path, listing, into ? into->FirstPath : unused) || !into) {
            return false;
        }
        into->Md5 = hex;
        return true;
    };
    const auto key = m_keys.find(file.Path);
    if (key == m_keys.end()) {
        return false; // it could not be read
    }
    const auto [first, isNew] = m_firstOfKey.try_emplace(key->second, SizeFirst{file.Path, false});
    if (isNew) {
        return false; // no other file has its fingerprint (yet)
    }
    if (!first->second.Hashed) {
        first->second.Hashed = true;
        decide({first->second.Path, file.Size}, nullptr);
    }
    return decide(file, row);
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
