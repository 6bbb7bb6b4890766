#pragma once
// The tree box's ContentBuffer, shared with its index jobs. The user-interface
// thread owns it and reads it without a lock; an index job reads a snapshot
// that never changes under it: a write while a snapshot of the current block
// is out goes to a fresh copy (copy on write), under the lock that snapshots
// are taken and released under.
//
// The stamp is the buffer's version: it changes with every change of the
// byte size or of the record boundaries (stronger than the byte size alone,
// which a replacement of equal length would leave unchanged). Changes of a
// header's state or check byte keep it.

#include "base/CMemBlock.h"

#include <cstdint>
#include <memory>
#include <mutex>

class TreeContentBuffer {
public:
    // What an index job reads: the bytes and the node count as of the stamp.
    struct Snapshot {
        std::shared_ptr<const CMemBlock> Bytes;
        std::int64_t Stamp = -1;
        int NodeCount = 0;
        int HeaderSize = 0;
    };

    // Write access for one change; holds the lock until it goes away.
    class Writer {
    public:
        Writer(Writer&&) noexcept = default;
        CMemBlock& Block() noexcept { return *m_block; }
        CMemBlock* operator->() noexcept { return m_block; }

    private:
        friend class TreeContentBuffer;
        Writer(std::unique_lock<std::mutex> lock, CMemBlock* block) : m_lock(std::move(lock)), m_block(block) {}
        std::unique_lock<std::mutex> m_lock;
        CMemBlock* m_block;
    };

    TreeContentBuffer();
    TreeContentBuffer(const TreeContentBuffer&) = delete;
    TreeContentBuffer& operator=(const TreeContentBuffer&) = delete;

    // --- User-interface thread.
    const CMemBlock& Bytes() const noexcept { return *m_block; }
    const std::uint8_t* Data() const noexcept { return m_block->GetData(); }
    int Size() const noexcept { return m_block->GetSize(); }
    std::int64_t Stamp() const noexcept { return m_stamp; }
    int NodeCount() const noexcept { return m_nodeCount; }
    int HeaderSize() const noexcept { return m_headerSize; }

    // `movesRecords`: the change may alter the size or the record boundaries
    // (a new stamp); false for in-place header bytes of equal length.
    Writer Edit(bool movesRecords);
    // Only under a Writer of the same change.
    void SetNodeCount(int count) noexcept { m_nodeCount = count; }
    void SetHeaderSize(int size) noexcept { m_headerSize = size; }

    // --- Any thread.
    Snapshot TakeSnapshot();
    void ReleaseSnapshot(Snapshot& snapshot);

private:
    std::mutex m_lock;
    std::shared_ptr<CMemBlock> m_block;
    int m_snapshotsOut = 0; // snapshots of m_block still held (m_lock)
    std::int64_t m_stamp = 0;
    int m_nodeCount = 0;
    int m_headerSize = 26;
};
