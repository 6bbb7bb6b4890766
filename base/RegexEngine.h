#pragma once
// The one regular-expression engine under both regex classes of the program:
// PCRE2 over UTF-16 code units. Positions are code-unit indices. Subjects may
// hold lone surrogates (file names with undecodable bytes): they never match
// any pattern item and never crash a match. Every match runs under a match
// and depth limit, so a runaway pattern fails with LimitExceeded instead of
// hanging the program.

#include "base/CWString.h"

#include <memory>
#include <string_view>

enum RegexOption : unsigned {
    RegexNone = 0,
    RegexIgnoreCase = 1u << 0,
    RegexMultiLine = 1u << 1, // "^" and "$" also at line breaks
    RegexDotAll = 1u << 2,    // "." also matches line breaks
    RegexExtended = 1u << 3,  // white space and "#" comments in the pattern are ignored
};

enum class RegexStatus {
    Matched,
    NoMatch,
    NotCompiled,   // no pattern, or the last Compile failed
    CompileError,  // see GetErrorMessage / GetErrorOffset
    LimitExceeded, // match, depth or memory limit of one match reached
    BadPosition,   // start outside 0..subject length
    Error,         // any other matching failure; see GetErrorMessage
};

class CRegexEngine {
public:
    static constexpr unsigned kDefaultMatchLimit = 10'000'000;
    static constexpr unsigned kDefaultDepthLimit = 1'000'000;

    CRegexEngine();
    ~CRegexEngine();
    CRegexEngine(CRegexEngine&& other) noexcept;
    CRegexEngine& operator=(CRegexEngine&& other) noexcept;
    CRegexEngine(const CRegexEngine&) = delete;
    CRegexEngine& operator=(const CRegexEngine&) = delete;

    // Compiles once for any number of matches. Matched on success, else CompileError.
    RegexStatus Compile(std::u16string_view pattern, unsigned options = RegexNone);
    bool IsCompiled() const noexcept;
    // Limits for each following match (backtracking steps; nesting depth).
    void SetLimits(unsigned matchLimit, unsigned depthLimit);

    // Searches `subject` from code unit `start`. The engine refers to the subject
    // (no copy) until the next Match: it must stay alive and unchanged meanwhile.
    RegexStatus Match(std::u16string_view subject, int start = 0);
    // The match after the current one. After an empty match the same position
    // is tried for a non-empty match first, then the search moves on by one
    // character, so a loop over NextMatch always ends.
    RegexStatus NextMatch();
    bool HasMatch() const noexcept;

    // Capturing groups + 1 (group 0 is the whole match); 0 when not compiled.
    int GetGroupCount() const noexcept;
    // Position of a group of the current match; -1 for an unset group, an
    // index out of range, or no current match.
    int GetGroupPosition(int group) const noexcept;
    int GetGroupEnd(int group) const noexcept;
    int GetGroupLength(int group) const noexcept;
    // Text of a group of the current match; empty where the position is -1.
    CWString GetGroupText(int group) const;
    std::u16string_view GetGroupView(int group) const noexcept;

    // Replaces the first `count` matches at or after `start` (all when count is
    // -1, none when 0). In `replacement`, "$n" and "${n}" insert group n ("$12"
    // takes the longest number that names a group), "$$" a "$"; an unset group
    // inserts nothing; any other "$" is literal. On any status but Matched and
    // NoMatch, `out` is the unchanged subject.
    RegexStatus Replace(std::u16string_view subject, std::u16string_view replacement, CWString& out, int start = 0,
                        int count = -1, int* replaced = nullptr);

    // PCRE2's text for the last failure (compile error or matching error); empty otherwise.
    const CWString& GetErrorMessage() const noexcept;
    // Code-unit offset in the pattern of the last compile error; -1 otherwise.
    int GetErrorOffset() const noexcept;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
