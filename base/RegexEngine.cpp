/*
 * Wraps PCRE2's 16-bit API so that one compiled pattern can be searched repeatedly over UTF-16
 * text. Compile builds the code, its JIT form and a match-data block sized for the pattern's
 * groups. Match and NextMatch run it through Impl::Run against a borrowed subject view, and the
 * group getters read positions from the last successful run. Replace drives Match and NextMatch
 * itself, and every match shares one context holding the limits and a per-thread JIT stack.
 */
#include "base/RegexEngine.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Heap limit in KiB, as PCRE2 counts it: 256 MiB per match.
constexpr size_t kHeapLimitKiB = 256 * 1024;

// One JIT stack per thread serves every engine on it: matches on one thread never overlap.
class JitStackHolder {
public:
    JitStackHolder() = default;
    JitStackHolder(const JitStackHolder&) = delete;
    JitStackHolder& operator=(const JitStackHolder&) = delete;
    ~JitStackHolder() { pcre2_jit_stack_free(m_stack); }

    pcre2_jit_stack* Get() {
        if (m_stack == nullptr) {
            // Created on first use, starting at 32 KiB and allowed to grow to 8 MiB; if creation
            // fails, Get returns null and tries again on the next call.
            m_stack = pcre2_jit_stack_create(32 * 1024, 8 * 1024 * 1024, nullptr);
        }
        return m_stack;
    }

private:
    pcre2_jit_stack* m_stack = nullptr;
};

// Has the shape of a PCRE2 JIT stack callback; the argument is unused, and the thread_local holder
// frees the stack when the thread ends.
pcre2_jit_stack* ThreadJitStack(void*) {
    thread_local JitStackHolder holder;
    return holder.Get();
}

CWString ErrorText(int code) {
    PCRE2_UCHAR16 buffer[256];
    const int n = pcre2_get_error_message(code, buffer, sizeof(buffer) / sizeof(buffer[0]));
    // A negative result means no message could be written (unknown code or a buffer too small), so
    // the numeric code is shown instead.
    if (n < 0) {
        return CWString(u"PCRE2 error ").AppendInt(code);
    }
    return CWString(reinterpret_cast<const char16_t*>(buffer), n);
}

PCRE2_SPTR Units(std::u16string_view text) {
    static const char16_t kEmpty[1] = {0};
    // A default-constructed view has a null data pointer; PCRE2 then gets a pointer to an empty
    // buffer instead, with the length still 0.
    return reinterpret_cast<PCRE2_SPTR>(text.data() != nullptr ? text.data() : kEmpty);
}

// A parsed replacement: literal runs and group references in order.
struct ReplacementPiece {
    int group; // -1 for a literal run
    size_t offset;
    size_t length;
};

// Turns the replacement into pieces, merging adjacent literal text into one run, so "a$$b" becomes
// the single literal "a$b". Group numbers are accepted only below groupCount, which counts group
// 0.
std::vector<ReplacementPiece> ParseReplacement(std::u16string_view r, int groupCount, std::u16string& literals) {
    std::vector<ReplacementPiece> pieces;
    auto addLiteral = [&](std::u16string_view text) {
        if (text.empty()) {
            return;
        }
        if (!pieces.empty() && pieces.back().group < 0) {
            pieces.back().length += text.size();
        } else {
            pieces.push_back({-1, literals.size(), text.size()});
        }
        literals.append(text);
    };
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    size_t i = 0;
    while (i < r.size()) {
        const size_t dollar = r.find(u'$', i);
        if (dollar == std::u16string_view::npos) {
            addLiteral(r.substr(i));
            break;
        }
        addLiteral(r.substr(i, dollar - i));
        i = dollar + 1;
        if (i < r.size() && r[i] == u'$') {
            addLiteral(u"$");
            ++i;
            continue;
        }
        if (i < r.size() && r[i] == u'{') {
            size_t j = i + 1;
            long long n = 0;
            // At most six digits are taken inside braces, which keeps n far from overflow; for
            // "${12}" with groupCount 5, n is 12, the test below fails and "$" is emitted as a
            // literal, leaving "{12}" to be copied as text.
            while (j < r.size() && isDigit(r[j]) && j - i <= 6) {
                n = n * 10 + (r[j] - u'0');
                ++j;
            }
            if (j > i + 1 && j < r.size() && r[j] == u'}' && n < groupCount) {
                pieces.push_back({static_cast<int>(n), 0, 0});
                i = j + 1;
                continue;
            }
            addLiteral(u"$");
            continue;
        }
        // Longest run of digits that still names a group: "$10" with one group is group 1 and "0".
        int best = -1;
        size_t bestEnd = i;
        long long n = 0;
        for (size_t j = i; j < r.size() && isDigit(r[j]) && j - i < 6; ++j) {
            n = n * 10 + (r[j] - u'0');
            if (n < groupCount) {
                best = static_cast<int>(n);
                bestEnd = j + 1;
            }
        }
        if (best >= 0) {
            pieces.push_back({best, 0, 0});
            i = bestEnd;
        } else {
            // A "$" followed by no usable digits, including a trailing "$", stays literal, and
            // scanning resumes right after it.
            addLiteral(u"$");
        }
    }
    return pieces;
}

} // namespace

