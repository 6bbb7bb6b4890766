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
// Files are known by their number in the tables' path store; a job carries
// the address of its path there (the store never moves a path it holds).
struct FileJob {
    const CWString* Path = nullptr;
    std::int64_t Size = -1;
    std::int32_t Id = -1;
};

struct WholeJob {
    FileJob File;
    const CWString* Rep = nullptr; // null: the file's digest; else the file it is compared with
    std::int32_t RepId = -1;
};

struct DuplicateBatch {
    std::int64_t Number = 0;
    std::int32_t Listing = 2;
    std::vector<FileJob> Files;
    std::vector<FileJob> Jobs;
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
    if (job.Rep) {
        const SameBytes r = CompareFileBytes(job.File.Path->View(), job.Rep->View(), job.File.Size);
        if (r == SameBytes::Equal) {
            same = 1;
            return;
        }
        if (r == SameBytes::Unreadable) {
            return;
        }
    }
    digester.Add(job.File.Path->View(), job.File.Size, &hex);
}

} // namespace

// The read's workers: a task is a runner of one pass of a batch (Number2 0
// the fingerprints, -1 the whole jobs) that takes the pass's jobs one after
// another until none is left; a batch gets as many runners as there are
// workers, not one task per file. Each job's result is written by the runner
// that took it and published under the mutex when the runner ends. The batch
// stays alive until every runner of it is done (Clear waits for the workers).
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
                        const FileJob& job = b->Jobs[j];
                        b->Fingerprinted[j] = (*self->Fingerprint)(job.Path->View(), job.Size, hash) ? 1 : 0;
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
        batch.WholeJobs.push_back({{&f.Path, f.Size, -1}, nullptr, -1});
    }
    batch.WholeHexes.resize(files.size());
    batch.WholeSame.resize(files.size());
    if (files.size() < 2) {
        for (std::size_t j = 0; j < files.size(); ++j) {
            batch.WholeHexes[j] = HashOne(files[j]);
        }
        return std::move(batch.WholeHexes);
    }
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

bool DefaultFingerprint(std::u16string_view path, std::int64_t size, std::uint64_t& hash) {
    return FileFingerprint(path, size, hash);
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
    m_inputs.clear();
    m_files.clear();
    m_plannedFirstOfKey.clear();
    m_firstOfKey.clear();
}

bool DuplicateTables::Decide(Group& group, std::int32_t id, std::int32_t listing, DuplicateInput* first) {
    bool keep = false;
    if (group.Count > 0) {
        if (listing == 0) {
            keep = group.Count == 1;
        } else if (listing == 1) {
            keep = true;
            if (group.Count == 1 && first) {
                *first = m_inputs[static_cast<std::size_t>(group.FirstId)];
            }
        } else {
            keep = true;
        }
    } else if (listing == 1) {
        group.FirstId = id;
    }
    ++group.Count;
    return keep;
}

std::int64_t DuplicateTables::Submit(std::span<const DuplicateInput> files, std::int32_t listing) {
    std::vector<DuplicateInput> copy(files.begin(), files.end());
    return Submit(std::move(copy), listing);
}

