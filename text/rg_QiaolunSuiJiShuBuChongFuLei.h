#pragma once
// A source of non-repeating random indices: every value of 0..N comes once,
// in a shuffled order, before any comes again; the next round reshuffles.

#include "base/Arrays.h"
#include "base/CBaseObject.h"

#include <cstdint>

class rg_QiaolunSuiJiShuBuChongFuLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunSuiJiShuBuChongFuLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunSuiJiShuBuChongFuLei")

public:
    // The current shuffled order of 0..N.
    rg_ZhengShuShuZuLei Order;
    // Index in Order of the value returned last; -1 before the first draw.
    std::int32_t Cursor = -1;

    // The next value of a shuffled order of 0..n; -1 for a negative n. The
    // order is rebuilt when it is empty, used up, or made for more values
    // than n allows at the cursor.
    std::int32_t NextIndex(std::int32_t n);

    void CopyFrom(const rg_QiaolunSuiJiShuBuChongFuLei& other);
    // The order, then the cursor.
    void LoadFromStream(ObjectStream& stream) override;
    void SaveToStream(ObjectStream& stream) const override;
};
