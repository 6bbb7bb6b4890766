#include "rename/RegexReplace.h"

#include <cstdio>

namespace rename_detail {

namespace {

constexpr char32_t kPlaceholderBase = 0x10F800;
// The high units of U+10F800..U+10FFFF.
constexpr char16_t kPlaceholderHighFirst = 0xDBFE;
constexpr char16_t kPlaceholderHighLast = 0xDBFF;

// A high surrogate at the end of the text, or one followed by anything but a low surrogate, counts
// as lone.
bool IsPairAt(std::u16string_view text, size_t i) noexcept {
    return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
}

// Calls unit(i) for every unit that is no part of a pair and pair(i) for
// every pair starting at i.
template <typename Unit, typename Pair> void ForEachCharacter(std::u16string_view text, Unit unit, Pair pair) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsPairAt(text, i)) {
            pair(i);
            ++i;
        } else {
            unit(i);
        }
    }
}

bool IsSurrogate(char16_t c) noexcept {
    return c >= 0xD800 && c <= 0xDFFF;
}

bool IsHexDigit(char16_t c) noexcept {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

bool HasLoneSurrogate(std::u16string_view text) noexcept {
    bool found = false;
    ForEachCharacter(
        text, [&](size_t i) { found = found || IsSurrogate(text[i]); }, [](size_t) {});
    return found;
}

bool HasSurrogatePlaceholder(std::u16string_view text) noexcept {
    bool found = false;
    ForEachCharacter(
        text, [](size_t) {},
        [&](size_t i) { found = found || (text[i] >= kPlaceholderHighFirst && text[i] <= kPlaceholderHighLast); });
    return found;
}

CWString MapLoneSurrogates(std::u16string_view text) {
    std::u16string mapped;
    mapped.reserve(text.size() + 8);
    ForEachCharacter(
        text,
        [&](size_t i) {
            if (!IsSurrogate(text[i])) {
                mapped.push_back(text[i]);
                return;
            }
            // Unit D800 to DFFF maps to U+10F800 to U+10FFFF. For example, DC05 becomes U+10FC05,
            // written as the pair DBFF DC05, so every placeholder's high unit is DBFE or DBFF.
            const char32_t point = kPlaceholderBase + (text[i] - 0xD800u) - 0x10000u;
            mapped.push_back(static_cast<char16_t>(0xD800u + (point >> 10)));
            mapped.push_back(static_cast<char16_t>(0xDC00u + (point & 0x3FFu)));
        },
        [&](size_t i) { mapped.append(text.substr(i, 2)); });
    return CWString(mapped);
}

CWString UnmapLoneSurrogates(std::u16string_view text) {
    std::u16string plain;
    plain.reserve(text.size());
    ForEachCharacter(
        text, [&](size_t i) { plain.push_back(text[i]); },
        [&](size_t i) {
            // Pairs with a lower high unit are real characters and are copied unchanged.
            if (text[i] < kPlaceholderHighFirst) {
                plain.append(text.substr(i, 2));
                return;
            }
            // DBFF DC05 decodes to U+10FC05, whose offset 0x405 above the base gives back DC05.
            const char32_t point = 0x10000u + ((text[i] - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
            plain.push_back(static_cast<char16_t>(0xD800u + (point - kPlaceholderBase)));
        });
    return CWString(plain);
}

CWString TranslateUnicodeEscapes(std::u16string_view pattern) {
    // The unit of "\\uhhhh" at i, or -1.
    const auto unitAt = [&](size_t i) -> long {
        // Needs all six units, backslash, u and four hex digits, inside the pattern. A shorter
        // tail is not treated as an escape.
        if (i + 5 >= pattern.size() || pattern[i] != u'\\' || pattern[i + 1] != u'u') {
            return -1;
        }
        long unit = 0;
        for (size_t k = i + 2; k < i + 6; ++k) {
            if (!IsHexDigit(pattern[k])) {
                return -1;
            }
            unit = unit * 16 + (pattern[k] <= u'9' ? pattern[k] - u'0' : (pattern[k] | 0x20) - u'a' + 10);
        }
        return unit;
    };
    std::u16string out;
    out.reserve(pattern.size() + 8);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != u'\\' || i + 1 >= pattern.size()) {
            out.push_back(pattern[i]);
            continue;
        }
        const long unit = unitAt(i);
        if (unit < 0) {
            // Every other escape stays as it is, an escaped backslash included.
            out.append(pattern.substr(i, 2));
            ++i;
            continue;
        }
        long point = unit;
        // This leaves i on the last hex digit, and the loop's ++i steps past it.
        i += 5;
        // A pair written as two escapes is one character.
        const long low = IsHighSurrogate(static_cast<char16_t>(unit)) ? unitAt(i + 1) : -1;
        if (low >= 0 && IsLowSurrogate(static_cast<char16_t>(low))) {
            point = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
        }
        char hex[16];
        std::snprintf(hex, sizeof hex, "\\x{%lX}", point);
        for (const char* c = hex; *c; ++c) {
            out.push_back(static_cast<char16_t>(*c));
        }
    }
    return CWString(out);
}

} // namespace rename_detail

