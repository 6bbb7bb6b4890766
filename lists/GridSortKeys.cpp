#include "lists/GridSortKeys.h"

#include "base/NumberText.h"
#include "base/OleDate.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"
#include "text/RangeLists.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

bool IsDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}

// Reads up to `most` digits at `p`; the count read.
int ReadDigits(std::u16string_view text, std::size_t& p, int most, int& value) noexcept {
    int count = 0;
    value = 0;
    while (count < most && p < text.size() && IsDigit(text[p])) {
        value = value * 10 + (text[p] - u'0');
        ++p;
        ++count;
    }
    return count;
}

void SkipOneOf(std::u16string_view text, std::size_t& p, std::u16string_view separators) noexcept {
    if (p < text.size() && separators.find(text[p]) != std::u16string_view::npos) {
        ++p;
    }
}

bool IsTrimmed(char16_t c) noexcept {
    return c <= 32 || c == 0x3000;
}

// A row's key as an unsigned number in the key's own order, beside the row.
// The pairs are put in order by a stable radix sort over the key bytes that
// differ: linear, one contiguous array, no comparison calls. Sorting an index
// list through a separate key list missed the cache on every comparison once
// the keys outgrew it.
struct KeyedRow {
    std::uint64_t key;
    std::uint32_t row;
};

// A row by its exact text-order key: eight digits in `key`, the next eight
// in `next` and the key's length, so the first two levels of the sort read
// no key through its row (a miss per row once the keys outgrow the cache).
struct TextKeyedRow {
    std::uint64_t key;
    std::uint64_t next;
    std::uint32_t row;
    std::uint32_t length;
};

std::uint64_t OrderedBits(std::int32_t value) noexcept {
    return std::uint64_t(std::uint32_t(value) ^ 0x80000000u);
}

std::uint64_t OrderedBits(std::int64_t value) noexcept {
    return std::uint64_t(value) ^ (std::uint64_t(1) << 63);
}

// NaN (a cell reading "nan") below every number, so the order stays total;
// -0 and +0 are one key.
std::uint64_t OrderedBits(double value) noexcept {
    if (std::isnan(value)) {
        return 0;
    }
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value);
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t(1) << 63);
}

// The keyed rows and the radix sort's second list live from one sort to the
// next on their thread (see TakeRowIndexList).
struct KeyedLists {
    std::vector<KeyedRow> rows;
    std::vector<KeyedRow> buffer;
    std::vector<TextKeyedRow> textRows;
    std::vector<TextKeyedRow> textBuffer;
    std::vector<KeyedRow>& Buffer(const std::vector<KeyedRow>&) { return buffer; }
    std::vector<TextKeyedRow>& Buffer(const std::vector<TextKeyedRow>&) { return textBuffer; }
};

KeyedLists& ThreadKeyedLists() {
    thread_local KeyedLists lists;
    return lists;
}

// Key i belongs to row visited[i] (row i when `visited` is empty); the keyed
// rows are laid out in row order, which the stable sort then keeps for equal
// keys.
template <typename Key>
std::vector<KeyedRow>& KeyRows(const Key* keys, std::size_t count, std::span<const std::int32_t> visited) {
    std::vector<KeyedRow>& rows = ThreadKeyedLists().rows;
    rows.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto row = visited.empty() ? static_cast<std::uint32_t>(i) : static_cast<std::uint32_t>(visited[i]);
        rows[row] = {OrderedBits(keys[i]), row};
    }
    return rows;
}

