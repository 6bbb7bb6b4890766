#pragma once
// One reference variable of the numbering rule's name template, such as
// "[随机数字,6]" or "[顺序词组]": every occurrence in the template becomes one
// record when a run starts, and each record gives a fresh value for every row.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CWString.h"
#include "text/rg_QiaolunSuiJiShuBuChongFuLei.h"

#include <cstdint>

// The variable's kind, told by the first characters of its text.
enum RandomTextKind : std::int32_t {
    RandomWordGroupKind = 0,     // "随机词组"
    SequentialWordGroupKind = 1, // "顺序词组"
    RandomTextOfKinds = 2,       // "随机文字"
    RandomDigitsKind = 3,        // "随机数字"
    RandomLettersKind = 4,       // "随机字母"
    RandomAlnumKind = 5,         // "随机数母"
    RandomCommonHanKind = 6,     // "随机汉字"
    RandomSurnameKind = 7,       // "随机百家姓"
    RandomFrequentHanKind = 8,   // "随机最常用汉字"
    RandomSecondaryHanKind = 9,  // "随机次常用汉字"
};

class rg_YinYongBianLiangShuJuLei : public CBaseObject {
    RG_OBJECT(rg_YinYongBianLiangShuJuLei, CBaseObject, u"rg_tarsk_app::rg_YinYongBianLiangShuJuLei")

public:
    rg_YinYongBianLiangShuJuLei() = default;

    void CopyFrom(const rg_YinYongBianLiangShuJuLei& other);
    // The six fields in declared order.
    bool Equals(const CBaseObject* other) const override;
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    // The value for the next row. Word groups and sequences advance once
    // per call, whether or not the value is used.
    CWString NextValue();

    // Fields, in declared order.
    std::int32_t Kind = RandomWordGroupKind;
    CWString ReferenceText;      // "[" + the variable's text + "]"
    rg_WenBenShuZuLei Arguments; // split at "，" and ","
    rg_WenBenShuZuLei Words;     // the word group of kinds 0 and 1
    rg_QiaolunSuiJiShuBuChongFuLei RandomSource;
    std::int32_t SequenceIndex = -1; // the entry used last by kind 1
};

// The kind of a bracketed template text, or -1 when it is no reference
// variable; `prefixLength` receives the length of the matched prefix.
std::int32_t FindReferenceKind(const CWString& text, std::int32_t& prefixLength);

// The entries of a word group: lines split at every CR and LF, trimmed of
// code units up to U+0020 and U+3000, empty ones dropped.
rg_WenBenShuZuLei SplitWordGroup(const CWString& text);

// One record per reference variable of the template, left to right (the
// array owns them); word groups as typed by the user.
void BuildReferenceVariables(CObjectArray& variables, const CWString& nameTemplate, const CWString& randomWordGroup,
                             const CWString& sequentialWordGroup);

// For each record in order: its next value replaces the first occurrence of
// its reference text in `name` (nothing when there is none).
void PutReferenceVariables(CObjectArray& variables, CWString& name);
