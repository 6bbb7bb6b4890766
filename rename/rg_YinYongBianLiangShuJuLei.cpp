/*
 * Holds one reference variable of a name template, such as "[随机数字,6]", and produces its
 * replacement values. BuildReferenceVariables scans the template's bracketed pieces, keeps those
 * starting with a known prefix, and creates one variable each. Each variable stores its kind, full
 * bracketed text and comma-split arguments, plus the word list for word-group kinds.
 * PutReferenceVariables asks each variable for NextValue and replaces the first occurrence of its
 * text in a name. The sequential kind advances SequenceIndex on every call, so the same variables
 * must be reused from name to name for the sequence to progress.
 */
#include "rename/rg_YinYongBianLiangShuJuLei.h"

#include "base/ObjectStream.h"
#include "text/NumberTexts.h"
#include "text/RandomTexts.h"
#include "text/TextServices.h"

#include <string_view>

namespace {

struct KindPrefix {
    std::u16string_view Prefix;
    RandomTextKind Kind;
};

// In the order in which the prefixes are tried.
constexpr KindPrefix kKindPrefixes[] = {
    {u"随机文字", RandomTextOfKinds},
    {u"随机数字", RandomDigitsKind},
    {u"随机字母", RandomLettersKind},
    {u"随机数母", RandomAlnumKind},
    {u"随机汉字", RandomCommonHanKind},
    {u"随机最常用汉字", RandomFrequentHanKind},
    {u"随机次常用汉字", RandomSecondaryHanKind},
    {u"随机百家姓", RandomSurnameKind},
    {u"随机词组", RandomWordGroupKind},
    {u"顺序词组", SequentialWordGroupKind},
};

struct KindLetter {
    char16_t Letter;
    std::int32_t Codes[2]; // RandomCharKind codes; -1 for none
};

// Pool kinds are numbered after RandomCharPoolFirst, so a pool's flag index is that base plus the
// pool's value.
constexpr std::int32_t PoolCode(CharPoolKind pool) {
    return static_cast<std::int32_t>(RandomCharPoolFirst) + static_cast<std::int32_t>(pool);
}

// The character kinds that the second argument of "[随机文字]" names.
constexpr KindLetter kKindLetters[] = {
    {u'数', {RandomCharDigit, -1}},
    {u'小', {RandomCharLower, -1}},
    {u'大', {RandomCharUpper, -1}},
    {u'汉', {PoolCode(CharPoolFrequent), PoolCode(CharPoolCommon)}},
    {u'最', {PoolCode(CharPoolFrequent), -1}},
    {u'常', {PoolCode(CharPoolCommon), -1}},
    {u'次', {PoolCode(CharPoolSecondary), -1}},
    {u'姓', {PoolCode(CharPoolSurnames), -1}},
    {u'十', {PoolCode(CharPoolNumerals), -1}},
    {u'亿', {PoolCode(CharPoolNumeralsUnits), -1}},
};

// Every code unit up to 0x20 (controls and space) counts as blank, and so does ideographic space
// 0x3000.
bool IsWordBlank(char16_t c) {
    return c <= 0x20 || c == 0x3000;
}

// Exactly `count` arguments: missing ones empty, extra ones dropped.
void FitArguments(rg_WenBenShuZuLei& arguments, int count) {
    // With count 2, the argument list {"6"} becomes {"6", ""}; with three arguments, the third is
    // removed.
    while (arguments.GetCount() < count) {
        arguments.Add(CWString());
    }
    if (arguments.GetCount() > count) {
        arguments.RemoveAt(count, arguments.GetCount() - count);
    }
}

// The length bounds of the first argument; 0 and 0 mean 8.
void LengthBounds(const rg_WenBenShuZuLei& arguments, std::int32_t& low, std::int32_t& high) {
    ParseNumberRange(arguments.GetAt(0), low, high, CWString(u"-"));
    if (low == 0 && high == 0) {
        low = high = 8;
    }
}

RandomCharFlags KindsNamedBy(const CWString& names) {
    RandomCharFlags flags{};
    // An empty second argument means digits, lower and upper letters, and the frequent pool.
    if (names.IsEmpty()) {
        flags[RandomCharDigit] = flags[RandomCharLower] = flags[RandomCharUpper] = true;
        flags[PoolCode(CharPoolFrequent)] = true;
        return flags;
    }
    // Each listed letter found anywhere in the text adds its codes, and other characters are
    // ignored. For example, "大汉" sets upper plus the frequent and common pools.
    for (const KindLetter& letter : kKindLetters) {
        if (names.Find(letter.Letter) < 0) {
            continue;
        }
        for (const std::int32_t code : letter.Codes) {
            if (code >= 0) {
                flags[static_cast<std::size_t>(code)] = true;
            }
        }
    }
    return flags;
}

void SplitArguments(rg_WenBenShuZuLei& arguments, std::u16string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        // Both the ASCII and the full-width comma split, and empty pieces are kept. n commas give
        // n+1 arguments: ",十" gives "" and "十", and empty text gives one empty argument.
        if (i == text.size() || text[i] == u',' || text[i] == u'，') {
            arguments.Add(CWString(text.substr(start, i - start)));
            start = i + 1;
        }
    }
}

} // namespace

