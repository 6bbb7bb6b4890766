#pragma once
// A JSON node of the reusable library, kept only as a held object: nothing in
// the program reads or writes its fields. Copies clone the children, so two
// nodes never share one; a node equals only itself.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CMemBlock.h"

#include <cstdint>

class rg_QiaolunJSONJieDian : public CBaseObject {
    RG_OBJECT(rg_QiaolunJSONJieDian, CBaseObject, u"rg_tarsk_app::rg_QiaolunJSONJieDian")

public:
    std::int32_t Value1 = 0;
    std::int32_t Value2 = 0;
    std::int32_t Value3 = 0;
    CMemBlock Data;
    // Owned child objects.
    CObjectArray Children;

    void CopyFrom(const rg_QiaolunJSONJieDian& other);
    // Same class and header, equal integers and bytes, and the very same
    // child array: so only the object itself.
    bool Equals(const CBaseObject* other) const override;
    // The three integers, the bytes, then the children.
    void LoadFromStream(ObjectStream& stream) override;
    void SaveToStream(ObjectStream& stream) const override;
};
