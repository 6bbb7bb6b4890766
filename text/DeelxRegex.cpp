/*
 * Wraps a regex engine in an object that keeps every match of the last MatchAll as
 * rg_DeelxPiPeiJieGuoLei records, and adds two free helpers that build pattern text and normalise
 * line breaks. MatchAll and IsMatch both go through UsePattern, which compiles only when the
 * pattern differs from the cached one, and both set m_lastStatus. FirstMatchText and
 * FirstMatchGroup read only Results, so they report the last MatchAll even after later IsMatch
 * calls. Copies and streams carry the spare texts and results but never the compiled pattern. A
 * copy compiles afresh on first use, while an object assigned to keeps its own engine and cache
 * together.
 */
#include "text/DeelxRegex.h"

#include "base/ObjectStream.h"

#include <string>

void rg_DeelxPiPeiJieGuoLei::CopyFrom(const rg_DeelxPiPeiJieGuoLei& other) {
    CBaseObject::CopyFrom(other);
    MatchText = other.MatchText;
    GroupTexts.CopyFrom(other.GroupTexts);
    MatchPosition = other.MatchPosition;
    MatchLength = other.MatchLength;
    MatchEnd = other.MatchEnd;
}

// The field order here must mirror LoadFromStream.
void rg_DeelxPiPeiJieGuoLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteText(MatchText.View());
    GroupTexts.SaveToStream(stream);
    stream.WriteInt32(MatchPosition);
    stream.WriteInt32(MatchLength);
    stream.WriteInt32(MatchEnd);
}

void rg_DeelxPiPeiJieGuoLei::LoadFromStream(ObjectStream& stream) {
    stream.ReadText(MatchText);
    GroupTexts.LoadFromStream(stream);
    stream.ReadInt32(MatchPosition);
    stream.ReadInt32(MatchLength);
    stream.ReadInt32(MatchEnd);
}

rg_QiaolunZhengZeBiaoDaShiDeelxLei::rg_QiaolunZhengZeBiaoDaShiDeelxLei(const rg_QiaolunZhengZeBiaoDaShiDeelxLei& other)
    : CBaseObject(other) {
    // The copy's engine starts empty with m_hasCompiled false, so its first match compiles the
    // pattern.
    CopyFields(other);
}

rg_QiaolunZhengZeBiaoDaShiDeelxLei&
rg_QiaolunZhengZeBiaoDaShiDeelxLei::operator=(const rg_QiaolunZhengZeBiaoDaShiDeelxLei& other) {
    CopyFields(other);
    return *this;
}

void rg_QiaolunZhengZeBiaoDaShiDeelxLei::CopyFields(const rg_QiaolunZhengZeBiaoDaShiDeelxLei& other) {
    if (this == &other) {
        return;
    }
    CBaseObject::CopyFrom(other);
    SpareText1 = other.SpareText1;
    SpareText2 = other.SpareText2;
    Results.CopyFrom(other.Results);
}

bool rg_QiaolunZhengZeBiaoDaShiDeelxLei::UsePattern(const CWString& pattern) {
    // The evaluator asks with the same few patterns again and again.
    if (!m_hasCompiled || m_compiledPattern != pattern) {
        m_compiledPattern = pattern;
        m_hasCompiled = true;
        Engine.Compile(pattern.View(), RegexNone);
    }
    // A pattern that failed to compile stays cached, so repeating it skips Compile and fails here
    // again.
    if (!Engine.IsCompiled()) {
        m_lastStatus = RegexStatus::CompileError;
        return false;
    }
    return true;
}

std::int32_t rg_QiaolunZhengZeBiaoDaShiDeelxLei::MatchAll(const CWString& subject, const CWString& pattern) {
    // Cleared first, so every early return leaves no results.
    Results.RemoveAll();
    if (!UsePattern(pattern)) {
        return 0;
    }
    RegexStatus status = Engine.Match(subject.View(), 0);
    // The count includes group 0, the whole match, which goes to MatchText; groups 1 onward go to
    // GroupTexts.
    const int groups = Engine.GetGroupCount();
    while (status == RegexStatus::Matched) {
        auto* record = new rg_DeelxPiPeiJieGuoLei;
        record->MatchText = Engine.GetGroupText(0);
        record->GroupTexts.Reserve(groups - 1);
        for (int group = 1; group < groups; ++group) {
            record->GroupTexts.Add(Engine.GetGroupText(group));
        }
        Results.Add(record);
        status = Engine.NextMatch();
    }
    m_lastStatus = status;
    if (status != RegexStatus::NoMatch) {
        // Stopped by a limit: a partial list would pass for the whole one.
        Results.RemoveAll();
        return 0;
    }
    // With two matches the loop ends on NoMatch, the status becomes Matched and 2 is returned.
    // With none, it stays NoMatch.
    m_lastStatus = Results.IsEmpty() ? RegexStatus::NoMatch : RegexStatus::Matched;
    return Results.GetCount();
}

