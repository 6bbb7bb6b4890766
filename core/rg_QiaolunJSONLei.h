#pragma once
// A JSON document of the reusable library, kept only as a held object (every
// tree box holds one): its root node, two integers and a text. A document
// equals only itself.

#include "base/CBaseObject.h"
#include "base/CWString.h"
#include "core/rg_QiaolunJSONJieDian.h"

#include <cstdint>

class rg_QiaolunJSONLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunJSONLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunJSONLei")

public:
    rg_QiaolunJSONJieDian Root;
    std::int32_t Value1 = 0;
    CWString Text;
    std::int32_t Value2 = 0;

    void CopyFrom(const rg_QiaolunJSONLei& other);
    // Same class and header, equal integers and text, and the very same root.
    bool Equals(const CBaseObject* other) const override;
    // The root, the two integers (first, second), then the text.
    void LoadFromStream(ObjectStream& stream) override;
    void SaveToStream(ObjectStream& stream) const override;
};