void rg_YinYongBianLiangShuJuLei::CopyFrom(const rg_YinYongBianLiangShuJuLei& other) {
    CBaseObject::CopyFrom(other);
    Kind = other.Kind;
    ReferenceText = other.ReferenceText;
    Arguments = other.Arguments;
    Words = other.Words;
    RandomSource.CopyFrom(other.RandomSource);
    SequenceIndex = other.SequenceIndex;
}

bool rg_YinYongBianLiangShuJuLei::Equals(const CBaseObject* other) const {
    const auto* that = SameClass(this, other);
    if (!that) {
        return false;
    }
    return HeaderEquals(*that) && Kind == that->Kind && ReferenceText == that->ReferenceText &&
           Arguments.Equals(&that->Arguments) && Words.Equals(&that->Words) &&
           RandomSource.Order.Equals(&that->RandomSource.Order) && RandomSource.Cursor == that->RandomSource.Cursor &&
           SequenceIndex == that->SequenceIndex;
}

// Fields are written in the order LoadFromStream reads them, so both must change together.
void rg_YinYongBianLiangShuJuLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(Kind);
    stream.WriteText(ReferenceText.View());
    Arguments.SaveToStream(stream);
    Words.SaveToStream(stream);
    RandomSource.SaveToStream(stream);
    stream.WriteInt32(SequenceIndex);
}

void rg_YinYongBianLiangShuJuLei::LoadFromStream(ObjectStream& stream) {
    stream.ReadInt32(Kind);
    stream.ReadText(ReferenceText);
    Arguments.LoadFromStream(stream);
    Words.LoadFromStream(stream);
    RandomSource.LoadFromStream(stream);
    stream.ReadInt32(SequenceIndex);
}

CWString rg_YinYongBianLiangShuJuLei::NextValue() {
    std::int32_t low = 0;
    std::int32_t high = 0;
    switch (Kind) {
    case RandomWordGroupKind: {
        const int n = Words.GetCount();
        // An empty word list yields empty text.
        return n >= 1 ? Words.GetAt(RandomSource.NextIndex(n - 1)) : CWString();
    }
    case SequentialWordGroupKind: {
        const int n = Words.GetCount();
        if (n < 1) {
            return CWString();
        }
        // The index is incremented before use and wrapped to 0 at n. Starting from 0 with three
        // words, the calls give entries 1, 2, 0, 1, and so on.
        if (++SequenceIndex >= n) {
            SequenceIndex = 0;
        }
        return Words.GetAt(SequenceIndex);
    }
    case RandomTextOfKinds:
        // Two arguments are used: the length range and the kind letters. "[随机文字,8,小数]" arrives as
        // "8" and "小数".
        FitArguments(Arguments, 2);
        LengthBounds(Arguments, low, high);
        return MakeRandomText(low, high, KindsNamedBy(Arguments.GetAt(1)));
    default:
        break;
    }
    // Other kinds use only the length argument; any extra arguments are cut from Arguments itself,
    // not from a copy.
    FitArguments(Arguments, 1);
    LengthBounds(Arguments, low, high);
    switch (Kind) {
    case RandomDigitsKind:
        return MakeRandomAlnumText(low, high, true, false, false);
    case RandomLettersKind:
        return MakeRandomAlnumText(low, high, false, true, true);
    case RandomAlnumKind:
        return MakeRandomAlnumText(low, high, true, true, true);
    case RandomCommonHanKind:
        return MakeRandomPoolText(low, high, CharPoolCommon);
    case RandomSurnameKind:
        return MakeRandomPoolText(low, high, CharPoolSurnames);
    case RandomFrequentHanKind:
        return MakeRandomPoolText(low, high, CharPoolFrequent);
    case RandomSecondaryHanKind:
        return MakeRandomPoolText(low, high, CharPoolSecondary);
    default:
        return CWString();
    }
}

