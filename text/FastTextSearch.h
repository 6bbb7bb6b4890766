#pragma once
// An inverted index over one text: for every code unit the ascending list of
// its positions, so that a search only visits the positions of the word's
// own characters. Build once, search many times; searches change nothing
// and may run on several threads at once over one built index.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CWString.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

class rg_QiaolunKuaiSuXinZhaoWenBenLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunKuaiSuXinZhaoWenBenLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunKuaiSuXinZhaoWenBenLei")

public:
    rg_QiaolunKuaiSuXinZhaoWenBenLei() { ListSlots.fill(0); }

    // Indexes the text (A-Z folded to a-z with foldCase), replacing any earlier index.
    void BuildIndex(const CWString& text, bool foldCase);
    // First occurrence at or after `start` (negative counts as 0), or -1.
    std::int32_t Find(std::u16string_view text, std::int32_t start) const;
    // Any mode: 1 at the first keyword found, which goes to `keyword`. All
    // mode: 1 when every keyword is found (the last one goes to `keyword`).
    // An empty list gives 0 and leaves `keyword` alone.
    std::int32_t FindKeywords(const rg_WenBenShuZuLei& keywords, bool allMode, CWString& keyword) const;

    void CopyFrom(const rg_QiaolunKuaiSuXinZhaoWenBenLei& other);
    // The lists compare by identity: an index equals only itself.
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    std::int32_t IndexedLength = 0;
    bool FoldCase = false;
    // Per code unit value: its list's index in PositionLists, 0 when absent.
    std::array<std::int32_t, 65536> ListSlots;
    // Entry 0 is an empty placeholder; the others hold ascending positions.
    CObjectArray PositionLists;

private:
    void Clear();
    const std::vector<std::int32_t>* ListOf(char16_t unit) const;
};

// Replaces every occurrence of `find` (non-overlapping, from the left) and
// returns the caret moved by the change in UTF-8 bytes of the occurrences
// before it. The caret is a UTF-8 byte offset; -1 gives 0. `replaced`
// (unless nullptr) receives the number of occurrences replaced.
std::int32_t FastReplaceAll(CWString& text, const CWString& find, const CWString& replacement, bool foldCase,
                            std::int32_t caret, std::int32_t* replaced = nullptr);
