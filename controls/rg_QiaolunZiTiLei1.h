#pragma once
// The font description: reads and writes a FontText ("face, size, bold,
// italic, underline, strikeout, angle"). A plain value; it owns no native
// font (the default FontText is rg_ui::kDefaultFontText). Its flags accept
// "真", "true" (any case) and "1"; the window layer's own conversion
// (base/ui/NativeFont.h) accepts only "1". Every FontText the program writes
// uses "1"/"0", so both agree on those.

#include "base/CBaseObject.h"
#include "base/CWString.h"

#include <cstdint>

class rg_QiaolunZiTiLei1 : public CBaseObject {
    RG_OBJECT(rg_QiaolunZiTiLei1, CBaseObject, u"rg_tarsk_app::rg_QiaolunZiTiLei1")

public:
    rg_QiaolunZiTiLei1() = default;

    // Sets the seven described fields from a FontText; Extra keeps its value.
    void FromText(const CWString& fontText);
    // "face, size, bold, italic, underline, strikeout, angle", flags as "1"/"0".
    CWString ToText() const;

    void CopyFrom(const rg_QiaolunZiTiLei1& other);
    bool Equals(const CBaseObject* other) const override;
    // The face name as a text, then Size .. Extra as 4 bytes each.
    void LoadFromStream(ObjectStream& stream) override;
    void SaveToStream(ObjectStream& stream) const override;

    CWString FaceName = CWString::Const(u"微软雅黑");
    std::int32_t Size = 11;
    std::int32_t Bold = 0;
    std::int32_t Italic = 0;
    std::int32_t Underline = 0;
    std::int32_t Strikeout = 0;
    std::int32_t Angle = 0; // tenths of a degree
    std::int32_t Extra = 0; // carried by no text
};