// Stable LSD radix sort by key, a byte a pass; a byte every key shares
// costs no pass (an int key needs at most four, a few distinct keys fewer).
template <typename Row> void RadixSortByKey(std::vector<Row>& rows, std::size_t first, std::size_t last) {
    const std::size_t n = last - first;
    if (n < 2) {
        return;
    }
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (std::size_t i = first; i < last; ++i) {
        for (int b = 0; b < 8; ++b) {
            ++counts[std::size_t(b)][(rows[i].key >> (8 * b)) & 0xFFu];
        }
    }
    std::vector<Row>& buffer = ThreadKeyedLists().Buffer(rows);
    // A whole list swaps with the buffer at the end instead of a copy back.
    const bool whole = first == 0 && last == rows.size();
    buffer.resize(whole ? n : std::max(buffer.size(), n));
    Row* from = rows.data() + first;
    Row* to = buffer.data();
    for (int b = 0; b < 8; ++b) {
        std::array<std::uint32_t, 256>& count = counts[std::size_t(b)];
        if (count[(from[0].key >> (8 * b)) & 0xFFu] == n) {
            continue;
        }
        std::uint32_t start = 0;
        for (std::uint32_t& c : count) {
            start += std::exchange(c, start);
        }
        for (std::size_t i = 0; i < n; ++i) {
            to[count[(from[i].key >> (8 * b)) & 0xFFu]++] = from[i];
        }
        std::swap(from, to);
    }
    if (from != rows.data() + first) {
        if (whole) {
            rows.swap(buffer);
        } else {
            std::copy(from, from + n, rows.data() + first);
        }
    }
}

template <typename Row> void RadixSortByKey(std::vector<Row>& rows) {
    RadixSortByKey(rows, 0, rows.size());
}

std::vector<std::int32_t> RowsOf(const std::vector<KeyedRow>& rows) {
    std::vector<std::int32_t> order = TakeRowIndexList();
    order.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        order[i] = static_cast<std::int32_t>(rows[i].row);
    }
    return order;
}

// Rows in ascending key order; equal keys keep their order.
template <typename Key>
std::vector<std::int32_t> StableOrder(const Key* keys, std::size_t count, std::span<const std::int32_t> visited) {
    std::vector<KeyedRow>& rows = KeyRows(keys, count, visited);
    RadixSortByKey(rows);
    return RowsOf(rows);
}

// Tag tells apart two lists of one type.
template <typename Item, int Tag = 0> std::vector<Item>& ThreadSpareList() {
    thread_local std::vector<Item> spare;
    return spare;
}

} // namespace

GridSortKeyLists& ThreadSortKeyLists() {
    thread_local GridSortKeyLists lists;
    lists.IntKeys.RemoveAll();
    lists.RealKeys.RemoveAll();
    lists.Int64Keys.RemoveAll();
    lists.ExactBytes.clear();
    lists.ExactEnds.clear();
    lists.ExactOnly = false;
    return lists;
}

template <typename Item> void Free(std::vector<Item>& list) {
    std::vector<Item>().swap(list);
}

void ReleaseGridSortMemory() {
    GridSortKeyLists& lists = ThreadSortKeyLists();
    Free(lists.IntKeys.Items());
    Free(lists.RealKeys.Items());
    Free(lists.Int64Keys.Items());
    Free(lists.ExactBytes);
    Free(lists.ExactEnds);
    Free(ThreadKeyedLists().rows);
    Free(ThreadKeyedLists().buffer);
    Free(ThreadKeyedLists().textRows);
    Free(ThreadKeyedLists().textBuffer);
    Free(ThreadSpareList<rg_ZhengShuShuZuLei::Cell>());
    Free(ThreadSpareList<rg_XiaoShuShuZuLei::Cell>());
    Free(ThreadSpareList<rg_ChangZhengShuShuZuLei::Cell>());
    Free(ThreadSpareList<std::uint32_t>());
    Free(ThreadSpareList<std::uint32_t, 1>());
    Free(ThreadSpareList<std::uint8_t>());
    GridRowStore::ReleaseWorkingMemory();
}

void GridSortKeyLists::Reserve(int rows) {
    IntKeys.Reserve(rows);
    RealKeys.Reserve(rows);
    Int64Keys.Reserve(rows);
}

double TextOrderKey(std::u16string_view text) {
    return TextSortKey(CWString(text));
}

