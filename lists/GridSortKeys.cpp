#include "lists/GridSortKeys.h"

#include "base/NumberText.h"
#include "base/OleDate.h"
#include "text/NumberTexts.h"
#include "text/PathText.h"
#include "text/RangeLists.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

// Rows in ascending key order; equal keys keep their order.
template <typename Less> std::vector<std::int32_t> StableOrder(std::size_t count, Less less) {
    std::vector<std::int32_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

} // namespace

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

void ExtractGridSortKey(const CMemBlock& record, std::int32_t column, std::int32_t kind, GridSortKeyLists& keys,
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

std::vector<std::int32_t> ComputeGridSortOrder(const GridSortKeyLists& keys, bool ascending) {
    std::vector<std::int32_t> order;
    if (!keys.IntKeys.IsEmpty()) {
        const auto* k = keys.IntKeys.GetData();
        order = StableOrder(std::size_t(keys.IntKeys.GetCount()),
                            [k](std::int32_t a, std::int32_t b) { return k[a] < k[b]; });
    } else if (!keys.RealKeys.IsEmpty() && keys.ExactEnds.size() == std::size_t(keys.RealKeys.GetCount())) {
        const std::uint8_t* bytes = keys.ExactBytes.data();
        const std::uint32_t* ends = keys.ExactEnds.data();
        order = StableOrder(keys.ExactEnds.size(), [bytes, ends](std::int32_t a, std::int32_t b) {
            const std::uint8_t* beginA = bytes + (a == 0 ? 0 : ends[a - 1]);
            const std::uint8_t* beginB = bytes + (b == 0 ? 0 : ends[b - 1]);
            return std::lexicographical_compare(beginA, bytes + ends[a], beginB, bytes + ends[b]);
        });
    } else if (!keys.RealKeys.IsEmpty()) {
        // NaN (a cell reading "nan") goes first, so the order stays total.
        const double* k = keys.RealKeys.GetData();
        order = StableOrder(std::size_t(keys.RealKeys.GetCount()), [k](std::int32_t a, std::int32_t b) {
            const bool nanA = std::isnan(k[a]);
            const bool nanB = std::isnan(k[b]);
            if (nanA || nanB) {
                return nanA && !nanB;
            }
            return k[a] < k[b];
        });
    } else if (!keys.Int64Keys.IsEmpty()) {
        const auto* k = keys.Int64Keys.GetData();
        order = StableOrder(std::size_t(keys.Int64Keys.GetCount()),
                            [k](std::int32_t a, std::int32_t b) { return k[a] < k[b]; });
    }
    if (!ascending) {
        std::reverse(order.begin(), order.end());
    }
    return order;
}
