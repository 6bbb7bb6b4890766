#pragma once
// The picture group: icons rendered at one size, by index, each kept next to
// its SVG source so the whole group can be rendered again when the size or
// the font changes. Tracks the largest picture for layout. No window.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CMemBlock.h"
#include "base/ui/rg_WeiTuDuiXiangLei.h"

#include <cstdint>
#include <vector>

class rg_QiaolunTuPianZu : public CBaseObject {
    RG_OBJECT(rg_QiaolunTuPianZu, CBaseObject, u"rg_tarsk_app::rg_QiaolunTuPianZu")

public:
    rg_QiaolunTuPianZu() = default;

    // Header words, maxima, pictures (shared), marks, fixed sizes and sources.
    void CopyFrom(const rg_QiaolunTuPianZu& other);
    // A group equals only itself.
    bool Equals(const CBaseObject* other) const override { return other == this; }
    // The fields in declaration order; a picture travels as PNG bytes.
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // Stores the icon at the index (growing the lists) and renders it at
    // width x height (one of them 0: square). A size of -1 only stores the
    // source (the resource when `source` is empty) for a later RenderAll.
    // With resource 0 and an empty source the stored source is rendered
    // again. Returns the index, or -1 when width and height are both 0.
    int SetPicture(int index, int resourceId, const CMemBlock& source, int width, int height, int noScale,
                   int noRecompute);
    // Renders every stored source again at one size and recomputes the maxima.
    void RenderAll(int width, int height, int noScale);
    void RecomputeMaxSize();
    // FixedWidth / FixedHeight, or the picture's own size.
    int GetPictureWidth(int index) const;
    int GetPictureHeight(int index) const;
    // The picture at the index, sharing its pixels; empty outside the list.
    rg_WeiTuDuiXiangLei GetPicture(int index) const;
    int GetCount() const { return static_cast<int>(Pictures.size()); }

    std::int32_t MaxWidth = 0;
    std::int32_t MaxHeight = 0;
    std::vector<rg_WeiTuDuiXiangLei> Pictures;
    rg_ZhengShuShuZuLei PictureMarks; // read by nothing
    std::int32_t FixedWidth = 0;
    std::int32_t FixedHeight = 0;
    std::vector<CMemBlock> Sources;
};
