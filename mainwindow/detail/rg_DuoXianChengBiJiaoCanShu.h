#pragma once
// The comparison record of the duplicate comparison: the driver fills it for
// one reference, every task of that reference gets its address. Tasks read
// the reference fields without locks (the driver changes them only while no
// task of the reference exists) and write ReferenceListed under ResultLock and
// ReferenceFeature under FeatureLock.

#include "base/CBaseObject.h"
#include "base/CWString.h"
#include "base/Sets.h"
#include "text/FastTextSearch.h"

#include <cstdint>

class rg_DuoXianChengBiJiaoCanShu : public CBaseObject {
    RG_OBJECT(rg_DuoXianChengBiJiaoCanShu, CBaseObject, u"rg_tarsk_app::rg_DuoXianChengBiJiaoCanShu")

public:
    void CopyFrom(const rg_DuoXianChengBiJiaoCanShu& other);
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    rg_QiaolunKuaiSuXinZhaoWenBenLei SearchIndex;
    std::int32_t SimilarityThreshold = 0;
    std::int32_t ReferenceIndex = 0;
    CWString ReferenceText;
    std::int64_t ReferenceLength = 0;
    std::int32_t ReferenceListed = 0;
    std::int64_t ReferenceFeature = 0;
    CWString ProgressCaption;
    rg_ZhengShuHaXiJi ReferenceChars;
    std::int32_t ContentKind = 0;
};