void AppendExactTextOrderKey(std::u16string_view text, std::vector<std::uint8_t>& out) {
    // Code c at 1-based position k adds c x 256^-k (c < 256) or c x 65536^-k,
    // that is its two bytes at base-256 digits 2k-1 and 2k. Sum per digit, carry.
    const std::size_t n = text.size();
    if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 256; })) {
        // No carries: digit 0 is 0 and digit k the k-th code.
        std::size_t used = n;
        while (used > 0 && text[used - 1] == 0) {
            --used;
        }
        if (used > 0) {
            out.push_back(0);
            for (std::size_t k = 0; k < used; ++k) {
                out.push_back(static_cast<std::uint8_t>(text[k]));
            }
        }
        return;
    }
    thread_local std::vector<std::uint32_t> digits;
    digits.assign(2 * n + 1, 0);
    for (std::size_t k = 1; k <= n; ++k) {
        const char16_t c = text[k - 1];
        if (c < 256) {
            digits[k] += c;
        } else {
            digits[2 * k - 1] += c >> 8;
            digits[2 * k] += c & 0xFFu;
        }
    }
    for (std::size_t d = digits.size() - 1; d > 0; --d) {
        digits[d - 1] += digits[d] >> 8;
        digits[d] &= 0xFFu;
    }
    std::size_t used = digits.size();
    while (used > 0 && digits[used - 1] == 0) {
        --used;
    }
    for (std::size_t d = 0; d < used; ++d) {
        out.push_back(static_cast<std::uint8_t>(digits[d]));
    }
}

// From the start of the text: up to 4 digits of year, an optional separator
// (- . / : 年), up to 2 digits of month, one of - . / : 月, up to 2 of day, one
// of space - . / : 日, then up to 2 digits each of hour, minute and second
// with - . / : (时 after the hour, 分 after the minute). The text must then end
// or go on with 秒.
double GridDateTimeKey(std::u16string_view text) {
    std::size_t p = 0;
    DateTimeFields f;
    if (ReadDigits(text, p, 4, f.year) == 0) {
        return kMissingFileTime;
    }
    SkipOneOf(text, p, u"-./:年");
    ReadDigits(text, p, 2, f.month);
    SkipOneOf(text, p, u"-./:月");
    ReadDigits(text, p, 2, f.day);
    SkipOneOf(text, p, u" -./:日");
    ReadDigits(text, p, 2, f.hour);
    SkipOneOf(text, p, u"-./:时");
    ReadDigits(text, p, 2, f.minute);
    SkipOneOf(text, p, u"-./:分");
    ReadDigits(text, p, 2, f.second);
    if (p < text.size() && text[p] != u'秒') {
        return kMissingFileTime;
    }
    f.year = std::clamp(f.year, 100, 9999);
    f.month = std::clamp(f.month, 1, 12);
    f.day = std::clamp(f.day, 1, 31);
    return DateTimeFieldsToOleDate(f);
}

std::int32_t GridTruthKey(std::u16string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsTrimmed(text.back())) {
        text.remove_suffix(1);
    }
    if (text == u"真" || text == u"1") {
        return 1;
    }
    return CWString(text).EqualsNoCase(u"true") ? 1 : 0;
}

std::int32_t Utf8Length(std::u16string_view text) noexcept {
    std::int32_t bytes = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            bytes += 1;
        } else if (c < 0x800) {
            bytes += 2;
        } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                   text[i + 1] <= 0xDFFF) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

