#pragma once
// Sort keys of grid rows. A key kind (GridSortKeyKind) turns one row's record
// and a column into one key, which goes into one of three flat lists; the
// order is then computed over an index list, so no comparison allocates and
// records move once. Pure functions; any thread.

#include "base/Arrays.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "lists/GridRowRecord.h"
#include "lists/GridRowStore.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

enum GridSortKeyKind : std::int32_t {
    GridKeyTextOrder = 0,      // TextOrderKey of the cell text
    GridKeyReal = 1,           // leading real number of the cell text
    GridKeyDateTime = 2,       // the cell text read as a date and time
    GridKeyTruth = 3,          // 1 for "真", "true", "1"
    GridKeyUserValue = 4,      // row header: user value
    GridKeyIcon = 5,           // row header: icon index
    GridKeyCheckState = 6,     // row header: check state
    GridKeyBold = 7,           // row header: bold flag
    GridKeyTextColour = 8,     // the cell's text colour
    GridKeyBackColour = 9,     // the cell's background colour
    GridKeyFirstNumber = 10,   // the first number inside the cell text
    GridKeyUtf8Length = 11,    // bytes of the cell text in UTF-8
    GridKeyLength = 12,        // UTF-16 code units of the cell text
    GridKeyExtensionOrder = 13 // TextOrderKey of the cell text's extension
};
inline constexpr std::int32_t GridSortKeyKindCount = 14;

// Kinds that read only the row header, whatever the column.
inline bool IsRowHeaderSortKind(std::int32_t kind) noexcept {
    return kind >= GridKeyUserValue && kind <= GridKeyBold;
}

// The keys of all rows, one list filled per kind. Text-order kinds also keep
// each key exactly (base-256 digits end to end): one real cannot tell apart
// texts that agree in their first several characters, and names such as
// IMG_0001 .. IMG_0999 must still come out in order.
struct GridSortKeyLists {
    rg_ZhengShuShuZuLei IntKeys;
    rg_XiaoShuShuZuLei RealKeys;
    rg_ChangZhengShuShuZuLei Int64Keys;
    std::vector<std::uint8_t> ExactBytes;
    std::vector<std::uint32_t> ExactEnds; // end of row i's exact key in ExactBytes
    // Text-order kinds keep the exact keys alone (a sort orders by them;
    // the real sum would go unused).
    bool ExactOnly = false;

    void Reserve(int rows);
    bool IsEmpty() const noexcept {
        return IntKeys.IsEmpty() && RealKeys.IsEmpty() && Int64Keys.IsEmpty() && ExactEnds.empty();
    }
};

// This thread's key lists, emptied, their room kept from the last sort (see
// TakeRowIndexList).
GridSortKeyLists& ThreadSortKeyLists();
// Frees what the sorts of this thread keep between sorts.
void ReleaseGridSortMemory();

// Sum of code(t[i]) / base^i over i = 1..n, base 256 below code 256, else 65536.
double TextOrderKey(std::u16string_view text);
// The same sum, exactly, as big-endian base-256 digits (digit 0 the integer
// part) without trailing zeros; appended to `out`. Comparing two such
// strings bytewise (a prefix first) compares the sums.
void AppendExactTextOrderKey(std::u16string_view text, std::vector<std::uint8_t>& out);
// Year, month, day, hour, minute, second from the start of the text (see the
// .cpp); -657434.0 (a missing date) when the text is no such date.
double GridDateTimeKey(std::u16string_view text);
// 1 when the text, blanks and U+3000 trimmed, is "真", "true" (any case) or "1".
std::int32_t GridTruthKey(std::u16string_view text);
// The number of bytes of the text in UTF-8 (a lone surrogate counts as 3).
std::int32_t Utf8Length(std::u16string_view text) noexcept;

// Appends one row's key for the kind to the list the kind uses; any other
// kind appends nothing.
void ExtractGridSortKey(GridRowRecord::Bytes record, std::int32_t column, std::int32_t kind, GridSortKeyLists& keys,
                        const GridRowRecord::Format& format = GridRowRecord::Format());

// Puts keys extracted in another order into row order: key i belongs to
// row visited[i] (a permutation of 0..count-1).
void PutKeysInRowOrder(GridSortKeyLists& keys, std::span<const std::int32_t> visited);

// The stable order of the rows by their keys: the integer list when it is not
// empty, else the real list (exact keys where kept), else the 64-bit list.
// Descending is the reverse of ascending, so rows with equal keys swap too.
// An empty result when no keys were extracted.
std::vector<std::int32_t> ComputeGridSortOrder(const GridSortKeyLists& keys, bool ascending);
// The same for keys extracted in another order: key i belongs to row
// visited[i] (a permutation of 0..count-1), as PutKeysInRowOrder would put
// them, without moving the keys.
std::vector<std::int32_t> ComputeGridSortOrder(const GridSortKeyLists& keys, bool ascending,
                                               std::span<const std::int32_t> visited);
