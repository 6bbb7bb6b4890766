/*
 * Keeps icons by index, each rendered picture beside the SVG bytes it came from, with a marks
 * array grown alongside them. SetPicture stores and renders one icon. RenderAll renders every
 * stored source again without recomputing the maxima per icon, then calls RecomputeMaxSize once.
 * The size getters prefer FixedWidth and FixedHeight over a picture's own size. Saving writes
 * pictures as PNG bytes and sources as raw bytes. Loading replaces Pictures and Sources only when
 * all their entries were read; fields read before a failure keep their new values.
 */
#include "controls/rg_QiaolunTuPianZu.h"

#include "controls/IconResources.h"

#include "base/ObjectStream.h"
#include "base/ui/Resources.h"
#include "controls/SvgIcons.h"

#include <algorithm>

namespace {} // namespace

void rg_QiaolunTuPianZu::CopyFrom(const rg_QiaolunTuPianZu& other) {
    if (&other == this) {
        return;
    }
    CBaseObject::CopyFrom(other);
    MaxWidth = other.MaxWidth;
    MaxHeight = other.MaxHeight;
    Pictures = other.Pictures;
    PictureMarks.CopyFrom(other.PictureMarks);
    FixedWidth = other.FixedWidth;
    FixedHeight = other.FixedHeight;
    Sources = other.Sources;
}

void rg_QiaolunTuPianZu::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(MaxWidth);
    stream.WriteInt32(MaxHeight);
    // Each list's count is written before its byte blocks, so LoadFromStream knows how many blocks
    // to read.
    stream.WriteInt32(static_cast<std::int32_t>(Pictures.size()));
    for (const rg_WeiTuDuiXiangLei& picture : Pictures) {
        const std::vector<std::uint8_t> png = picture.ToPng();
        stream.WriteBytes(png.data(), static_cast<int>(png.size()));
    }
    PictureMarks.SaveToStream(stream);
    stream.WriteInt32(FixedWidth);
    stream.WriteInt32(FixedHeight);
    stream.WriteInt32(static_cast<std::int32_t>(Sources.size()));
    for (const CMemBlock& source : Sources) {
        stream.WriteBytes(source.GetData(), source.GetSize());
    }
}

void rg_QiaolunTuPianZu::LoadFromStream(ObjectStream& stream) {
    stream.ReadInt32(MaxWidth);
    stream.ReadInt32(MaxHeight);
    std::int32_t count = 0;
    if (!stream.ReadCount(count)) {
        return;
    }
    std::vector<rg_WeiTuDuiXiangLei> pictures;
    for (std::int32_t i = 0; i < count; ++i) {
        CMemBlock png;
        if (!stream.ReadBytes(png)) {
            return;
        }
        pictures.push_back(rg_WeiTuDuiXiangLei::FromBytes(png.GetData(), static_cast<std::size_t>(png.GetSize())));
    }
    PictureMarks.LoadFromStream(stream);
    stream.ReadInt32(FixedWidth);
    stream.ReadInt32(FixedHeight);
    if (!stream.ReadCount(count)) {
        return;
    }
    std::vector<CMemBlock> sources;
    for (std::int32_t i = 0; i < count; ++i) {
        CMemBlock source;
        if (!stream.ReadBytes(source)) {
            return;
        }
        sources.push_back(std::move(source));
    }
    Pictures = std::move(pictures);
    Sources = std::move(sources);
}

int rg_QiaolunTuPianZu::SetPicture(int index, int resourceId, const CMemBlock& source, int width, int height,
                                   int noScale, int noRecompute) {
    // Both sizes 0, or a negative index, returns -1 and changes nothing.
    if ((width == 0 && height == 0) || index < 0) {
        return -1;
    }
    // Index 5 in a group of 2 grows Pictures, Sources and the marks to 6 entries; the new slots
    // stay empty.
    if (index >= GetCount()) {
        const auto size = static_cast<std::size_t>(index) + 1;
        Pictures.resize(size);
        Sources.resize(size);
        while (PictureMarks.GetCount() < static_cast<int>(size)) {
            PictureMarks.Add(0);
        }
    }
    const auto at = static_cast<std::size_t>(index);
    // A zero width takes the height, and a zero height takes the width: (0,32) gives 32x32, (48,0)
    // gives 48x48 and (-1,0) gives -1x-1.
    const int w = width != 0 ? width : height;
    const int h = height != 0 ? height : w;
    CMemBlock svg = source;
    // Store-only path: the picture and the maxima are left unchanged, and RenderAll later draws
    // this source.
    if (w == -1 || h == -1) {
        if (svg.IsEmpty()) {
            svg = IconResourceBytes(resourceId);
        }
        Sources[at] = std::move(svg);
        return index;
    }
    // This is the path RenderAll uses: resource 0 with no source renders the stored source again.
    // An empty slot is returned untouched.
    if (resourceId == 0 && svg.IsEmpty()) {
        svg = Sources[at];
        if (svg.IsEmpty()) {
            return index;
        }
    }
    CMemBlock bytes;
    RenderSvgIcon(bytes, resourceId, svg, w, h, kIconFormatPng, noScale, 0);
    Pictures[at] = PictureFromBytes(bytes);
    PictureMarks.SetAt(index, 0);
    Sources[at] = std::move(svg);
    // RenderAll passes 1 here and computes the maxima once after the whole loop.
    if (!noRecompute) {
        RecomputeMaxSize();
    }
    return index;
}

void rg_QiaolunTuPianZu::RenderAll(int width, int height, int noScale) {
    for (int i = 0; i < static_cast<int>(Sources.size()); ++i) {
        SetPicture(i, 0, CMemBlock(), width, height, noScale, 1);
    }
    RecomputeMaxSize();
}

// Width and height are maximised separately, so pictures of 16x48 and 32x16 give 32x48. With a
// fixed size set, that size becomes the maximum whenever the group is not empty; an empty group
// gives 0x0.
void rg_QiaolunTuPianZu::RecomputeMaxSize() {
    MaxWidth = 0;
    MaxHeight = 0;
    for (int i = 0; i < GetCount(); ++i) {
        MaxHeight = std::max(MaxHeight, GetPictureHeight(i));
        MaxWidth = std::max(MaxWidth, GetPictureWidth(i));
    }
}

// Out-of-range indexes give 0 unless a fixed size is set, which is returned for any index.
int rg_QiaolunTuPianZu::GetPictureWidth(int index) const {
    if (FixedWidth != 0) {
        return FixedWidth;
    }
    return index >= 0 && index < GetCount() ? Pictures[static_cast<std::size_t>(index)].GetWidth() : 0;
}

int rg_QiaolunTuPianZu::GetPictureHeight(int index) const {
    if (FixedHeight != 0) {
        return FixedHeight;
    }
    return index >= 0 && index < GetCount() ? Pictures[static_cast<std::size_t>(index)].GetHeight() : 0;
}

rg_WeiTuDuiXiangLei rg_QiaolunTuPianZu::GetPicture(int index) const {
    return index >= 0 && index < GetCount() ? Pictures[static_cast<std::size_t>(index)] : rg_WeiTuDuiXiangLei();
}
