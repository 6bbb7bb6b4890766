#pragma once
// One header column of the grid: its title, its width in logical pixels
// (0 hides it) and the index of its header icon (-1 none).

#include "base/CBaseObject.h"
#include "base/CWString.h"

#include <cstdint>

class rg_QiaolunChaoLieKuangBiaoTouLie : public CBaseObject {
    RG_OBJECT(rg_QiaolunChaoLieKuangBiaoTouLie, CBaseObject, u"rg_tarsk_app::rg_QiaolunChaoLieKuangBiaoTouLie")

public:
    CWString Title;
    std::int32_t Width = 200;
    std::int32_t HeaderIcon = -1;

    void CopyFrom(const rg_QiaolunChaoLieKuangBiaoTouLie& other);
    // Title, width and icon equal.
    bool Equals(const CBaseObject* other) const override;
    // The title, then the two integers.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;
};
