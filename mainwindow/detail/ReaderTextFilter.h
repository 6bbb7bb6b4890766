#pragma once
// The text filter of a read: the keyword-list modes (0 any, 1 all, 2 none;
// case-sensitive) and the wildcard (3, 4 reverse) and regular-expression
// (5, 6 reverse) modes. A pattern is compiled when the read starts and again
// only when its text or mode changes during the read; every match runs under
// the engine's limits, so a user's pattern can never hang the window.

#include "base/Arrays.h"
#include "base/CWString.h"
#include "base/RegexEngine.h"
#include "text/FastTextSearch.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace reader_detail {

enum class TextVerdict {
    Pass,
    Fail,
    // The pattern ran into the engine's match limit on this subject: the
    // file fails in every mode, normal and reverse.
    LimitHit,
};

class ReaderTextFilter {
public:
    ReaderTextFilter();
    ~ReaderTextFilter();

    // Keyword-list modes: found means some keyword (all of them with
    // allKeywords) occurs; a file passes when found differs from noKeyword.
    void SetKeywords(const rg_WenBenShuZuLei& keywords, bool allKeywords, bool noKeyword);

    // Pattern modes 3-6: compiles the pattern of the text (wildcards turned
    // into a pattern in modes 3 and 4) unless it is the one compiled last.
    // The engine's error message when it does not compile, else empty.
    CWString UsePattern(std::int32_t mode, const CWString& text);

    // Tests the subject in the mode (the selected index of "匹配模式"; any
    // index outside 3-6 is a keyword-list mode). A pattern that did not
    // compile fails every subject.
    TextVerdict Test(std::int32_t mode, std::u16string_view subject);

private:
    bool FindKeywords(std::u16string_view subject);

    rg_WenBenShuZuLei m_keywords;
    bool m_allKeywords = false;
    bool m_noKeyword = false;
    CRegexEngine m_engine;
    std::int32_t m_patternMode = -1; // 3 wildcard, 5 regex; -1 nothing compiled
    CWString m_patternText;
    bool m_compiled = false;
    CWString m_error;
    std::unique_ptr<rg_QiaolunKuaiSuXinZhaoWenBenLei> m_index;
};

} // namespace reader_detail