using namespace rename_detail;

bool CRulePattern::Use(const CWString& pattern, std::int32_t optionWord, bool mapped) {
    if (!m_compiled || m_pattern != pattern || m_optionWord != optionWord || m_mapped != mapped) {
        unsigned options = RegexNone;
        // Only bits 8 and 2 reach the engine. The whole word still keys the cache, so any other
        // bit change also recompiles.
        if (optionWord & RegexReplaceIgnoreCase) {
            options |= RegexIgnoreCase;
        }
        if (optionWord & RegexReplaceMultiLine) {
            options |= RegexMultiLine;
        }
        const CWString translated =
            TranslateUnicodeEscapes(mapped ? MapLoneSurrogates(pattern.View()).View() : pattern.View());
        m_compileStatus = m_engine.Compile(translated.View(), options);
        m_pattern = pattern;
        m_optionWord = optionWord;
        m_mapped = mapped;
        // This is set even when compiling fails, so a bad pattern is compiled once and its status
        // is returned for every later row.
        m_compiled = true;
    }
    return m_compileStatus == RegexStatus::Matched;
}

RegexStatus CRegexReplacer::Replace(const CWString& subject, const CWString& pattern, const CWString& replacement,
                                    std::int32_t start, std::int32_t count, std::int32_t optionWord, CWString& out) {
    // Nothing to look for: a field the user has not filled in yet.
    if (pattern.IsEmpty() || count == 0) {
        out = subject;
        return RegexStatus::NoMatch;
    }
    // Lone surrogates never match in the engine's UTF mode; as placeholders
    // they do. A text that already holds placeholder characters is left as
    // it is, so that none of them can turn into a surrogate afterwards.
    const bool mapped = (HasLoneSurrogate(subject.View()) || HasLoneSurrogate(pattern.View())) &&
                        !HasSurrogatePlaceholder(subject.View()) && !HasSurrogatePlaceholder(pattern.View()) &&
                        !HasSurrogatePlaceholder(replacement.View());
    if (!m_rule.Use(pattern, optionWord, mapped)) {
        out = subject;
        return m_rule.GetCompileStatus();
    }
    // Any negative count means every match.
    const std::int32_t limit = count < 0 ? -1 : count;
    if (!mapped) {
        return m_rule.Engine().Replace(subject.View(), replacement.View(), out, start, limit);
    }
    const CWString mappedSubject = MapLoneSurrogates(subject.View());
    // Each lone surrogate before the start takes two units in the mapped text. Start 3 in "a",
    // D800, "b" becomes 4; starts outside 1 to the length pass through unchanged.
    std::int32_t mappedStart = start;
    if (start > 0 && start <= subject.GetLength()) {
        mappedStart = MapLoneSurrogates(subject.View().substr(0, static_cast<size_t>(start))).GetLength();
    }
    CWString replaced;
    const RegexStatus status =
        m_rule.Engine().Replace(mappedSubject.View(), replacement.View(), replaced, mappedStart, limit);
    // Anything but Matched returns the subject as given, so the caller never receives placeholder
    // characters.
    if (status != RegexStatus::Matched) {
        out = subject;
        return status;
    }
    out = UnmapLoneSurrogates(replaced.View());
    return status;
}

CWString RegexPatternError(const CWString& pattern, std::int32_t optionWord) {
    if (pattern.IsEmpty()) {
        return {};
    }
    // A fresh, unmapped pattern, so the check leaves no rule's cache changed.
    CRulePattern rule;
    if (rule.Use(pattern, optionWord, false)) {
        return {};
    }
    const CWString& message = rule.Engine().GetErrorMessage();
    // "?" when the engine gives no text, so a failing pattern never yields the empty result that
    // means it compiles.
    return message.IsEmpty() ? CWString(u"?") : message;
}
