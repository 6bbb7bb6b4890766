/*
 * Stores one text per row as length-prefixed UTF-16LE records appended to RowData, and RowOffsets
 * maps each row to its record. ResetRows empties both and puts a leading zero byte in RowData.
 * SetRow appends a record and points the row at it. GetRow decodes the record at the row's offset
 * and treats 0 as no text. Rows are streamed as raw bytes plus offsets, so LoadFromStream and
 * SaveToStream must keep the same field order.
 */
#include "core/rg_QiaolunSuoYinWenBenLei.h"

#include <algorithm>
#include <climits>

namespace {

// A 32-bit little-endian value at a byte offset; bytes beyond the block read as 0.
std::int32_t ReadInt32At(const CMemBlock& block, std::int64_t offset) {
    // The value is built byte by byte, low byte first, so the read does not depend on host byte
    // order or alignment. For example, bytes 06 00 00 00 give 6.
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (offset + i >= 0 && offset + i < block.GetSize()) {
            value |= std::uint32_t(block.GetData()[offset + i]) << (8 * i);
        }
    }
    return static_cast<std::int32_t>(value);
}

} // namespace

void rg_QiaolunSuoYinWenBenLei::ResetRows() {
    if (RowCount >= 1) {
        RowOffsets.RemoveAll();
        RowOffsets.SetSize(RowCount);
    } else {
        RowOffsets.RemoveAll();
    }
    RowData.Clear();
    RowData.AppendByte(0);
    WrittenCount = 0;
    if (RowCount != 0) {
        // The grow step is 10 bytes per row, computed in 64 bits and clamped before the cast. For
        // example, 1000 rows give a step of 10000 bytes.
        RowData.SetGrowStep(
            static_cast<int>(std::clamp<std::int64_t>(std::int64_t(RowCount) * 10, INT32_MIN, INT32_MAX)));
    }
}

void rg_QiaolunSuoYinWenBenLei::SetRow(std::int32_t row, const CWString& text) {
    // INT32_MAX is refused because row + 1 would overflow when RowOffsets is extended.
    if (row < 0 || row == INT32_MAX) {
        return;
    }
    // Offset 0 means "no text": a record must never start there, even
    // without a ResetRows first.
    if (RowData.IsEmpty()) {
        RowData.AppendByte(0);
    }
    // The text is cut at the first zero unit. find returns npos when there is none, and min turns
    // that into the full size.
    const std::u16string_view units = text.View().substr(0, std::min(text.View().find(u'\0'), text.View().size()));
    const std::int64_t byteLength = std::int64_t(units.size()) * 2;
    // start becomes the row's offset; it is at least 1 because RowData begins with a byte.
    const int start = RowData.GetSize();
    // The check keeps the 32-bit length within int range. For example, 3 units make a record of 4
    // + 6 = 10 bytes.
    if (byteLength > INT32_MAX - 4 || !RowData.AppendInt32(static_cast<std::int32_t>(byteLength)) ||
        !RowData.AppendText(units)) {
        // A record that does not fit leaves the row as it was.
        RowData.Resize(start);
        return;
    }
    if (row >= RowOffsets.GetCount()) {
        RowOffsets.SetSize(row + 1);
    }
    // A rewritten row points at its newest record, and each successful write counts again in
    // WrittenCount.
    RowOffsets.SetAt(row, start);
    ++WrittenCount;
}

CWString rg_QiaolunSuoYinWenBenLei::GetRow(std::int32_t row) const {
    const std::int32_t offset = RowOffsets.GetAt(row);
    // Offset 0 is a row without text; reading there would decode the zero
    // byte and the next record's length as a record.
    if (offset <= 0) {
        return CWString();
    }
    const std::int32_t byteLength = ReadInt32At(RowData, offset);
    const std::int64_t begin = std::int64_t(offset) + 4;
    // A negative length is read as 0 and the end is cut to the block size, so a damaged record
    // never reads past RowData. For example, offset 1 and length 6 cover bytes 5 to 10.
    const std::int64_t end = std::min<std::int64_t>(begin + std::max(byteLength, 0), RowData.GetSize());
    if (end <= begin) {
        return CWString();
    }
    const auto* bytes = RowData.GetData() + begin;
    // An odd byte count drops its last byte.
    const std::int64_t unitCount = (end - begin) / 2;
    CWString text;
    text.Reserve(static_cast<int>(unitCount));
    for (std::int64_t i = 0; i < unitCount; ++i) {
        const auto unit = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        // Decoding stops at a zero unit, which SetRow never stores.
        if (unit == 0) {
            break;
        }
        text += unit;
    }
    return text;
}

void rg_QiaolunSuoYinWenBenLei::CopyFrom(const rg_QiaolunSuoYinWenBenLei& other) {
    CBaseObject::CopyFrom(other);
    if (&other == this) {
        return;
    }
    // Every field is taken, so the copy holds the same records, stale ones included.
    RowData.CopyFrom(other.RowData);
    WrittenCount = other.WrittenCount;
    RowOffsets.CopyFrom(other.RowOffsets);
    RowCount = other.RowCount;
}

void rg_QiaolunSuoYinWenBenLei::LoadFromStream(ObjectStream& stream) {
    // Fields are read in the order SaveToStream writes them.
    stream.ReadBytes(RowData);
    stream.ReadInt32(WrittenCount);
    RowOffsets.LoadFromStream(stream);
    stream.ReadInt32(RowCount);
}

void rg_QiaolunSuoYinWenBenLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteBytes(RowData.GetData(), RowData.GetSize());
    stream.WriteInt32(WrittenCount);
    RowOffsets.SaveToStream(stream);
    stream.WriteInt32(RowCount);
}