bool rg_QiaolunZhengZeBiaoDaShiDeelxLei::IsMatch(const CWString& subject, const CWString& pattern) {
    if (!UsePattern(pattern)) {
        return false;
    }
    // Results are not touched, so FirstMatchText and FirstMatchGroup still report the last
    // MatchAll.
    m_lastStatus = Engine.Match(subject.View(), 0);
    return m_lastStatus == RegexStatus::Matched;
}

CWString rg_QiaolunZhengZeBiaoDaShiDeelxLei::FirstMatchText(rg_ZhengShuLei* position) const {
    const auto* first = Results.GetAs<rg_DeelxPiPeiJieGuoLei>(0);
    if (position && !position->IsNullObject()) {
        position->Value = first ? first->MatchPosition : -1;
    }
    return first ? first->MatchText : CWString();
}

CWString rg_QiaolunZhengZeBiaoDaShiDeelxLei::FirstMatchGroup(std::int32_t index) const {
    const auto* first = Results.GetAs<rg_DeelxPiPeiJieGuoLei>(0);
    if (!first || index < 0 || index >= first->GroupTexts.GetCount()) {
        return CWString();
    }
    return first->GroupTexts.GetAt(index);
}

void rg_QiaolunZhengZeBiaoDaShiDeelxLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteText(SpareText1.View());
    // The engine carries no state worth keeping: it moves nothing.
    Results.SaveToStream(stream);
    stream.WriteText(SpareText2.View());
}

void rg_QiaolunZhengZeBiaoDaShiDeelxLei::LoadFromStream(ObjectStream& stream) {
    stream.ReadText(SpareText1);
    std::int32_t count = 0;
    if (stream.ReadCount(count)) {
        CObjectArray loaded;
        // One record at a time, so a bogus count ends with the stream's bytes.
        for (std::int32_t i = 0; i < count && stream.IsGood(); ++i) {
            auto* record = new rg_DeelxPiPeiJieGuoLei;
            loaded.Add(record);
            record->LoadFromStream(stream);
        }
        // Results change only when every record was read; otherwise the previous results stay.
        if (stream.IsGood()) {
            Results = std::move(loaded);
        }
    }
    // Read whatever happened to the records, in the order SaveToStream writes.
    stream.ReadText(SpareText2);
}

CWString WildcardToPattern(const CWString& text, bool capture, bool greedy) {
    static constexpr std::u16string_view kEscaped = u"\\^$+.{}[]=()-";
    std::u16string out;
    // Twice the length covers a text made entirely of escaped units. Wildcards grow more and may
    // make the string reallocate.
    out.reserve(static_cast<size_t>(text.GetLength()) * 2);
    for (const char16_t c : text.View()) {
        if (c == u'?' || c == u'*') {
            if (capture) {
                out += u'(';
            }
            // For "a*.txt" with capture set and greedy clear, this gives "a([\s\S]*?)\.txt".
            out += c == u'?' ? u"[\\s\\S]?" : u"[\\s\\S]*";
            if (c == u'*' && !greedy) {
                out += u'?';
            }
            if (capture) {
                out += u')';
            }
        } else {
            if (kEscaped.find(c) != std::u16string_view::npos) {
                out += u'\\';
            }
            out += c;
        }
    }
    return CWString(out);
}

void NormaliseLineBreaks(CWString& text, const CWString& lineBreak) {
    const std::u16string_view in = text.View();
    // A text without CR or LF is left untouched.
    if (in.find_first_of(u"\r\n") == std::u16string_view::npos) {
        return;
    }
    std::u16string out;
    out.reserve(in.size() + in.size() / 8);
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        // With lineBreak "\r\n", "a\rb\r\nc\n" becomes "a\r\nb\r\nc\r\n".
        if (c == u'\r' && i + 1 < in.size() && in[i + 1] == u'\n') {
            out += u"\r\n";
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            out += lineBreak.View();
        } else {
            out += c;
        }
    }
    text = CWString(out);
}