void ExtractGridSortKey(GridRowRecord::Bytes record, std::int32_t column, std::int32_t kind, GridSortKeyLists& keys,
                        const GridRowRecord::Format& format) {
    using namespace GridRowRecord;
    switch (kind) {
    case GridKeyTextOrder:
    case GridKeyExtensionOrder: {
        const std::u16string_view cell = CellTextView(record, column, format);
        const CWString extension = kind == GridKeyExtensionOrder ? GetExtension(CWString(cell)) : CWString();
        const std::u16string_view text = kind == GridKeyExtensionOrder ? extension.View() : cell;
        if (!keys.ExactOnly) {
            keys.RealKeys.Add(TextOrderKey(text));
        }
        AppendExactTextOrderKey(text, keys.ExactBytes);
        keys.ExactEnds.push_back(static_cast<std::uint32_t>(keys.ExactBytes.size()));
        break;
    }
    case GridKeyReal:
        keys.RealKeys.Add(TextToReal(CellTextView(record, column, format)));
        break;
    case GridKeyDateTime:
        keys.RealKeys.Add(GridDateTimeKey(CellTextView(record, column, format)));
        break;
    case GridKeyTruth:
        keys.IntKeys.Add(GridTruthKey(CellTextView(record, column, format)));
        break;
    case GridKeyUserValue:
        keys.Int64Keys.Add(ReadInt32(record, UserValueOffset));
        break;
    case GridKeyIcon:
        keys.IntKeys.Add(ReadInt32(record, IconOffset));
        break;
    case GridKeyCheckState:
        keys.IntKeys.Add(static_cast<std::int8_t>(ReadByte(record, CheckOffset)));
        break;
    case GridKeyBold:
        keys.IntKeys.Add(static_cast<std::int8_t>(ReadByte(record, BoldOffset)));
        break;
    case GridKeyTextColour:
        keys.IntKeys.Add(CellTextColour(record, column, format));
        break;
    case GridKeyBackColour:
        keys.IntKeys.Add(CellBackColour(record, column, format));
        break;
    case GridKeyFirstNumber:
        keys.RealKeys.Add(NumberFromText(CWString(CellTextView(record, column, format)), 1));
        break;
    case GridKeyUtf8Length:
        keys.IntKeys.Add(Utf8Length(CellTextView(record, column, format)));
        break;
    case GridKeyLength:
        keys.IntKeys.Add(static_cast<std::int32_t>(CellTextView(record, column, format).size()));
        break;
    default:
        break;
    }
}

namespace {

template <typename List> void PermuteToRows(List& list, std::span<const std::int32_t> visited) {
    if (std::size_t(list.GetCount()) != visited.size()) {
        return;
    }
    auto& items = list.Items();
    auto& sorted = ThreadSpareList<typename std::remove_reference_t<decltype(items)>::value_type>();
    sorted.resize(items.size());
    for (std::size_t i = 0; i < visited.size(); ++i) {
        sorted[std::size_t(visited[i])] = items[i];
    }
    items.swap(sorted);
}

} // namespace

void PutKeysInRowOrder(GridSortKeyLists& keys, std::span<const std::int32_t> visited) {
    PermuteToRows(keys.IntKeys, visited);
    PermuteToRows(keys.RealKeys, visited);
    PermuteToRows(keys.Int64Keys, visited);
    if (keys.ExactEnds.size() != visited.size()) {
        return;
    }
    std::vector<std::uint32_t>& lengths = ThreadSpareList<std::uint32_t, 1>();
    lengths.resize(visited.size());
    for (std::size_t i = 0; i < visited.size(); ++i) {
        lengths[std::size_t(visited[i])] = keys.ExactEnds[i] - (i == 0 ? 0u : keys.ExactEnds[i - 1]);
    }
    std::vector<std::uint32_t>& ends = ThreadSpareList<std::uint32_t>();
    ends.resize(visited.size());
    std::uint32_t end = 0;
    for (std::size_t row = 0; row < visited.size(); ++row) {
        ends[row] = end += lengths[row];
    }
    std::vector<std::uint8_t>& bytes = ThreadSpareList<std::uint8_t>();
    bytes.resize(keys.ExactBytes.size());
    for (std::size_t i = 0; i < visited.size(); ++i) {
        const auto row = std::size_t(visited[i]);
        const std::uint32_t from = i == 0 ? 0u : keys.ExactEnds[i - 1];
        std::copy(keys.ExactBytes.begin() + from, keys.ExactBytes.begin() + keys.ExactEnds[i],
                  bytes.begin() + (ends[row] - lengths[row]));
    }
    keys.ExactBytes.swap(bytes);
    keys.ExactEnds.swap(ends);
}

