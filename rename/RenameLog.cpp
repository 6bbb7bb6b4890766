/*
 * Stores the rename log as fixed-size entries plus one array of UTF-16 text. Each entry keeps
 * offsets and lengths into that array rather than pointers, so growing it never spoils stored
 * entries, and operator[] builds fresh views from them. Add appends the folder only when it
 * differs from the previous record's, then the new and old names back to back.
 */
#include "rename/RenameLog.h"

#include "base/LargeMemory.h"

void RenameLogRecords::clear() noexcept {
    m_records.clear();
    m_texts.clear();
}

void RenameLogRecords::reserve(std::size_t records, std::size_t textUnits) {
    // A long run's log is written page after page in one go: huge pages
    // spare it a fault every 4 KiB.
    if (records > m_records.capacity()) {
        m_records.reserve(records);
        AdviseLargeBuffer(m_records.data(), m_records.capacity() * sizeof(Entry));
    }
    if (textUnits > m_texts.capacity()) {
        m_texts.reserve(textUnits);
        AdviseLargeBuffer(m_texts.data(), m_texts.capacity() * sizeof(char16_t));
    }
}

void RenameLogRecords::swap(RenameLogRecords& other) noexcept {
    m_records.swap(other.m_records);
    m_texts.swap(other.m_texts);
}

void RenameLogRecords::Add(std::int32_t row, std::u16string_view folder, std::u16string_view newName,
                           std::u16string_view oldName, const FileStamp& stamp) {
    Entry entry{};
    entry.row = row;
    entry.stamp = stamp;
    entry.folderLength = static_cast<std::uint32_t>(folder.size());
    // Only the record just before is compared, so folders A, B, A store A's text twice.
    if (!m_records.empty() &&
        std::u16string_view(m_texts.data() + m_records.back().folderStart, m_records.back().folderLength) == folder) {
        entry.folderStart = m_records.back().folderStart;
    } else {
        // The offset is taken before the insert, which may reallocate the block; the offsets stay
        // valid.
        entry.folderStart = m_texts.size();
        m_texts.insert(m_texts.end(), folder.begin(), folder.end());
    }
    entry.namesStart = m_texts.size();
    entry.newLength = static_cast<std::uint32_t>(newName.size());
    entry.oldLength = static_cast<std::uint32_t>(oldName.size());
    m_texts.insert(m_texts.end(), newName.begin(), newName.end());
    m_texts.insert(m_texts.end(), oldName.begin(), oldName.end());
    m_records.push_back(entry);
}

RenameLogRecords::Record RenameLogRecords::operator[](std::size_t index) const noexcept {
    const Entry& entry = m_records[index];
    const char16_t* texts = m_texts.data();
    return {entry.row,
            {texts + entry.folderStart, entry.folderLength},
            {texts + entry.namesStart, entry.newLength},
            {texts + entry.namesStart + entry.newLength, entry.oldLength},
            entry.stamp};
}

// Compares the texts the records show, not their offsets, so the way folders are shared in the
// block does not matter.
bool operator==(const RenameLogRecords& a, const RenameLogRecords& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const RenameLogRecords::Record x = a[i];
        const RenameLogRecords::Record y = b[i];
        if (x.Row != y.Row || x.Folder != y.Folder || x.NewName != y.NewName || x.OldName != y.OldName ||
            !(x.Stamp == y.Stamp)) {
            return false;
        }
    }
    return true;
}
