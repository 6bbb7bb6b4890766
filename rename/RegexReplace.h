#pragma once
// The regular-expression replace the regex, wildcard and content rules call:
// the first `count` matches from a start position (all for -1) replaced by a
// replacement that names groups as "$1", "$2" ... The option word is the one
// the rules pass: 8 ignores letter case, 2 lets "^" and "$" match at line
// breaks too. Patterns may write a code unit as "\uhhhh".
//
// Names may hold lone surrogates (undecodable bytes of a file name). They
// take part in a match like any other character (".", "[\s\S]", "*" of a
// wildcard) and come back unchanged.

#include "base/CWString.h"
#include "base/RegexEngine.h"

#include <cstdint>

enum RegexReplaceOption : std::int32_t {
    RegexReplaceMultiLine = 2,
    RegexReplaceIgnoreCase = 8,
};

// Keeps the compiled pattern between rows: a run compiles once, or again
// only when the pattern or the option word changes.
// A rule's compiled pattern, kept between rows and compiled again only when
// the pattern, the option word (8 ignore case, 2 multi-line) or the mapping of
// lone surrogates changes.
class CRulePattern {
public:
    // True when the pattern compiled.
    bool Use(const CWString& pattern, std::int32_t optionWord, bool mapped);
    RegexStatus GetCompileStatus() const noexcept { return m_compileStatus; }
    CRegexEngine& Engine() noexcept { return m_engine; }
    const CRegexEngine& Engine() const noexcept { return m_engine; }

private:
    CRegexEngine m_engine;
    CWString m_pattern;
    std::int32_t m_optionWord = 0;
    bool m_mapped = false;
    bool m_compiled = false;
    RegexStatus m_compileStatus = RegexStatus::NotCompiled;
};

class CRegexReplacer {
public:
    // Matched when something was replaced, NoMatch when nothing was (also
    // for an empty pattern). On any other status (CompileError for a pattern
    // that does not compile, LimitExceeded for a runaway one) `out` is the
    // unchanged subject.
    RegexStatus Replace(const CWString& subject, const CWString& pattern, const CWString& replacement,
                        std::int32_t start, std::int32_t count, std::int32_t optionWord, CWString& out);
    // PCRE2's text of the last compile error, empty otherwise.
    const CWString& GetErrorMessage() const noexcept { return m_rule.Engine().GetErrorMessage(); }

private:
    CRulePattern m_rule;
};

// The engine's complaint about a pattern as a rule would compile it; empty
// when it compiles, and for an empty pattern (which matches nothing).
CWString RegexPatternError(const CWString& pattern, std::int32_t optionWord);

namespace rename_detail {

// Lone surrogates as code points of plane 16 (U+10F800 + the unit's offset
// from D800), so the engine matches them; and back.
bool HasLoneSurrogate(std::u16string_view text) noexcept;
bool HasSurrogatePlaceholder(std::u16string_view text) noexcept;
CWString MapLoneSurrogates(std::u16string_view text);
CWString UnmapLoneSurrogates(std::u16string_view text);
// "\uhhhh" (a UTF-16 code unit by four hexadecimal digits) as the engine's
// "\x{hhhh}"; escaped backslashes and every other escape stay.
CWString TranslateUnicodeEscapes(std::u16string_view pattern);

} // namespace rename_detail
