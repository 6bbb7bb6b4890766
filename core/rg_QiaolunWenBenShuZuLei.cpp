/*
 * Holds a list of texts in one shared CWString, with an 8-byte span per item in Spans giving its
 * offset and length in code units. Clear resets everything and sets growth steps from an expected
 * count. Append writes the span first, then adds the text, reserving Buffer in whole steps.
 * GetItem reads a span back, puts Prefix in front and clips it to Buffer. NextRandom draws indices
 * from Shuffle and, while OnePass is set, stops after GetCount picks, which it counts in
 * PickCount.
 */
#include "core/rg_QiaolunWenBenShuZuLei.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A 32-bit little-endian value at a byte offset; bytes beyond the block read as 0.
std::int32_t ReadInt32At(const CMemBlock& block, std::int64_t offset) {
    // Missing bytes stay 0, so a read past the end of Spans gives 0.
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        if (offset + i >= 0 && offset + i < block.GetSize()) {
            bytes[i] = block.GetData()[offset + i];
        }
    }
    return static_cast<std::int32_t>(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                                     std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24);
}

std::int32_t ClampedProduct(std::int32_t count, std::int32_t factor) {
    // The product is taken in 64 bits and capped at INT32_MAX. For example, 50,000,000 items times
    // 50 gives INT32_MAX rather than a wrapped value.
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t(count) * factor, INT32_MAX));
}

} // namespace

void rg_QiaolunWenBenShuZuLei::Clear(std::int32_t expected) {
    Buffer = CWString();
    // The reservation is reset with the buffer, so the next Append reserves again.
    m_bufferReserved = 0;
    Spans.Free();
    TotalLength = 0;
    if (expected != 0) {
        // The design's step for the pairs is 2 bytes per expected item (not 8);
        // CMemBlock still grows geometrically beyond it.
        Spans.SetGrowStep(ClampedProduct(expected, 2));
        // For example, 1000 expected items give a step of 50000 units. A negative count gives step
        // 0, and Append then never calls Reserve.
        m_bufferStep = expected > 0 ? ClampedProduct(expected, 50) : 0;
    }
    // It starts at -1, so the first counted pick raises it to 0.
    PickCount = -1;
    if (!Shuffle.Order.IsEmpty()) {
        Shuffle.Order.RemoveAll();
    }
    if (!ValueSet.IsEmpty()) {
        ValueSet.Clear();
    }
}

void rg_QiaolunWenBenShuZuLei::Append(const CWString& text) {
    const std::u16string_view units = text.View().substr(0, std::min(text.View().find(u'\0'), text.View().size()));
    const auto length = static_cast<std::int32_t>(units.size());
    LastLength = length;
    std::uint8_t pair[8];
    // The offset is TotalLength before this item is added. For example, "ab" and then "cde" get
    // the spans (0,2) and (2,3).
    const std::uint32_t offset = static_cast<std::uint32_t>(TotalLength);
    const std::uint32_t size = static_cast<std::uint32_t>(length);
    for (int i = 0; i < 4; ++i) {
        pair[i] = static_cast<std::uint8_t>(offset >> (8 * i));
        pair[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    }
    // The span goes in first; if that fails, the text is not added, so Spans and Buffer stay in
    // step.
    if (!Spans.Append(pair, 8)) {
        return;
    }
    const std::int64_t needed = std::int64_t(Buffer.GetLength()) + length;
    if (m_bufferStep > 0 && needed > m_bufferReserved) {
        // The reservation grows by a whole step, or to the need if that is larger, and is capped
        // below INT32_MAX. For example, step 500, reserved 500 and need 520 give 1000.
        m_bufferReserved = static_cast<std::int32_t>(std::min<std::int64_t>(
            INT32_MAX - 1, std::max<std::int64_t>(needed, std::int64_t(m_bufferReserved) + m_bufferStep)));
        Buffer.Reserve(m_bufferReserved);
    }
    Buffer.Append(units);
    TotalLength += length;
}

CWString rg_QiaolunWenBenShuZuLei::GetItem(std::int32_t index) const {
    if (index < 0) {
        return CWString();
    }
    // Beyond Spans, ReadInt32At gives 0 for both values, so the length test below fails and only
    // Prefix is returned.
    const std::int64_t at = std::int64_t(index) * 8;
    const std::int32_t offset = ReadInt32At(Spans, at);
    const std::int32_t length = ReadInt32At(Spans, at + 4);
    CWString item = Prefix;
    // Spans from a stream may point anywhere: take only what Buffer holds.
    if (offset >= 0 && length > 0 && offset < Buffer.GetLength()) {
        // For example, offset 8 and length 10 with a Buffer of length 12 take 4 units.
        item.Append(Buffer.View().substr(static_cast<std::size_t>(offset),
                                         static_cast<std::size_t>(std::min(length, Buffer.GetLength() - offset))));
    }
    return item;
}

CWString rg_QiaolunWenBenShuZuLei::NextRandom() {
    const std::int32_t count = GetCount();
    if (count == 0) {
        return CWString();
    }
    if (OnePass != 0) {
        // With 3 items, the picks at counts 0, 1 and 2 go through, and the fourth call reaches 3
        // and returns nothing.
        ++PickCount;
        if (PickCount >= count) {
            // Stays at count, so later calls keep returning nothing.
            PickCount = count;
            return CWString();
        }
    }
    const std::int32_t index = Shuffle.NextIndex(count - 1);
    // A result of -1 from Shuffle gives empty text.
    return index == -1 ? CWString() : GetItem(index);
}

void rg_QiaolunWenBenShuZuLei::CopyFields(const rg_QiaolunWenBenShuZuLei& other) {
    CBaseObject::CopyFrom(other);
    if (&other == this) {
        return;
    }
    Buffer = other.Buffer;
    Prefix = other.Prefix;
    Spans.CopyFrom(other.Spans);
    TotalLength = other.TotalLength;
    LastLength = other.LastLength;
    PickCount = other.PickCount;
    Shuffle.CopyFrom(other.Shuffle);
    OnePass = other.OnePass;
    ValueSet.CopyFrom(other.ValueSet);
    m_bufferStep = other.m_bufferStep;
    // It is zeroed, so the next Append with a step calls Reserve again for this Buffer.
    m_bufferReserved = 0;
}

void rg_QiaolunWenBenShuZuLei::LoadFromStream(ObjectStream& stream) {
    // m_bufferStep is neither written nor read, so a loaded array keeps its own step.
    stream.ReadText(Buffer);
    stream.ReadText(Prefix);
    stream.ReadBytes(Spans);
    stream.ReadInt32(TotalLength);
    stream.ReadInt32(LastLength);
    stream.ReadInt32(PickCount);
    Shuffle.LoadFromStream(stream);
    stream.ReadInt32(OnePass);
    ValueSet.LoadFromStream(stream);
    m_bufferReserved = 0;
}

void rg_QiaolunWenBenShuZuLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteText(Buffer.View());
    stream.WriteText(Prefix.View());
    stream.WriteBytes(Spans.GetData(), Spans.GetSize());
    stream.WriteInt32(TotalLength);
    stream.WriteInt32(LastLength);
    stream.WriteInt32(PickCount);
    Shuffle.SaveToStream(stream);
    stream.WriteInt32(OnePass);
    ValueSet.SaveToStream(stream);
}
