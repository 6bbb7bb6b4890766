#pragma once
// The program's main regular-expression layer: all matches of a pattern with
// their group texts, a plain match test, wildcards turned into patterns and
// lone line breaks normalised. Patterns run on the platform's PCRE2 engine
// with its default options (case-sensitive, "^" and "$" at the text's ends,
// "." not across line breaks). A pattern that does not compile matches
// nothing; a runaway pattern is stopped by the engine's limits and matches
// nothing either.

#include "base/Arrays.h"
#include "base/BoxedValues.h"
#include "base/CBaseObject.h"
#include "base/CWString.h"
#include "base/RegexEngine.h"

#include <cstdint>

// One match of MatchAll.
class rg_DeelxPiPeiJieGuoLei : public CBaseObject {
    RG_OBJECT(rg_DeelxPiPeiJieGuoLei, CBaseObject, u"rg_tarsk_app::rg_DeelxPiPeiJieGuoLei")

public:
    void CopyFrom(const rg_DeelxPiPeiJieGuoLei& other);
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    CWString MatchText;
    // Group 1 first; an unset group reads as empty text.
    rg_WenBenShuZuLei GroupTexts;
    // MatchAll leaves the three below at their defaults.
    std::int32_t MatchPosition = -1;
    std::int32_t MatchLength = 0;
    std::int32_t MatchEnd = -1;
};

class rg_QiaolunZhengZeBiaoDaShiDeelxLei : public CBaseObject {
    RG_OBJECT(rg_QiaolunZhengZeBiaoDaShiDeelxLei, CBaseObject, u"rg_tarsk_app::rg_QiaolunZhengZeBiaoDaShiDeelxLei")

public:
    rg_QiaolunZhengZeBiaoDaShiDeelxLei() = default;
    // A copy takes the texts and results but runs its own engine.
    rg_QiaolunZhengZeBiaoDaShiDeelxLei(const rg_QiaolunZhengZeBiaoDaShiDeelxLei& other);
    rg_QiaolunZhengZeBiaoDaShiDeelxLei& operator=(const rg_QiaolunZhengZeBiaoDaShiDeelxLei& other);
    ~rg_QiaolunZhengZeBiaoDaShiDeelxLei() override = default;

    // Replaces Results with every match of the pattern in the subject, in
    // subject order; returns their number (0 for none, for a pattern that does
    // not compile and for a match stopped by the engine's limits).
    std::int32_t MatchAll(const CWString& subject, const CWString& pattern);
    // Whether the pattern matches anywhere in the subject; Results stay.
    bool IsMatch(const CWString& subject, const CWString& pattern);
    // MatchText of the first stored match; `position` (unless omitted: nullptr
    // or a null object) receives its MatchPosition. Without a stored match the
    // text is empty and the position -1.
    CWString FirstMatchText(rg_ZhengShuLei* position = nullptr) const;
    // Group text `index` (0 for group 1) of the first stored match; empty when
    // there is no stored match or no such group.
    CWString FirstMatchGroup(std::int32_t index) const;

    // How the last MatchAll or IsMatch ended: Matched, NoMatch, CompileError or LimitExceeded.
    RegexStatus GetLastStatus() const noexcept { return m_lastStatus; }

    void CopyFields(const rg_QiaolunZhengZeBiaoDaShiDeelxLei& other);
    void CopyFrom(const rg_QiaolunZhengZeBiaoDaShiDeelxLei& other) { CopyFields(other); }
    void SaveToStream(ObjectStream& stream) const override;
    void LoadFromStream(ObjectStream& stream) override;

    CWString SpareText1;
    CWString SpareText2;
    CRegexEngine Engine;
    // rg_DeelxPiPeiJieGuoLei records of the last MatchAll, owned.
    CObjectArray Results;

private:
    // Compiles the pattern unless it is the one compiled last.
    bool UsePattern(const CWString& pattern);

    CWString m_compiledPattern;
    bool m_hasCompiled = false;
    RegexStatus m_lastStatus = RegexStatus::NoMatch;
};

// A regular expression for a wildcard text: "\^$+.{}[]=()-" are escaped, "?"
// becomes "[\s\S]?" and "*" becomes "[\s\S]*" (lazy unless greedy), each of
// them a capturing group when capture is set. "|" stays an alternation.
CWString WildcardToPattern(const CWString& text, bool capture, bool greedy);

// Replaces every CR not followed by LF and every LF not preceded by CR with
// `lineBreak`, literally; CR LF pairs stay.
void NormaliseLineBreaks(CWString& text, const CWString& lineBreak);