struct CRegexEngine::Impl {
    Impl() {
        context = pcre2_match_context_create(nullptr);
        if (context != nullptr) {
            pcre2_jit_stack_assign(context, ThreadJitStack, nullptr);
            pcre2_set_heap_limit(context, kHeapLimitKiB);
            // SetLimits later overrides these two on the same context; the heap limit stays fixed.
            pcre2_set_match_limit(context, kDefaultMatchLimit);
            pcre2_set_depth_limit(context, kDefaultDepthLimit);
        }
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        ReleasePattern();
        pcre2_match_context_free(context);
    }

    void ReleasePattern() {
        pcre2_match_data_free(matchData);
        pcre2_code_free(code);
        matchData = nullptr;
        code = nullptr;
        groupCount = 0;
        hasMatch = false;
    }

    RegexStatus Run(size_t start, uint32_t flags) {
        // Cleared before matching, so a failed run never leaves the getters reading a stale
        // ovector.
        hasMatch = false;
        const int rc = pcre2_match(code, Units(subject), subject.size(), start, flags, matchData, context);
        if (rc >= 0) {
            hasMatch = true;
            return RegexStatus::Matched;
        }
        if (rc == PCRE2_ERROR_NOMATCH) {
            return RegexStatus::NoMatch;
        }
        // Only real failures record a message; a plain no-match leaves the previous message as it
        // was.
        errorMessage = ErrorText(rc);
        switch (rc) {
        case PCRE2_ERROR_MATCHLIMIT:
        case PCRE2_ERROR_DEPTHLIMIT:
        case PCRE2_ERROR_HEAPLIMIT:
        case PCRE2_ERROR_JIT_STACKLIMIT:
        case PCRE2_ERROR_NOMEMORY:
            return RegexStatus::LimitExceeded;
        default:
            return RegexStatus::Error;
        }
    }

    // Start of the next search after an empty match at `at`: one character on.
    size_t StepOver(size_t at) const {
        // Without this, an empty match before a surrogate pair would restart the search between
        // its halves; a lone high surrogate advances by one unit.
        if (at + 1 < subject.size() && IsHighSurrogate(subject[at]) && IsLowSurrogate(subject[at + 1])) {
            return at + 2;
        }
        return at + 1;
    }

    pcre2_code* code = nullptr;
    pcre2_match_data* matchData = nullptr;
    pcre2_match_context* context = nullptr;
    int groupCount = 0;
    // Borrowed view of the caller's subject, set by Match and read by Run and the group getters.
    std::u16string_view subject;
    bool hasMatch = false;
    CWString errorMessage;
    int errorOffset = -1;
};

CRegexEngine::CRegexEngine() : m_impl(std::make_unique<Impl>()) {}
CRegexEngine::~CRegexEngine() = default;
// A moved-from engine has a null m_impl; Compile recreates it, and the other members treat it as
// not compiled.
CRegexEngine::CRegexEngine(CRegexEngine&& other) noexcept = default;
CRegexEngine& CRegexEngine::operator=(CRegexEngine&& other) noexcept = default;

