#pragma once
// The renames of one rename run, oldest first: per record the grid row, the
// folder (with its trailing separator), the new and the old name, and the
// stamp of the renamed file. The texts lie end to end in one block and the
// records of one folder that follow each other share its text, so a run of
// many thousand rows makes no allocation per row; clear() keeps the room for
// the next run.

#include "base/FolderHandle.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class RenameLogRecords {
public:
    // One record. Its texts point into the log: valid until the log next changes.
    struct Record {
        std::int32_t Row = 0; // the grid row at the time of the rename
        std::u16string_view Folder;
        std::u16string_view NewName;
        std::u16string_view OldName;
        // The renamed file, so the undo never moves another one; empty when
        // the file could not be looked up after its rename, and then the
        // undo moves nothing back.
        FileStamp Stamp;
    };

    std::size_t size() const noexcept { return m_records.size(); }
    bool empty() const noexcept { return m_records.empty(); }
    // Drops the records, keeping the room they took.
    void clear() noexcept;
    // Room for `records` records; texts of `textUnits` code units besides.
    void reserve(std::size_t records, std::size_t textUnits = 0);
    void swap(RenameLogRecords& other) noexcept;

    void Add(std::int32_t row, std::u16string_view folder, std::u16string_view newName, std::u16string_view oldName,
             const FileStamp& stamp);
    void Add(const Record& record) { Add(record.Row, record.Folder, record.NewName, record.OldName, record.Stamp); }
    Record operator[](std::size_t index) const noexcept;

    // Record by record, by their texts.
    friend bool operator==(const RenameLogRecords& a, const RenameLogRecords& b);

private:
    struct Entry {
        std::size_t folderStart;
        std::size_t namesStart; // the new name, the old name right after it
        std::uint32_t folderLength;
        std::uint32_t newLength;
        std::uint32_t oldLength;
        std::int32_t row;
        FileStamp stamp;
    };

    std::vector<Entry> m_records;
    std::vector<char16_t> m_texts;
};
