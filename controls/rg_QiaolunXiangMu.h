#pragma once
// One entry of an owner-drawn combo box: its text, value, icon index and
// heading colour, as read from a ComboItemList line.

#include "base/CBaseObject.h"
#include "base/CWString.h"

#include <cstdint>

class rg_QiaolunXiangMu : public CBaseObject {
    RG_OBJECT(rg_QiaolunXiangMu, CBaseObject, u"rg_tarsk_app::rg_QiaolunXiangMu")

public:
    rg_QiaolunXiangMu() = default;

    void CopyFrom(const rg_QiaolunXiangMu& other);
    // The header words, the text and the four integers.
    bool Equals(const CBaseObject* other) const override;
    // Text, then Value, IconIndex, Extra and HeadingColour as 4 bytes each.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // "[-]" draws a separator row.
    bool IsSeparator() const noexcept { return Text == u"[-]"; }
    // A heading cannot be chosen in the list.
    bool IsHeading() const noexcept { return HeadingColour != 0; }

    CWString Text;
    std::int32_t Value = 0;
    std::int32_t IconIndex = 0;
    std::int32_t Extra = 0;         // read by nothing
    std::int32_t HeadingColour = 0; // 0 ordinary, 1 grey heading, 2+ a heading in that COLORREF
};