RegexStatus CRegexEngine::Compile(std::u16string_view pattern, unsigned options) {
    if (!m_impl) {
        m_impl = std::make_unique<Impl>();
    }
    Impl& d = *m_impl;
    // Dropping the old pattern first means a failed compile leaves the engine reporting
    // NotCompiled rather than running the previous pattern.
    d.ReleasePattern();
    d.errorMessage.Empty();
    d.errorOffset = -1;

    // Invalid UTF-16 in subjects (lone surrogates) is allowed and never matched.
    uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (options & RegexIgnoreCase) {
        flags |= PCRE2_CASELESS;
    }
    if (options & RegexMultiLine) {
        flags |= PCRE2_MULTILINE;
    }
    if (options & RegexDotAll) {
        flags |= PCRE2_DOTALL;
    }
    if (options & RegexExtended) {
        flags |= PCRE2_EXTENDED;
    }
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    d.code = pcre2_compile(Units(pattern), pattern.size(), flags, &errorCode, &errorOffset, nullptr);
    if (d.code == nullptr) {
        d.errorMessage = ErrorText(errorCode);
        d.errorOffset = static_cast<int>(errorOffset);
        return RegexStatus::CompileError;
    }
    // JIT is an optimisation only: without it the interpreter runs the same pattern.
    pcre2_jit_compile(d.code, PCRE2_JIT_COMPLETE);
    d.matchData = pcre2_match_data_create_from_pattern(d.code, nullptr);
    uint32_t captures = 0;
    pcre2_pattern_info(d.code, PCRE2_INFO_CAPTURECOUNT, &captures);
    // Group 0 is added to the capture count, so a pattern with two groups gives 3.
    d.groupCount = static_cast<int>(captures) + 1;
    // A context that failed to allocate in the constructor is reported here, after the pattern
    // itself compiled.
    if (d.matchData == nullptr || d.context == nullptr) {
        d.ReleasePattern();
        d.errorMessage = ErrorText(PCRE2_ERROR_NOMEMORY);
        return RegexStatus::CompileError;
    }
    return RegexStatus::Matched;
}

bool CRegexEngine::IsCompiled() const noexcept {
    return m_impl && m_impl->code != nullptr;
}

void CRegexEngine::SetLimits(unsigned matchLimit, unsigned depthLimit) {
    if (m_impl && m_impl->context != nullptr) {
        pcre2_set_match_limit(m_impl->context, matchLimit);
        pcre2_set_depth_limit(m_impl->context, depthLimit);
    }
}

RegexStatus CRegexEngine::Match(std::u16string_view subject, int start) {
    if (!IsCompiled()) {
        return RegexStatus::NotCompiled;
    }
    Impl& d = *m_impl;
    d.hasMatch = false;
    // The subject is stored before the position check, so after BadPosition the old subject is no
    // longer referenced.
    d.subject = subject;
    if (start < 0 || static_cast<size_t>(start) > subject.size()) {
        return RegexStatus::BadPosition;
    }
    return d.Run(static_cast<size_t>(start), 0);
}

