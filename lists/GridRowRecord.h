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
//
// Kept bare: a record whose every cell has both colours -1 (nearly every row)
// is kept without the colour fields, 8 bytes a cell. With the default marker
// a bare record has the same markers at the same places less the colours, so
// every reader below takes either form (Bytes says which); under another
// layout a bare record is first written out in full (Resolve).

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
    Bytes(const std::uint8_t* data, int size, bool bare = false) noexcept : m_data(data), m_size(size), m_bare(bare) {}
    Bytes(const CMemBlock& block) noexcept : m_data(block.GetData()), m_size(block.GetSize()) {}
    const std::uint8_t* GetData() const noexcept { return m_data; }
    int GetSize() const noexcept { return m_size; }
    // Kept without the cells' colour fields (all -1).
    bool IsBare() const noexcept { return m_bare; }
    // Bytes of the colour fields that open each cell: 8, or 0 when bare.
    int ColoursSize() const noexcept;
    // The bytes read as UTF-16LE code units; an odd last byte is left out.
    std::u16string_view TextView() const noexcept {
        return m_size < 2 ? std::u16string_view()
                          : std::u16string_view(reinterpret_cast<const char16_t*>(m_data), std::size_t(m_size / 2));
    }
    // The same record, in either form.
    friend bool operator==(Bytes a, Bytes b);

private:
    const std::uint8_t* m_data = nullptr;
    int m_size = 0;
    bool m_bare = false;
};

// A record's bytes for writing fields of a fixed size in place.
class MutableBytes {
public:
    MutableBytes(std::uint8_t* data, int size, bool bare = false) noexcept
        : m_data(data), m_size(size), m_bare(bare) {}
    MutableBytes(CMemBlock& block) noexcept : m_data(block.GetData()), m_size(block.GetSize()) {}
    std::uint8_t* GetData() const noexcept { return m_data; }
    int GetSize() const noexcept { return m_size; }
    operator Bytes() const noexcept { return {m_data, m_size, m_bare}; }

private:
    std::uint8_t* m_data;
    int m_size;
    bool m_bare;
};

// Where a cell lies in a record: [start, end) from its text colour field
// to its end; the text begins `colours` bytes after start (none when bare).
struct CellSpan {
    int start = -1;
    int end = -1;
    int colours = CellColoursSize;
    bool Exists() const noexcept { return start >= 0; }
    int TextStart() const noexcept { return start + colours; }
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

// True for the marker 01 02 03 04 and the header of 14 bytes.
bool IsDefaultFormat(const Format& format) noexcept;
// The size of the record kept bare, or -1 when it cannot be: a cell without
// its two colour fields or with a colour other than -1 (markers found as the
// default layout finds them).
int BareSize(Bytes record) noexcept;
// Writes the bare form (BareSize bytes) of a record that has one to `out`.
void WriteBare(Bytes record, std::uint8_t* out) noexcept;
// The record in full, colours included, appended to `out`; false when it
// cannot grow.
bool AppendFull(Bytes record, CMemBlock& out);
// The record as readers under `format` take it: itself, or for a bare record
// under another layout its full form written to `spare`.
Bytes Resolve(Bytes record, const Format& format, CMemBlock& spare);

} // namespace GridRowRecord
