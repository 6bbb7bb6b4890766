#pragma once
// The duplicate kinds "MD5" and "大小" of a read: which files of a folder's
// survivors become rows, in walk order, by the listing choice of "重复项"
// (0 仅列出一个, 1 列出所有, 2 列出所有留一个; any other value as 2).
// Net effect per group of equal files: 0 lists the second file only, 1 all
// of them (the first right after the second), 2 all but the first. Empty
// and missing files are never duplicates.
//
// The MD5 kind digests lazily: a file whose size no other file shares cannot
// have a duplicate, so the first file of a size is read only when a second
// one of that size appears. Such files are first known by a quick
// fingerprint (DuplicateFiles.h); only files whose fingerprints match
// another's are read again. Of those, the first one is digested (once a
// second one appears) and each later one compared byte by byte with it: the
// same bytes have the same digest, so only a file that differs is digested
// itself. Files are read on a thread pool while the caller's messages are
// processed. A file that is not a regular file, cannot be read to its end or
// changes size meanwhile is never a duplicate: no row, no table entry.

#include "base/CWString.h"
#include "base/FileSystem.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace reader_detail {

struct DuplicateInput {
    DuplicateInput() = default;
    DuplicateInput(CWString path, std::int64_t size) : Path(std::move(path)), Size(size) {}

    CWString Path;
    std::int64_t Size = -1;
    // What the listing gave besides, kept with the file: the first file of a
    // group gets its row only when a later one finds it, and is shown and
    // acted on as it was listed, never as what its path holds by then.
    FileIdentity Identity; // the entry's own; zeros when none was read
    double Time = 0.0;
    bool IsFolder = false;
};

struct DuplicateDecision {
    // Index of the input.
    std::int32_t Input = -1;
    // The MD5 text (MD5 kind only).
    CWString Md5;
    // A path: the first file of the group, as it was submitted, is listed
    // right after this one.
    DuplicateInput First;
};

// A survivor of the duplicate kinds waiting for its batch's decision: what
// its row will show (the walker's listing is gone by then).
struct DuplicateRowFacts {
    CWString Path;
    CWString Name;
    CWString Parent;
    CWString LengthText;
    std::int64_t Size = -1;
    double Time = 0.0;
    bool IsFolder = false;
    // The entry's own identity as listed; zeros when the listing gave none.
    FileIdentity Identity;
};

// Hashes the given files (with their expected sizes); results in order, empty
// text for a file that could not be hashed. Replaceable for tests.
// `pump` processes the caller's messages and answers true once the read is
// to stop; the hasher then drops the files it has not started.
using PumpFunction = std::function<bool()>;
using Md5BatchFunction =
    std::function<std::vector<CWString>(std::span<const DuplicateInput> files, const PumpFunction& pump)>;

// The default: streaming MD5 on the read's workers, pumping the caller's
// messages while it waits; a single file is hashed on the caller's thread.
std::vector<CWString> HashFilesOnPool(std::span<const DuplicateInput> files, const PumpFunction& pump);

// The first-pass fingerprint of a file of the given size; false when it is
// not a regular file of that size or cannot be read. Replaceable for tests.
using FingerprintFunction = std::function<bool(std::u16string_view path, std::int64_t size, std::uint64_t& hash)>;
bool DefaultFingerprint(std::u16string_view path, std::int64_t size, std::uint64_t& hash);

// One batch of digests and the read's workers (DuplicateTables.cpp).
struct DuplicateBatch;
class DuplicateHashPool;

class DuplicateTables {
public:
    // kind 1 MD5, 2 size.
    explicit DuplicateTables(std::int32_t kind = 1);
    ~DuplicateTables();
    DuplicateTables(const DuplicateTables&) = delete;
    DuplicateTables& operator=(const DuplicateTables&) = delete;

    void SetKind(std::int32_t kind) { m_kind = kind; }
    // A synchronous hasher in place of the pool (tests): the first pass, the
    // comparisons and the digests then run on the caller's thread, the
    // digests through `hasher`.
    void SetHasher(Md5BatchFunction hasher) { m_hasher = std::move(hasher); }
    // Another fingerprint (tests; called on the pool's workers unless a hasher is set).
    void SetFingerprinter(FingerprintFunction fingerprint);
    // Empties the tables, drops pending batches and lets the pool's workers end.
    void Clear();

