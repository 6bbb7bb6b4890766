#pragma once
// The line reader: hands out the lines of a text in memory one at a time.
// Assign Text, call SetSeparator (empty: detect CR LF, CR or LF), then call
// ReadLine while Position <= LastIndex.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CWString.h"

#include <cstdint>

class rg_QiaolunDouRuYiHangLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunDouRuYiHangLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunDouRuYiHangLei")

public:
    // Fixes the separator, leaves the list mode and rewinds to the start of Text.
    void SetSeparator(const CWString& separator);
    // The next line; `separator`, when given, receives what ended it (empty
    // for a last line that ran to the end of the text).
    void ReadLine(CWString& line, CWString* separator = nullptr);
    void ReadLine(CWString& line, CWString& separator) { ReadLine(line, &separator); }

    void CopyFrom(const rg_QiaolunDouRuYiHangLei& other);
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    std::int32_t Position = 0;
    CWString Text;
    CWString Separator;
    std::int32_t LastIndex = 0;
    std::int32_t SeparatorLength = 0;
    rg_WenBenShuZuLei Separators;
    bool UseSeparatorList = false;
    std::int32_t LineEnd = 0;
    std::int32_t ProbePosition = 0;
};