namespace {

// Eight digits of row's exact key from digit `depth` on, as one number
// (missing digits 0: a key has no trailing zeros, so a longer key is never
// below a shorter one it begins with).
std::uint64_t ExactDigits(const GridSortKeyLists& keys, std::uint32_t row, std::size_t depth) noexcept {
    const std::uint32_t begin = row == 0 ? 0u : keys.ExactEnds[row - 1];
    const std::uint32_t end = keys.ExactEnds[row];
    std::uint64_t digits = 0;
    for (std::size_t d = depth; d < depth + 8; ++d) {
        digits = (digits << 8) | (begin + d < end ? keys.ExactBytes[begin + d] : 0u);
    }
    return digits;
}

// Puts rows[first, last), in row order, in the order of their exact keys,
// stable: by the eight digits in `key` (from digit `depth`), then each run
// of equal digits by the next eight, and so on, so that a level reads each
// row's digits once and nothing is compared through an index.
void SortByExactKeys(const GridSortKeyLists& keys, std::vector<TextKeyedRow>& rows, std::size_t first,
                     std::size_t last, std::size_t depth) {
    if (last - first <= 32) {
        // Stable insertion sort: a short run costs no radix passes.
        for (std::size_t i = first + 1; i < last; ++i) {
            const TextKeyedRow item = rows[i];
            std::size_t j = i;
            for (; j > first && rows[j - 1].key > item.key; --j) {
                rows[j] = rows[j - 1];
            }
            rows[j] = item;
        }
    } else {
        RadixSortByKey(rows, first, last);
    }
    for (std::size_t run = first; run < last;) {
        std::size_t end = run + 1;
        bool longer = rows[run].length > depth + 8;
        while (end < last && rows[end].key == rows[run].key) {
            longer = longer || rows[end].length > depth + 8;
            ++end;
        }
        if (longer && end - run > 1) {
            for (std::size_t i = run; i < end; ++i) {
                TextKeyedRow& r = rows[i];
                r.key = r.next;
                r.next = r.length > depth + 16 ? ExactDigits(keys, r.row, depth + 16) : 0;
            }
            SortByExactKeys(keys, rows, run, end, depth + 8);
        }
        run = end;
    }
}

} // namespace

std::vector<std::int32_t> ComputeGridSortOrder(const GridSortKeyLists& keys, bool ascending) {
    return ComputeGridSortOrder(keys, ascending, {});
}

std::vector<std::int32_t> ComputeGridSortOrder(const GridSortKeyLists& keys, bool ascending,
                                               std::span<const std::int32_t> visited) {
    std::vector<std::int32_t> order;
    const auto count = [&](std::size_t keyCount) { return visited.empty() || visited.size() == keyCount; };
    if (!keys.IntKeys.IsEmpty() && count(std::size_t(keys.IntKeys.GetCount()))) {
        order = StableOrder(keys.IntKeys.GetData(), std::size_t(keys.IntKeys.GetCount()), visited);
    } else if (!keys.ExactEnds.empty() && count(keys.ExactEnds.size()) &&
               (keys.RealKeys.IsEmpty() || keys.ExactEnds.size() == std::size_t(keys.RealKeys.GetCount()))) {
        // The keyed rows in row order; `row` names the key (i), the row
        // comes back through `visited` at the end.
        std::vector<TextKeyedRow>& rows = ThreadKeyedLists().textRows;
        rows.resize(keys.ExactEnds.size());
        for (std::uint32_t i = 0; i < rows.size(); ++i) {
            const std::uint32_t length = keys.ExactEnds[i] - (i == 0 ? 0u : keys.ExactEnds[i - 1]);
            const std::size_t row = visited.empty() ? i : std::size_t(visited[i]);
            rows[row] = {ExactDigits(keys, i, 0), length > 8 ? ExactDigits(keys, i, 8) : 0, i, length};
        }
        SortByExactKeys(keys, rows, 0, rows.size(), 0);
        order = TakeRowIndexList();
        order.resize(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            order[i] = visited.empty() ? static_cast<std::int32_t>(rows[i].row) : visited[rows[i].row];
        }
    } else if (!keys.RealKeys.IsEmpty() && count(std::size_t(keys.RealKeys.GetCount()))) {
        order = StableOrder(keys.RealKeys.GetData(), std::size_t(keys.RealKeys.GetCount()), visited);
    } else if (!keys.Int64Keys.IsEmpty() && count(std::size_t(keys.Int64Keys.GetCount()))) {
        order = StableOrder(keys.Int64Keys.GetData(), std::size_t(keys.Int64Keys.GetCount()), visited);
    }
    if (!ascending) {
        std::reverse(order.begin(), order.end());
    }
    return order;
}