    // A read's use: Submit each folder's survivors in walk order (their
    // digests start on the pool at once, while the walk goes on), and take
    // the decisions of finished batches with Collect, in the same order.
    struct BatchDecisions {
        std::int64_t Batch = 0;
        std::vector<DuplicateDecision> Decisions;
    };
    // The batch's number (1, 2, ... since the last Clear).
    std::int64_t Submit(std::span<const DuplicateInput> files, std::int32_t listing);
    std::int64_t Submit(std::vector<DuplicateInput>&& files, std::int32_t listing);
    // The decisions of the leading batches whose digests are all done; with
    // `wait`, of every pending batch, pumping while it waits. When the pump
    // asks to stop, every pending batch is dropped and nothing is returned.
    std::vector<BatchDecisions> Collect(bool wait, const PumpFunction& pump = {});
    std::size_t PendingBatches() const { return m_batches.size(); }

    // Submit and Collect of one batch: its decisions in walk order (a kept
    // file may carry the first file of its group after it); empty when the
    // pump asked to stop while it was being hashed.
    std::vector<DuplicateDecision> Offer(std::span<const DuplicateInput> files, std::int32_t listing,
                                         const PumpFunction& pump = {});

    // Table sizes, for tests and the end of a read.
    std::size_t KeyCount() const { return m_kind == 1 ? m_md5Counts.size() : m_sizeCounts.size(); }

private:
    // Files are known by their number in m_inputs, in submission order.
    struct First {
        std::int32_t Id = -1;
        bool Hashed = false;
    };
    struct Group {
        std::int32_t Count = 0;
        std::int32_t FirstId = -1;
    };
    struct FingerprintKey {
        std::int64_t Size = 0;
        std::uint64_t Hash = 0;
        bool operator==(const FingerprintKey&) const = default;
    };
    struct FingerprintKeyHash {
        std::size_t operator()(const FingerprintKey& k) const noexcept {
            return static_cast<std::size_t>(k.Hash ^ (static_cast<std::uint64_t>(k.Size) * 0x9E3779B97F4A7C15ULL));
        }
    };
    // What the MD5 kind learnt of a file: its fingerprint, and its digest or
    // the file of the same bytes whose digest it shares.
    struct FileState {
        FingerprintKey Key;
        bool HasKey = false;
        bool Digested = false;
        std::int32_t SameAs = -1;
        CWString Digest;
    };
    // The shared rule for a file with a known key; `first`, when given,
    // receives the group's first file when it is to be listed now.
    bool Decide(Group& group, std::int32_t id, std::int32_t listing, DuplicateInput* first);
    std::vector<DuplicateDecision> DecideBatch(DuplicateBatch& batch);
    // The files of a size group at decision time, and those of a fingerprint group.
    bool DecideFile(std::int32_t id, std::int64_t size, std::int32_t listing, DuplicateDecision* row);
    // The digest of a file of the second pass: its own or that of the file it
    // equals (empty: none).
    const CWString& DigestOf(std::int32_t id, std::int64_t size);
    // In walk order, once a batch's fingerprints are known: which files must be
    // digested or compared (mirrors DecideFile's use of m_firstOfKey).
    void PlanWholeHashes(DuplicateBatch& batch);
    void RegisterReadyBatches();
    void PostOrRunWholeHashes(DuplicateBatch& batch);

    std::int32_t m_kind;
    Md5BatchFunction m_hasher;
    FingerprintFunction m_fingerprint = DefaultFingerprint;
    std::unordered_map<CWString, Group, CWStringHash> m_md5Counts;
    std::unordered_map<std::int64_t, Group> m_sizeCounts;
    // Every submitted file, once; a deque keeps each where it is, so the
    // workers read their jobs' paths while more are added.
    std::deque<DuplicateInput> m_inputs;
    std::vector<FileState> m_files; // by number (the driver's)
    // MD5 kind, at decision time: per size the first file seen, decided only
    // once a second one comes.
    std::unordered_map<std::int64_t, First> m_firstOfSize;
    // MD5 kind, at submission time: per size the first file and whether it
    // was fingerprinted.
    std::unordered_map<std::int64_t, First> m_submittedFirst;
    // Per fingerprint the first file, at planning and at decision time.
    std::unordered_map<FingerprintKey, First, FingerprintKeyHash> m_plannedFirstOfKey;
    std::unordered_map<FingerprintKey, First, FingerprintKeyHash> m_firstOfKey;
    std::deque<std::unique_ptr<DuplicateBatch>> m_batches;
    std::int64_t m_batchCount = 0;
    std::unique_ptr<DuplicateHashPool> m_pool;
};

} // namespace reader_detail
