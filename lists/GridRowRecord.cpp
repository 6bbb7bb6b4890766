/*
 * Builds, reads and edits one grid row as a byte record. The record holds a header (icon, a -1
 * word, user value, two zero bytes), then cells separated by the format's marker. Each cell is
 * eight colour bytes (text colour, back colour, all FF when unset) followed by UTF-16 text.
 * FindMarker finds markers only at even distances from where a search starts; FindCell and
 * CountCells walk cells with it, and reads past the end give 0 or -1 rather than touching memory.
 * Edits first pad the record with empty cells through PadCells. Default-format records whose
 * colours are all FF can also be held bare, without colour bytes: BareSize and WriteBare produce
 * that form, AppendFull and Resolve expand it again, and equality compares across forms by
 * expanding.
 */
#include "lists/GridRowRecord.h"

#include <algorithm>
#include <cstring>

namespace GridRowRecord {

namespace {

// All eight bytes FF, so both colours read back as -1, the same value the colour readers return
// for a missing cell.
constexpr std::uint8_t kNoColour[CellColoursSize] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

int TextBytes(std::u16string_view text) noexcept {
    return static_cast<int>(text.size() * 2);
}

template <typename Texts>
CMemBlock BuildFrom(std::int32_t icon, std::int32_t userValue, const Texts& cells, const Format& format) {
    // Exact size: header plus cell 0's colours, each text, and a marker plus colours for every
    // later cell. Example: header 14, marker 2, cells "ab" and "c" give 14 + 8 + 4 + 2 + 8 + 2 =
    // 38.
    const int markerLength = static_cast<int>(format.marker.size());
    std::int64_t size = format.headerSize + CellColoursSize;
    int count = 0;
    for (const auto& cell : cells) {
        size += TextBytes(std::u16string_view(cell));
        if (count++ > 0) {
            size += markerLength + CellColoursSize;
        }
    }
    CMemBlock record;
    // One allocation of the exact size: a list of many thousand rows stays compact.
    record.Reserve(static_cast<int>(std::min<std::int64_t>(size, INT32_MAX)));
    record.AppendInt32(icon);
    record.AppendInt32(-1);
    record.AppendInt32(userValue);
    record.AppendByte(0);
    record.AppendByte(0);
    // A header larger than the 14 bytes written is grown to headerSize before the cells.
    if (format.headerSize > 14) {
        record.Resize(format.headerSize);
    }
    // An empty cell list still makes one empty cell, matching CountCells' minimum of 1.
    if (count == 0) {
        record.Append(kNoColour, CellColoursSize);
        return record;
    }
    bool first = true;
    for (const auto& cell : cells) {
        if (!first) {
            record.Append(format.marker.data(), markerLength);
        }
        first = false;
        record.Append(kNoColour, CellColoursSize);
        record.AppendText(std::u16string_view(cell));
    }
    return record;
}

// Appends empty cells until the record holds `count` cells.
bool PadCells(CMemBlock& record, int count, const Format& format) {
    if (record.GetSize() < format.headerSize + CellColoursSize) {
        // A record cut short before its first cell's colours: make cell 0 whole.
        if (record.GetSize() < format.headerSize && !record.Resize(format.headerSize)) {
            return false;
        }
        // Keeps any colour bytes already present and appends only the rest: a record headerSize +
        // 3 long gets 5 more FF bytes.
        const int have = record.GetSize() - format.headerSize;
        if (!record.Append(kNoColour + have, CellColoursSize - have)) {
            return false;
        }
    }
    // Each added cell is a marker plus unset colours with empty text.
    for (int cells = CountCells(record, format); cells < count; ++cells) {
        if (!record.Append(format.marker.data(), static_cast<int>(format.marker.size())) ||
            !record.Append(kNoColour, CellColoursSize)) {
            return false;
        }
    }
    return true;
}

} // namespace

int Bytes::ColoursSize() const noexcept {
    return m_bare ? 0 : CellColoursSize;
}

bool operator==(Bytes a, Bytes b) {
    // Same form compares bytes. Mixed forms expand both to full, and a failed expansion counts as
    // unequal.
    if (a.m_bare == b.m_bare) {
        return a.m_size == b.m_size && (a.m_size == 0 || std::memcmp(a.m_data, b.m_data, std::size_t(a.m_size)) == 0);
    }
    CMemBlock fullA;
    CMemBlock fullB;
    return AppendFull(a, fullA) && AppendFull(b, fullB) && Bytes(fullA) == Bytes(fullB);
}

CMemBlock Build(std::int32_t icon, std::int32_t userValue, std::span<const std::u16string_view> cells,
                const Format& format) {
    return BuildFrom(icon, userValue, cells, format);
}

CMemBlock Build(std::int32_t icon, std::int32_t userValue, std::span<const CWString> cells, const Format& format) {
    return BuildFrom(icon, userValue, cells, format);
}

CMemBlock Build(std::int32_t icon, std::int32_t userValue, std::initializer_list<std::u16string_view> cells,
                const Format& format) {
    return BuildFrom(icon, userValue, cells, format);
}

std::int32_t ReadInt32(Bytes record, int offset) noexcept {
    std::uint32_t value = 0;
    // Little-endian; bytes outside the record read as 0, so an int32 that runs past the end is
    // partly filled: size 6, offset 4 uses bytes 4 and 5 only.
    for (int i = 0; i < 4; ++i) {
        if (offset + i >= 0 && offset + i < record.GetSize()) {
            value |= std::uint32_t(record.GetData()[offset + i]) << (8 * i);
        }
    }
    return static_cast<std::int32_t>(value);
}

std::uint8_t ReadByte(Bytes record, int offset) noexcept {
    return offset >= 0 && offset < record.GetSize() ? record.GetData()[offset] : 0;
}

bool WriteInt32(MutableBytes record, int offset, std::int32_t value) noexcept {
    // Writes nothing unless all four bytes lie inside the record.
    if (offset < 0 || offset + 4 > record.GetSize()) {
        return false;
    }
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        record.GetData()[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    return true;
}

bool WriteByte(MutableBytes record, int offset, std::uint8_t value) noexcept {
    if (offset < 0 || offset >= record.GetSize()) {
        return false;
    }
    record.GetData()[offset] = value;
    return true;
}

int FindMarker(Bytes record, int from, const Format& format) noexcept {
    const int length = static_cast<int>(format.marker.size());
    // An empty marker or negative start finds nothing.
    if (length == 0 || from < 0) {
        return -1;
    }
    const std::uint8_t* data = record.GetData();
    const std::uint8_t first = format.marker[0];
    // The last offset where the whole marker still fits; when it is below from, the loop does not
    // run.
    const int last = record.GetSize() - length;
    // memchr skips the text to the next byte that can start the marker.
    for (int p = from; p <= last;) {
        const void* hit = std::memchr(data + p, first, static_cast<std::size_t>(last - p + 1));
        if (hit == nullptr) {
            return -1;
        }
        const auto q = static_cast<int>(static_cast<const std::uint8_t*>(hit) - data);
        // A first-byte hit at an odd distance from `from` is not a marker; the search resumes one
        // byte on, back on an even distance. Example: from 14, a hit at 15 is skipped and one at
        // 16 is compared.
        if ((q - from) % 2 != 0) {
            p = q + 1;
        } else if (std::memcmp(data + q, format.marker.data(), static_cast<std::size_t>(length)) == 0) {
            return q;
        } else {
            // An even hit whose remaining bytes differ moves two bytes on, keeping the search
            // aligned.
            p = q + 2;
        }
    }
    return -1;
}

CellSpan FindCell(Bytes record, int column, const Format& format) noexcept {
    if (column < 0) {
        return {};
    }
    const int markerLength = static_cast<int>(format.marker.size());
    const int colours = record.ColoursSize();
    int start = format.headerSize;
    // Starting found one marker length before the header makes the first search begin at
    // headerSize. Example: header 14, marker 2, cell 0 "ab" with colours puts the marker at 26 and
    // cell 1 at 28.
    int found = format.headerSize - markerLength;
    for (int i = 0; i <= column; ++i) {
        if (i > 0) {
            start = found + markerLength;
        }
        const int next = FindMarker(record, found + markerLength, format);
        if (next < 0) {
            // Running out of markers before `column` means the record has fewer cells; the last
            // cell runs to the record's end, never before its start.
            if (i < column) {
                return {};
            }
            return {start, std::max(start, record.GetSize()), colours};
        }
        if (i == column) {
            return {start, next, colours};
        }
        found = next;
    }
    return {};
}

int CountCells(Bytes record, const Format& format) noexcept {
    const int markerLength = static_cast<int>(format.marker.size());
    // Starts at 1: a record with no marker still has cell 0.
    int count = 1;
    for (int p = FindMarker(record, format.headerSize, format); p >= 0;
         p = FindMarker(record, p + markerLength, format)) {
        ++count;
    }
    return count;
}

std::u16string_view CellTextView(Bytes record, int column, const Format& format) noexcept {
    const CellSpan cell = FindCell(record, column, format);
    // At least one whole UTF-16 unit is needed; an odd trailing byte is dropped by the halving.
    if (!cell.Exists() || cell.end - cell.TextStart() < 2) {
        return {};
    }
    const std::u16string_view all = record.TextView();
    // The byte offset halved indexes the record read as UTF-16 units from its first byte.
    const auto first = static_cast<std::size_t>(cell.TextStart() / 2);
    return all.substr(first, static_cast<std::size_t>((cell.end - cell.TextStart()) / 2));
}

CWString CellText(Bytes record, int column, const Format& format) {
    return CWString(CellTextView(record, column, format));
}

std::int32_t CellTextColour(Bytes record, int column, const Format& format) noexcept {
    const CellSpan cell = FindCell(record, column, format);
    // -1 when the cell is missing, has no colour bytes (bare), or is too short to hold the four
    // bytes.
    return cell.Exists() && cell.colours > 0 && cell.start + 4 <= cell.end ? ReadInt32(record, cell.start) : -1;
}

std::int32_t CellBackColour(Bytes record, int column, const Format& format) noexcept {
    const CellSpan cell = FindCell(record, column, format);
    return cell.Exists() && cell.colours > 0 && cell.start + 8 <= cell.end ? ReadInt32(record, cell.start + 4) : -1;
}

bool ReplaceCellText(CMemBlock& record, int column, std::u16string_view text, const Format& format) {
    // Padding to column + 1 cells lets a write to a column beyond the record's cells create it.
    if (column < 0 || !PadCells(record, column + 1, format)) {
        return false;
    }
    const CellSpan cell = FindCell(record, column, format);
    if (!cell.Exists()) {
        return false;
    }
    // The min keeps textStart inside a cell shorter than its colour bytes.
    const int textStart = std::min(cell.TextStart(), cell.end);
    const int oldBytes = cell.end - textStart;
    const int newBytes = TextBytes(text);
    // Equal byte counts are overwritten in place; otherwise the old text is removed and the new
    // inserted at the same offset.
    if (oldBytes == newBytes) {
        std::memcpy(record.GetData() + textStart, text.data(), static_cast<std::size_t>(newBytes));
        return true;
    }
    record.Remove(textStart, oldBytes);
    return record.Insert(textStart, text.data(), newBytes);
}

bool SetCellColours(CMemBlock& record, int column, std::int32_t textColour, std::int32_t backColour,
                    const Format& format) {
    if (column < 0 || !PadCells(record, column + 1, format)) {
        return false;
    }
    const CellSpan cell = FindCell(record, column, format);
    // The cell must hold all eight colour bytes; the text colour is written before the back
    // colour.
    return cell.Exists() && cell.start + CellColoursSize <= cell.end && WriteInt32(record, cell.start, textColour) &&
           WriteInt32(record, cell.start + 4, backColour);
}

bool IsDefaultFormat(const Format& format) noexcept {
    return format.headerSize == DefaultHeaderSize && format.marker.size() == sizeof DefaultMarker &&
           std::memcmp(format.marker.data(), DefaultMarker, sizeof DefaultMarker) == 0;
}

// With the default marker the colour fields (FF bytes) can hold no marker,
// nor can one start in them, so a search from a cell's start finds the same
// marker as one from its text: both forms have the same markers.
int BareSize(Bytes record) noexcept {
    // Returns -1 when a cell lacks its eight colour bytes or any of them is not FF. Otherwise it
    // returns the size less 8 per cell: two cells give size - 16.
    if (record.IsBare()) {
        return record.GetSize();
    }
    const Format format;
    const int size = record.GetSize();
    int bare = size;
    int start = DefaultHeaderSize;
    while (true) {
        if (start + CellColoursSize > size ||
            std::memcmp(record.GetData() + start, kNoColour, CellColoursSize) != 0) {
            return -1;
        }
        bare -= CellColoursSize;
        const int next = FindMarker(record, start, format);
        if (next < 0) {
            return bare;
        }
        start = next + static_cast<int>(sizeof DefaultMarker);
    }
}

// out needs room for BareSize(record) bytes, which is what this writes for a record BareSize
// accepts. Each cell's text is copied together with its following marker.
void WriteBare(Bytes record, std::uint8_t* out) noexcept {
    const Format format;
    const std::uint8_t* data = record.GetData();
    std::memcpy(out, data, DefaultHeaderSize);
    std::size_t written = DefaultHeaderSize;
    int start = DefaultHeaderSize;
    while (true) {
        const int next = FindMarker(record, start, format);
        const int end = next < 0 ? record.GetSize() : next + static_cast<int>(sizeof DefaultMarker);
        const int from = start + CellColoursSize;
        std::memcpy(out + written, data + from, static_cast<std::size_t>(end - from));
        written += static_cast<std::size_t>(end - from);
        if (next < 0) {
            return;
        }
        start = end;
    }
}

bool AppendFull(Bytes record, CMemBlock& out) {
    if (!record.IsBare()) {
        return out.Append(record.GetData(), record.GetSize());
    }
    const Format format;
    const std::uint8_t* data = record.GetData();
    // Reserves room for the record plus four cells' colours up front; later cells grow the block
    // on append. A bare record shorter than the header copies only what it has.
    if (!out.Reserve(out.GetSize() + record.GetSize() + 4 * CellColoursSize) ||
        !out.Append(data, std::min(record.GetSize(), DefaultHeaderSize))) {
        return false;
    }
    int start = DefaultHeaderSize;
    while (true) {
        const int next = FindMarker(record, start, format);
        const int end = next < 0 ? record.GetSize() : next + static_cast<int>(sizeof DefaultMarker);
        // Every bare cell regains unset colours before its text and marker. The max(0, ...) covers
        // a record ending before the header does.
        if (!out.Append(kNoColour, CellColoursSize) || !out.Append(data + start, std::max(0, end - start))) {
            return false;
        }
        if (next < 0) {
            return true;
        }
        start = end;
    }
}

Bytes Resolve(Bytes record, const Format& format, CMemBlock& spare) {
    // Bare records under the default format are returned as they are, since readers handle them
    // directly. Only another format needs the full form.
    if (!record.IsBare() || IsDefaultFormat(format)) {
        return record;
    }
    spare.Clear();
    AppendFull(record, spare);
    // The result views spare, so it stays valid only while spare lives unchanged.
    return Bytes(spare);
}

} // namespace GridRowRecord
