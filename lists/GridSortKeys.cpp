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
};

KeyedLists& ThreadKeyedLists() {
    thread_local KeyedLists lists;
    return lists;
}

template <typename Key> std::vector<KeyedRow>& KeyRows(const Key* keys, std::size_t count) {
    std::vector<KeyedRow>& rows = ThreadKeyedLists().rows;
    rows.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        rows[i] = {OrderedBits(keys[i]), static_cast<std::uint32_t>(i)};
    }
    return rows;
}

// Stable LSD radix sort by key, a byte a pass; a byte every key shares
// costs no pass (an int key needs at most four, a few distinct keys fewer).
void RadixSortByKey(std::vector<KeyedRow>& rows) {
    if (rows.size() < 2) {
        return;
    }
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const KeyedRow& r : rows) {
        for (int b = 0; b < 8; ++b) {
            ++counts[std::size_t(b)][(r.key >> (8 * b)) & 0xFFu];
        }
    }
    std::vector<KeyedRow>& buffer = ThreadKeyedLists().buffer;
    for (int b = 0; b < 8; ++b) {
        std::array<std::uint32_t, 256>& count = counts[std::size_t(b)];
        if (count[(rows[0].key >> (8 * b)) & 0xFFu] == rows.size()) {
            continue;
        }
        std::uint32_t start = 0;
        for (std::uint32_t& c : count) {
            start += std::exchange(c, start);
        }
        buffer.resize(rows.size());
        for (const KeyedRow& r : rows) {
            buffer[count[(r.key >> (8 * b)) & 0xFFu]++] = r;
        }
        rows.swap(buffer);
    }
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
template <typename Key> std::vector<std::int32_t> StableOrder(const Key* keys, std::size_t count) {
    std::vector<KeyedRow>& rows = KeyRows(keys, count);
    RadixSortByKey(rows);
    return RowsOf(rows);
}

template <typename Item> std::vector<Item>& ThreadSpareList() {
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
    Free(ThreadSpareList<rg_ZhengShuShuZuLei::Cell>());
    Free(ThreadSpareList<rg_XiaoShuShuZuLei::Cell>());
    Free(ThreadSpareList<rg_ChangZhengShuShuZuLei::Cell>());
    Free(ThreadSpareList<std::uint32_t>());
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
    thread_local std::vector<std::uint32_t> digits;
    const std::size_t n = text.size();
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
        keys.RealKeys.Add(TextOrderKey(text));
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
    std::vector<std::uint32_t> lengths(visited.size());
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

std::vector<std::int32_t> ComputeGridSortOrder(const GridSortKeyLists& keys, bool ascending) {
    std::vector<std::int32_t> order;
    if (!keys.IntKeys.IsEmpty()) {
        order = StableOrder(keys.IntKeys.GetData(), std::size_t(keys.IntKeys.GetCount()));
    } else if (!keys.RealKeys.IsEmpty() && keys.ExactEnds.size() == std::size_t(keys.RealKeys.GetCount())) {
        // The first eight digits of the exact key decide most comparisons
        // in place; the digits after them only between equal beginnings.
        const std::uint8_t* bytes = keys.ExactBytes.data();
        const std::uint32_t* ends = keys.ExactEnds.data();
        const auto begin = [ends](std::uint32_t row) { return row == 0 ? 0u : ends[row - 1]; };
        std::vector<KeyedRow>& rows = ThreadKeyedLists().rows;
        rows.resize(keys.ExactEnds.size());
        for (std::uint32_t i = 0; i < rows.size(); ++i) {
            std::uint64_t head = 0;
            const std::uint32_t from = begin(i);
            for (std::uint32_t d = 0; d < 8; ++d) {
                head = (head << 8) | (from + d < ends[i] ? bytes[from + d] : 0u);
            }
            rows[i] = {head, i};
        }
        RadixSortByKey(rows);
        // Runs of equal beginnings, still in row order, by the whole key.
        const auto less = [bytes, ends, &begin](const KeyedRow& a, const KeyedRow& b) {
            const std::uint32_t lengthA = ends[a.row] - begin(a.row);
            const std::uint32_t lengthB = ends[b.row] - begin(b.row);
            const std::uint32_t common = std::min(lengthA, lengthB);
            const int bytesOrder = common == 0 ? 0 : std::memcmp(bytes + begin(a.row), bytes + begin(b.row), common);
            return bytesOrder != 0 ? bytesOrder < 0 : lengthA < lengthB;
        };
        for (std::size_t first = 0; first < rows.size();) {
            std::size_t last = first + 1;
            bool longer = ends[rows[first].row] - begin(rows[first].row) > 8;
            while (last < rows.size() && rows[last].key == rows[first].key) {
                longer = longer || ends[rows[last].row] - begin(rows[last].row) > 8;
                ++last;
            }
            if (longer) {
                std::stable_sort(rows.begin() + std::ptrdiff_t(first), rows.begin() + std::ptrdiff_t(last), less);
            }
            first = last;
        }
        order = RowsOf(rows);
    } else if (!keys.RealKeys.IsEmpty()) {
        order = StableOrder(keys.RealKeys.GetData(), std::size_t(keys.RealKeys.GetCount()));
    } else if (!keys.Int64Keys.IsEmpty()) {
        order = StableOrder(keys.Int64Keys.GetData(), std::size_t(keys.Int64Keys.GetCount()));
    }
    if (!ascending) {
        std::reverse(order.begin(), order.end());
    }
    return order;
}
