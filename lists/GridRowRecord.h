#pragma once
// GridRowRecord: one grid row packed into one byte block, little-endian:
//
//   0  int32  row icon (-1 none)
//   4  int32  selected-state icon (-1: the row icon)
//   8  int32  user value
//   12 byte   bold flag
//   13 byte   check state (0, 1, 2; 3: no check box)
//   then cell 0: int32 text colour, int32 background colour, UTF-16LE text,
//   and per further cell the marker, the two colours and the text.
//
// Cells are found by searching the marker. Every field before a text has an
// even size, so a real marker always starts at an even offset; the search
// looks only there, which keeps a marker-like byte pair that straddles two
// code units of a text from splitting a cell.

#include "base/CMemBlock.h"
#include "base/CWString.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string_view>

namespace GridRowRecord {

inline constexpr int IconOffset = 0;
inline constexpr int SelectedIconOffset = 4;
inline constexpr int UserValueOffset = 8;
inline constexpr int BoldOffset = 12;
inline constexpr int CheckOffset = 13;
inline constexpr int DefaultHeaderSize = 14;
inline constexpr int CellColoursSize = 8;
inline constexpr std::uint8_t DefaultMarker[4] = {0x01, 0x02, 0x03, 0x04};

// How records are laid out: the marker and the header size (the grid's
// RecordMarker, MarkerLength and RowHeaderSize).
struct Format {
    std::span<const std::uint8_t> marker{DefaultMarker, 4};
    int headerSize = DefaultHeaderSize;
};

// A record's bytes where they are kept (a CMemBlock or the row store), for
// reading; GetData and GetSize as CMemBlock has them.
class Bytes {
public:
    Bytes() noexcept = default;
    Bytes(const std::uint8_t* data, int size) noexcept : m_data(data), m_size(size) {}
    Bytes(const CMemBlock& block) noexcept : m_data(block.GetData()), m_size(block.GetSize()) {}
    const std::uint8_t* GetData() const noexcept { return m_data; }
    int GetSize() const noexcept { return m_size; }
    // The bytes read as UTF-16LE code units; an odd last byte is left out.
    std::u16string_view TextView() const noexcept {
        return m_size < 2 ? std::u16string_view()
                          : std::u16string_view(reinterpret_cast<const char16_t*>(m_data), std::size_t(m_size / 2));
    }
    friend bool operator==(Bytes a, Bytes b) noexcept {
        return a.m_size == b.m_size && (a.m_size == 0 || std::memcmp(a.m_data, b.m_data, std::size_t(a.m_size)) == 0);
    }

private:
    const std::uint8_t* m_data = nullptr;
    int m_size = 0;
};

// A record's bytes for writing fields of a fixed size in place.
class MutableBytes {
public:
    MutableBytes(std::uint8_t* data, int size) noexcept : m_data(data), m_size(size) {}
    MutableBytes(CMemBlock& block) noexcept : m_data(block.GetData()), m_size(block.GetSize()) {}
    std::uint8_t* GetData() const noexcept { return m_data; }
    int GetSize() const noexcept { return m_size; }
    operator Bytes() const noexcept { return {m_data, m_size}; }

private:
    std::uint8_t* m_data;
    int m_size;
};

// Where a cell lies in a record: [start, end) from its text colour field
// to its end; the text begins CellColoursSize bytes after start.
struct CellSpan {
    int start = -1;
    int end = -1;
    bool Exists() const noexcept { return start >= 0; }
    int TextStart() const noexcept { return start + CellColoursSize; }
};

// A fresh record: icon, -1, user value, bold 0, check 0, then the cells, each
// with colours -1 and -1.
CMemBlock Build(std::int32_t icon, std::int32_t userValue, std::span<const std::u16string_view> cells,
                const Format& format = Format());
CMemBlock Build(std::int32_t icon, std::int32_t userValue, std::span<const CWString> cells,
                const Format& format = Format());
CMemBlock Build(std::int32_t icon, std::int32_t userValue, std::initializer_list<std::u16string_view> cells,
                const Format& format = Format());

// Little-endian fields; bytes beyond the record read as 0.
std::int32_t ReadInt32(Bytes record, int offset) noexcept;
std::uint8_t ReadByte(Bytes record, int offset) noexcept;
// False (nothing written) when the record is too short for the field.
bool WriteInt32(MutableBytes record, int offset, std::int32_t value) noexcept;
bool WriteByte(MutableBytes record, int offset, std::uint8_t value) noexcept;

// Position of the marker at or after `from` (even offsets only), or -1.
int FindMarker(Bytes record, int from, const Format& format = Format()) noexcept;
// The span of cell `column`; not Exists() when the record holds fewer cells.
CellSpan FindCell(Bytes record, int column, const Format& format = Format()) noexcept;
// The number of cells the record holds.
int CountCells(Bytes record, const Format& format = Format()) noexcept;

// The cell's text; empty for a missing cell.
CWString CellText(Bytes record, int column, const Format& format = Format());
std::u16string_view CellTextView(Bytes record, int column, const Format& format = Format()) noexcept;
// The cell's text colour / background colour; -1 for a missing cell.
std::int32_t CellTextColour(Bytes record, int column, const Format& format = Format()) noexcept;
std::int32_t CellBackColour(Bytes record, int column, const Format& format = Format()) noexcept;

// Replaces the cell's text bytes, appending empty cells (marker, -1, -1) as
// needed first; the colours stay. False only when the block cannot grow.
bool ReplaceCellText(CMemBlock& record, int column, std::u16string_view text, const Format& format = Format());
// Sets the cell's two colours, appending empty cells as needed first.
bool SetCellColours(CMemBlock& record, int column, std::int32_t textColour, std::int32_t backColour,
                    const Format& format = Format());

} // namespace GridRowRecord
