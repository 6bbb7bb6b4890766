#pragma once
// The small records of the HTML tag reading: an attribute pair, a position
// record and a character list. Plain values owned by their holder.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CWString.h"
#include "base/ObjectStream.h"

#include <cstdint>

// One attribute word: key and value, lower-cased and trimmed when built from
// a tag.
class rg_QiaolunJianZhiLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunJianZhiLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunJianZhiLei")

public:
    rg_QiaolunJianZhiLei() = default;
    // Both texts trimmed of code units below 33 and U+3000.
    rg_QiaolunJianZhiLei(const CWString& key, const CWString& value);

    void CopyFrom(const rg_QiaolunJianZhiLei& other);
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;
    CWString DumpToText() const override;

    CWString Key;
    CWString Value;
};

// A rectangle with a cell size, or a found element (Start/End). The units of
// Start and End are those of whoever fills them.
class rg_QiaolunWeiZhiLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunWeiZhiLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunWeiZhiLei")

public:
    rg_QiaolunWeiZhiLei() = default;

    void CopyFrom(const rg_QiaolunWeiZhiLei& other) noexcept;
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;
    CWString DumpToText() const override;

    // Non-zero: line counting recomputes Right and Bottom.
    std::int32_t UpdateEdges = 1;
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    // Inclusive edges: Left + Width - 1, Top + Height - 1.
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Extra = 0;
    // Nested start tags of the same name counted while the end tag was matched.
    std::int32_t NestedCount = 0;
    std::int32_t Start = 0;
    std::int32_t End = 0;
};

// The characters of a text, one code unit per element, walked by index.
class rg_QiaolunWenBenQuChanZiLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunWenBenQuChanZiLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunWenBenQuChanZiLei")

public:
    rg_QiaolunWenBenQuChanZiLei() = default;

    void CopyFrom(const rg_QiaolunWenBenQuChanZiLei& other);
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;
    CWString DumpToText() const override;

    rg_ZiFuShuZuLei Chars;
    std::int32_t Count = 0;
};
