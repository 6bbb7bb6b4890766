#pragma once
// The duplicate kinds "MD5" and "大小" of a read: which files of a folder's
// survivors become rows, in walk order, by the listing choice of "重复项"
// (0 仅列出一个, 1 列出所有, 2 列出所有留一个; any other value as 2).
// Net effect per group of equal files: 0 lists the second file only, 1 all
// of them (the first right after the second), 2 all but the first. Empty
// and missing files are never duplicates.
//
// The MD5 kind hashes lazily: a file whose size no other file shares cannot
// have a duplicate, so the first file of a size is read only when a second
// one of that size appears. A file of more than one block (4 KiB) is first
// known by its size and a quick hash of its first block; only files whose
// first blocks match another's are hashed whole (the first of them once a
// second one appears), a file of one block is hashed whole at once. Hashes
// are read on a thread pool while the caller's messages are processed. A
// file that is not a regular file, cannot be read to its end or changes size
// meanwhile is never a duplicate: no row, no table entry.

#include "base/CWString.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace reader_detail {

struct DuplicateInput {
    CWString Path;
    std::int64_t Size = -1;
};

struct DuplicateDecision {
    // Index of the input.
    std::int32_t Input = -1;
    // The MD5 text (MD5 kind only).
    CWString Md5;
    // Non-empty: the first file of the group is listed right after this one.
    CWString FirstPath;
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

// A quick hash of the first kFirstBlock bytes of a regular file of the given
// size; false when it is not one or cannot be read.
bool HashFirstBlock(const DuplicateInput& file, std::uint64_t& hash);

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
    // A synchronous hasher in place of the pool (tests).
    void SetHasher(Md5BatchFunction hasher) { m_hasher = std::move(hasher); }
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

    // Files of more than one block are first hashed by this many leading bytes.
    static constexpr std::int64_t kFirstBlock = 4096;

private:
    struct SizeFirst {
        CWString Path;
        bool Hashed = false;
    };
    struct Group {
        std::int32_t Count = 0;
        CWString FirstPath;
    };
    // The shared rule for a file with a known key.
    bool Decide(Group& group, const CWString& path, std::int32_t listing, CWString& firstPath);
    std::vector<DuplicateDecision> DecideBatch(DuplicateBatch& batch);
    // The files of a size group at decision time, and those of a first-block group.
    bool DecideFile(const DuplicateInput& file, std::int32_t listing, DuplicateDecision* row);
    // In walk order, once a batch's first blocks are known: which files must be
    // hashed whole (mirrors DecideFile's use of m_firstOfBlock).
    void PlanWholeHashes(DuplicateBatch& batch);
    void RegisterReadyBatches();
    void PostOrRunWholeHashes(DuplicateBatch& batch);

    std::int32_t m_kind;
    Md5BatchFunction m_hasher;
    std::unordered_map<CWString, Group, CWStringHash> m_md5Counts;
    std::unordered_map<std::int64_t, Group> m_sizeCounts;
    // MD5 kind, at decision time: per size the first file seen, hashed only
    // once a second one comes.
    std::unordered_map<std::int64_t, SizeFirst> m_firstOfSize;
    // MD5 kind, at submission time: per size the first file and whether its
    // digest was asked for.
    std::unordered_map<std::int64_t, SizeFirst> m_submittedFirst;
    // Digests of finished batches, by path (only files that were hashed).
    std::unordered_map<CWString, CWString, CWStringHash> m_digests;
    // Files of more than one block: size and first-block hash, by path; per
    // such key the first file, at planning and at decision time.
    struct BlockKey {
        std::int64_t Size = 0;
        std::uint64_t Hash = 0;
        bool operator==(const BlockKey&) const = default;
    };
    struct BlockKeyHash {
        std::size_t operator()(const BlockKey& k) const noexcept {
            return static_cast<std::size_t>(k.Hash ^ (static_cast<std::uint64_t>(k.Size) * 0x9E3779B97F4A7C15ULL));
        }
    };
    std::unordered_map<CWString, BlockKey, CWStringHash> m_blockKeys;
    std::unordered_map<BlockKey, SizeFirst, BlockKeyHash> m_plannedFirstOfBlock;
    std::unordered_map<BlockKey, SizeFirst, BlockKeyHash> m_firstOfBlock;
    std::deque<std::unique_ptr<DuplicateBatch>> m_batches;
    std::int64_t m_batchCount = 0;
    std::unique_ptr<DuplicateHashPool> m_pool;
};

} // namespace reader_detail
