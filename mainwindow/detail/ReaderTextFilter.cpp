/*
 * Decides whether a file's text passes the read's text filter, either by looking for a keyword
 * list or by matching a compiled wildcard or regular-expression pattern. SetKeywords and
 * UsePattern prepare the state, then Test is called once per file. UsePattern keeps the last
 * compiled pattern, so repeated calls with the same text do not compile again.
 */
#include "mainwindow/detail/ReaderTextFilter.h"

#include "text/DeelxRegex.h"

namespace reader_detail {

namespace {

// Subjects at least this long with several keywords are indexed once and the
// keywords looked up in the index; shorter ones are searched directly.
constexpr std::size_t kIndexFrom = 4096;

} // namespace

ReaderTextFilter::ReaderTextFilter() = default;
ReaderTextFilter::~ReaderTextFilter() = default;

void ReaderTextFilter::SetKeywords(const rg_WenBenShuZuLei& keywords, bool allKeywords, bool noKeyword) {
    m_keywords = keywords;
    m_allKeywords = allKeywords;
    m_noKeyword = noKeyword;
}

CWString ReaderTextFilter::UsePattern(std::int32_t mode, const CWString& text) {
    // Modes 3 and 4 share kind 3, and modes 5 and 6 share kind 5, so switching between normal and
    // reverse keeps the compiled pattern; Test applies the reverse.
    const std::int32_t kind = mode <= 4 ? 3 : 5;
    if (m_patternMode == kind && m_patternText == text) {
        return m_error;
    }
    m_patternMode = kind;
    m_patternText = text;
    // Option word 2 of the filters: "^" and "$" also at line breaks.
    const CWString pattern = kind == 3 ? WildcardToPattern(text, false, false) : text;
    m_compiled = m_engine.Compile(pattern.View(), RegexMultiLine) == RegexStatus::Matched;
    m_error = m_compiled ? CWString() : m_engine.GetErrorMessage();
    // A failed compile always returns a non-empty message, because an empty result means the
    // pattern can be used.
    if (!m_compiled && m_error.IsEmpty()) {
        m_error = CWString(u"?");
    }
    return m_error;
}

bool ReaderTextFilter::FindKeywords(std::u16string_view subject) {
    const int count = m_keywords.GetCount();
    if (count == 0) {
        return false;
    }
    // Only a subject of kIndexFrom code units or more, with two or more keywords, goes through the
    // index, which is rebuilt for each such subject.
    if (subject.size() >= kIndexFrom && count > 1) {
        if (!m_index) {
            m_index = std::make_unique<rg_QiaolunKuaiSuXinZhaoWenBenLei>();
        }
        m_index->BuildIndex(CWString(subject), false);
        CWString found;
        return m_index->FindKeywords(m_keywords, m_allKeywords, found) != 0;
    }
    // The first keyword whose presence differs from m_allKeywords decides: the any-mode stops at
    // the first hit, the all-mode at the first miss. If none decides, the any-mode found nothing
    // and the all-mode found every keyword.
    for (int i = 0; i < count; ++i) {
        const bool found = subject.find(m_keywords.GetAt(i).View()) != std::u16string_view::npos;
        if (found != m_allKeywords) {
            return found;
        }
    }
    return m_allKeywords;
}

TextVerdict ReaderTextFilter::Test(std::int32_t mode, std::u16string_view subject) {
    if (mode < 3 || mode > 6) {
        return FindKeywords(subject) != m_noKeyword ? TextVerdict::Pass : TextVerdict::Fail;
    }
    if (!m_compiled) {
        return TextVerdict::Fail;
    }
    const RegexStatus status = m_engine.Match(subject);
    if (status == RegexStatus::Matched || status == RegexStatus::NoMatch) {
        const bool reverse = mode == 4 || mode == 6;
        return (status == RegexStatus::Matched) != reverse ? TextVerdict::Pass : TextVerdict::Fail;
    }
    // Every engine status other than Matched and NoMatch is taken as a limit hit.
    return TextVerdict::LimitHit;
}

} // namespace reader_detail
