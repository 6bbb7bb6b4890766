#include "lists/TreeContentBuffer.h"

TreeContentBuffer::TreeContentBuffer() : m_block(std::make_shared<CMemBlock>()) {}

TreeContentBuffer::Writer TreeContentBuffer::Edit(bool movesRecords) {
    std::unique_lock lock(m_lock);
    if (m_snapshotsOut > 0) {
        // A job still reads this block: it keeps it, we go on with a copy.
        auto copy = std::make_shared<CMemBlock>(m_block->GetGrowStep());
        copy->Reserve(m_block->GetCapacity());
        copy->Append(*m_block);
        m_block = std::move(copy);
        m_snapshotsOut = 0;
    }
    if (movesRecords) {
        ++m_stamp;
    }
    return Writer(std::move(lock), m_block.get());
}

TreeContentBuffer::Snapshot TreeContentBuffer::TakeSnapshot() {
    std::lock_guard lock(m_lock);
    ++m_snapshotsOut;
    return Snapshot{m_block, m_stamp, m_nodeCount, m_headerSize};
}

void TreeContentBuffer::ReleaseSnapshot(Snapshot& snapshot) {
    std::lock_guard lock(m_lock);
    if (snapshot.Bytes && snapshot.Bytes.get() == m_block.get()) {
        --m_snapshotsOut;
    }
    // Dropped under the lock, so the reads before it happen before any later write.
    snapshot.Bytes.reset();
}