RegexStatus CRegexEngine::NextMatch() {
    if (!IsCompiled()) {
        return RegexStatus::NotCompiled;
    }
    Impl& d = *m_impl;
    if (!d.hasMatch) {
        return RegexStatus::NoMatch;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(d.matchData);
    const size_t end = ov[1];
    if (end > ov[0]) {
        // A non-empty match is followed by a plain search from its end: in "aXbX" with pattern
        // "X", the first match ends at 2 and the next search starts there.
        return d.Run(end, 0);
    }
    // An empty match: a non-empty one may still start at the same place.
    const RegexStatus again = d.Run(end, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED);
    // With invalid UTF in the subject PCRE2 10.42 lets an anchored match jump to the next
    // valid fragment; only a match right here counts.
    if (again == RegexStatus::Matched && pcre2_get_ovector_pointer(d.matchData)[0] == end) {
        return again;
    }
    if (again != RegexStatus::Matched && again != RegexStatus::NoMatch) {
        return again;
    }
    const size_t next = d.StepOver(end);
    // Stepping from an empty match at the very end goes past size(), which ends the iteration.
    if (next > d.subject.size()) {
        return RegexStatus::NoMatch;
    }
    return d.Run(next, 0);
}

bool CRegexEngine::HasMatch() const noexcept {
    return m_impl && m_impl->hasMatch;
}

int CRegexEngine::GetGroupCount() const noexcept {
    return m_impl ? m_impl->groupCount : 0;
}

int CRegexEngine::GetGroupPosition(int group) const noexcept {
    if (!HasMatch() || group < 0 || group >= m_impl->groupCount) {
        return -1;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_impl->matchData);
    const PCRE2_SIZE start = ov[2 * group];
    // PCRE2_UNSET marks a group that took no part in the match, e.g. group 1 of "(a)|b" matching
    // "b".
    return start == PCRE2_UNSET ? -1 : static_cast<int>(start);
}

int CRegexEngine::GetGroupEnd(int group) const noexcept {
    if (GetGroupPosition(group) < 0) {
        return -1;
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(m_impl->matchData);
    // With \K the end can lie before the start; the group is then empty.
    return static_cast<int>(std::max(ov[2 * group], ov[2 * group + 1]));
}

int CRegexEngine::GetGroupLength(int group) const noexcept {
    const int position = GetGroupPosition(group);
    return position < 0 ? 0 : GetGroupEnd(group) - position;
}

std::u16string_view CRegexEngine::GetGroupView(int group) const noexcept {
    const int position = GetGroupPosition(group);
    if (position < 0) {
        return {};
    }
    return m_impl->subject.substr(static_cast<size_t>(position), static_cast<size_t>(GetGroupLength(group)));
}

CWString CRegexEngine::GetGroupText(int group) const {
    return CWString(GetGroupView(group));
}

RegexStatus CRegexEngine::Replace(std::u16string_view subject, std::u16string_view replacement, CWString& out,
                                  int start, int count, int* replaced) {
    if (replaced != nullptr) {
        *replaced = 0;
    }
    RegexStatus status = Match(subject, start);
    if (status != RegexStatus::Matched && status != RegexStatus::NoMatch) {
        out = CWString(subject);
        return status;
    }
    std::u16string literals;
    // Parsed once per call against the compiled group count; an unusable reference such as "$9"
    // with one group stays literal text.
    const std::vector<ReplacementPiece> pieces = ParseReplacement(replacement, GetGroupCount(), literals);
    std::u16string built;
    size_t copied = 0;
    int done = 0;
    while (status == RegexStatus::Matched && (count < 0 || done < count)) {
        // Clamping to copied keeps the copy range from going backwards when a match reported
        // through \K starts before the previous end.
        const size_t position = std::max(copied, static_cast<size_t>(GetGroupPosition(0)));
        built.append(subject.substr(copied, position - copied));
        for (const ReplacementPiece& piece : pieces) {
            if (piece.group < 0) {
                built.append(literals, piece.offset, piece.length);
            } else {
                built.append(GetGroupView(piece.group));
            }
        }
        // copied never decreases; for "a1b22" with "(\d+)" and "<$1>" it becomes 2, then 5, giving
        // "a<1>b<22>".
        copied = std::max(copied, static_cast<size_t>(GetGroupEnd(0)));
        ++done;
        // No search past the last wanted match: it could only fail.
        if (count >= 0 && done >= count) {
            break;
        }
        status = NextMatch();
    }
    if (status != RegexStatus::Matched && status != RegexStatus::NoMatch) {
        out = CWString(subject);
        return status;
    }
    // Covers count 0 and a subject without matches: out is the subject and the status is NoMatch.
    if (done == 0) {
        out = CWString(subject);
        return RegexStatus::NoMatch;
    }
    // Text after the last replaced match, including any matches that count left alone, is copied
    // unchanged.
    built.append(subject.substr(copied));
    out = CWString(built);
    if (replaced != nullptr) {
        *replaced = done;
    }
    return RegexStatus::Matched;
}

const CWString& CRegexEngine::GetErrorMessage() const noexcept {
    // Returned by reference, so a moved-from engine needs a static empty string to refer to.
    static const CWString kNone;
    return m_impl ? m_impl->errorMessage : kNone;
}

int CRegexEngine::GetErrorOffset() const noexcept {
    return m_impl ? m_impl->errorOffset : -1;
}