std::int64_t DuplicateTables::Submit(std::vector<DuplicateInput>&& files, std::int32_t listing) {
    auto batch = std::make_unique<DuplicateBatch>();
    batch->Number = ++m_batchCount;
    batch->Listing = listing;
    batch->Files.reserve(files.size());
    for (DuplicateInput& f : files) {
        const auto id = static_cast<std::int32_t>(m_inputs.size());
        const std::int64_t size = f.Size;
        m_inputs.push_back(std::move(f));
        batch->Files.push_back({&m_inputs.back().Path, size, id});
    }
    m_files.resize(m_inputs.size());
    if (m_kind == 2) {
        for (std::size_t i = 0; i < batch->Files.size(); ++i) {
            const FileJob& f = batch->Files[i];
            if (f.Size <= 0) {
                continue;
            }
            DuplicateDecision d;
            if (Decide(m_sizeCounts[f.Size], f.Id, listing, &d.First)) {
                d.Input = static_cast<std::int32_t>(i);
                batch->Ready.push_back(std::move(d));
            }
        }
        batch->Planned = true;
        m_batches.push_back(std::move(batch));
        return m_batchCount;
    }
    // Which files need a fingerprint: every file of a size met before, and
    // the first file of that size the first time a second one comes.
    for (const FileJob& f : batch->Files) {
        if (f.Size <= 0) {
            continue;
        }
        const auto [first, isNew] = m_submittedFirst.try_emplace(f.Size, First{f.Id, false});
        if (isNew) {
            continue;
        }
        if (!first->second.Hashed) {
            first->second.Hashed = true;
            const auto id = first->second.Id;
            batch->Jobs.push_back({&m_inputs[static_cast<std::size_t>(id)].Path, f.Size, id});
        }
        batch->Jobs.push_back(f);
    }
    const std::size_t jobs = batch->Jobs.size();
    batch->Fingerprints.resize(jobs);
    batch->Fingerprinted.resize(jobs);
    if (m_hasher) {
        for (std::size_t j = 0; j < jobs; ++j) {
            const FileJob& job = batch->Jobs[j];
            batch->Fingerprinted[j] = m_fingerprint(job.Path->View(), job.Size, batch->Fingerprints[j]) ? 1 : 0;
        }
    } else if (jobs > 0) {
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
        const FileJob& job = batch.Jobs[j];
        if (!batch.Fingerprinted[j]) {
            continue;
        }
        const FingerprintKey key{job.Size, batch.Fingerprints[j]};
        FileState& state = m_files[static_cast<std::size_t>(job.Id)];
        state.Key = key;
        state.HasKey = true;
        const auto [first, isNew] = m_plannedFirstOfKey.try_emplace(key, First{job.Id, false});
        if (isNew) {
            continue;
        }
        const auto repId = first->second.Id;
        const CWString* rep = &m_inputs[static_cast<std::size_t>(repId)].Path;
        if (!first->second.Hashed) {
            first->second.Hashed = true;
            batch.WholeJobs.push_back({{rep, job.Size, repId}, nullptr, -1});
        }
        batch.WholeJobs.push_back({job, rep, repId});
    }
    batch.WholeHexes.resize(batch.WholeJobs.size());
    batch.WholeSame.resize(batch.WholeJobs.size());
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
            if (job.Rep) {
                r = CompareFileBytes(job.File.Path->View(), job.Rep->View(), job.File.Size);
            }
            batch.WholeSame[w] = r == SameBytes::Equal ? 1 : 0;
            if (r == SameBytes::Different) {
                digests.push_back({*job.File.Path, job.File.Size});
                digestJobs.push_back(w);
            }
        }
        std::vector<CWString> hexes = m_hasher(digests, {});
        hexes.resize(digests.size());
        for (std::size_t d = 0; d < digestJobs.size(); ++d) {
            batch.WholeHexes[digestJobs[d]] = std::move(hexes[d]);
        }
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
        FileState& state = m_files[static_cast<std::size_t>(job.File.Id)];
        if (batch.WholeSame[w]) {
            state.SameAs = job.RepId;
        } else {
            state.Digest = std::move(batch.WholeHexes[w]);
            state.Digested = true;
        }
    }
    std::vector<DuplicateDecision> decisions;
    for (std::size_t i = 0; i < batch.Files.size(); ++i) {
        const FileJob& f = batch.Files[i];
        if (f.Size <= 0) {
            continue;
        }
        auto first = m_firstOfSize.find(f.Size);
        if (first == m_firstOfSize.end()) {
            m_firstOfSize.emplace(f.Size, First{f.Id, false});
            continue;
        }
        if (!first->second.Hashed) {
            first->second.Hashed = true;
            DecideFile(first->second.Id, f.Size, batch.Listing, nullptr);
        }
        DuplicateDecision d;
        if (DecideFile(f.Id, f.Size, batch.Listing, &d)) {
            d.Input = static_cast<std::int32_t>(i);
            decisions.push_back(std::move(d));
        }
    }
    return decisions;
}

const CWString& DuplicateTables::DigestOf(std::int32_t id, std::int64_t size) {
    FileState& state = m_files[static_cast<std::size_t>(id)];
    if (state.Digested || state.SameAs < 0) {
        return state.Digest;
    }
    const FileState& rep = m_files[static_cast<std::size_t>(state.SameAs)];
    if (!rep.Digest.IsEmpty()) {
        return rep.Digest;
    }
    // The file it equals could not be digested after all (gone or changed
    // since): this one's own digest decides.
    const DuplicateInput one[] = {{m_inputs[static_cast<std::size_t>(id)].Path, size}};
    if (m_hasher) {
        std::vector<CWString> hexes = m_hasher(one, {});
        state.Digest = hexes.empty() ? CWString() : std::move(hexes[0]);
    } else {
        state.Digest = HashOne(one[0]);
    }
    state.Digested = true;
    return state.Digest;
}

bool DuplicateTables::DecideFile(std::int32_t id, std::int64_t size, std::int32_t listing, DuplicateDecision* row) {
    // By the whole digest; a file without one (unreadable to its end) is never a duplicate.
    const auto decide = [&](std::int32_t file, DuplicateDecision* into) {
        const CWString& hex = DigestOf(file, size);
        if (hex.IsEmpty()) {
            return false;
        }
        if (!Decide(m_md5Counts[hex], file, listing, into ? &into->First : nullptr) || !into) {
            return false;
        }
        into->Md5 = hex;
        return true;
    };
    const FileState& state = m_files[static_cast<std::size_t>(id)];
    if (!state.HasKey) {
        return false; // it could not be read
    }
    const auto [first, isNew] = m_firstOfKey.try_emplace(state.Key, First{id, false});
    if (isNew) {
        return false; // no other file has its fingerprint (yet)
    }
    if (!first->second.Hashed) {
        first->second.Hashed = true;
        decide(first->second.Id, nullptr);
    }
    return decide(id, row);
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