std::int32_t FindReferenceKind(const CWString& text, std::int32_t& prefixLength) {
    for (const KindPrefix& entry : kKindPrefixes) {
        // The first matching prefix wins and its length is reported so the caller can skip it. A
        // piece such as "文件名" matches none and gets -1.
        if (text.StartsWith(entry.Prefix)) {
            prefixLength = static_cast<std::int32_t>(entry.Prefix.size());
            return entry.Kind;
        }
    }
    prefixLength = 0;
    return -1;
}

rg_WenBenShuZuLei SplitWordGroup(const CWString& text) {
    rg_WenBenShuZuLei entries;
    const std::u16string_view view = text.View();
    std::size_t start = 0;
    for (std::size_t i = 0; i <= view.size(); ++i) {
        // Lines split at every CR or LF, so CRLF leaves an empty piece that is dropped with
        // blank-only lines. "甲\r\n 乙 \n\n" gives "甲" and "乙".
        if (i < view.size() && view[i] != u'\r' && view[i] != u'\n') {
            continue;
        }
        std::u16string_view line = view.substr(start, i - start);
        while (!line.empty() && IsWordBlank(line.front())) {
            line.remove_prefix(1);
        }
        while (!line.empty() && IsWordBlank(line.back())) {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            entries.Add(CWString(line));
        }
        start = i + 1;
    }
    return entries;
}

void BuildReferenceVariables(CObjectArray& variables, const CWString& nameTemplate, const CWString& randomWordGroup,
                             const CWString& sequentialWordGroup) {
    variables.RemoveAll();
    rg_WenBenShuZuLei pieces;
    ExtractAllBetween(pieces, nameTemplate, CWString(u"["), CWString(u"]"));
    for (int i = 0; i < pieces.GetCount(); ++i) {
        const CWString& text = pieces.GetAt(i);
        std::int32_t prefixLength = 0;
        const std::int32_t kind = FindReferenceKind(text, prefixLength);
        if (kind < 0) {
            continue;
        }
        auto* variable = new rg_YinYongBianLiangShuJuLei();
        variables.Add(variable);
        variable->Kind = kind;
        if (kind == RandomWordGroupKind) {
            variable->Words = SplitWordGroup(randomWordGroup);
        } else if (kind == SequentialWordGroupKind) {
            variable->Words = SplitWordGroup(sequentialWordGroup);
        }
        // The full bracketed text is what PutReferenceVariables searches for in each name.
        variable->ReferenceText = CWString(u"[") + text + u"]";
        // Any one character after the prefix separates the arguments.
        if (text.GetLength() >= prefixLength + 2) {
            // For "随机数字,6", the prefix length is 4 and the text length 6, so "6" is split. Plain
            // "[随机数字]" keeps no arguments, and NextValue's FitArguments supplies the empty one.
            SplitArguments(variable->Arguments, text.View().substr(static_cast<std::size_t>(prefixLength) + 1));
        }
    }
}

void PutReferenceVariables(CObjectArray& variables, CWString& name) {
    for (CBaseObject* object : variables) {
        auto* variable = dynamic_cast<rg_YinYongBianLiangShuJuLei*>(object);
        // Objects of other classes in the array are skipped.
        if (!variable) {
            continue;
        }
        // A value is drawn even when the reference is absent from the name, so a sequential group
        // still advances.
        const CWString value = variable->NextValue();
        // Only the first occurrence is replaced. Two identical references make two variables, each
        // replacing the next remaining one in turn.
        const int at = name.Find(variable->ReferenceText.View());
        if (at >= 0) {
            name.Remove(at, variable->ReferenceText.GetLength());
            name.Insert(at, value.View());
        }
    }
}
