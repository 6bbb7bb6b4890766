#pragma once
// The text array: many texts kept end to end in one buffer, with an offset
// and a length per item, read back by index (with an optional common prefix)
// or drawn in random order without repeats. Folder listings hold their file
// names in it, two allocations for a whole folder.
//
// Not locked: one thread at a time.

#include "base/CBaseObject.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/Sets.h"
#include "text/rg_QiaolunSuiJiShuBuChongFuLei.h"

#include <cstdint>

class rg_QiaolunWenBenShuZuLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunWenBenShuZuLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunWenBenShuZuLei")

public:
    // All item texts, without separators.
    CWString Buffer;
    // Put in front of every item read back; empty means none.
    CWString Prefix;
    // Per item two 32-bit values: offset and length in Buffer, in code units.
    CMemBlock Spans;
    // Length of Buffer, the offset of the next item.
    std::int32_t TotalLength = 0;
    // Length of the last appended item.
    std::int32_t LastLength = 0;
    // Picks made by NextRandom while OnePass is set.
    std::int32_t PickCount = -1;
    // The no-repeat random order of item indices.
    rg_QiaolunSuiJiShuBuChongFuLei Shuffle;
    // NextRandom stops after one pass over the items.
    std::int32_t OnePass = 0;
    // Emptied by Clear; nothing else uses it.
    rg_ZhengShuHaXiJi ValueSet;

    // The item count: 8 bytes of Spans per item.
    std::int32_t GetCount() const noexcept { return Spans.GetSize() / 8; }

    // Empties the array; `expected` (0: no hint) is the number of items about
    // to be appended and sets the growth steps.
    void Clear(std::int32_t expected);
    // Adds one item: the text up to its first zero unit.
    void Append(const CWString& text);
    // The item with Prefix in front; past the end Prefix alone, and empty
    // text for a negative index.
    CWString GetItem(std::int32_t index) const;
    // The next item in no-repeat random order with Prefix in front; empty
    // when there is none, and after one pass while OnePass is set.
    CWString NextRandom();

    // The member copy of every field, Shuffle through its own copy.
    void CopyFields(const rg_QiaolunWenBenShuZuLei& other);
    void CopyFrom(const rg_QiaolunWenBenShuZuLei& other) { CopyFields(other); }
    void LoadFromStream(ObjectStream& stream) override;
    void SaveToStream(ObjectStream& stream) const override;

private:
    // Growth step of Buffer in code units (0: none) and what was reserved for it.
    std::int32_t m_bufferStep = 0;
    std::int32_t m_bufferReserved = 0;
};
