#pragma once
// Cleaning text that comes from web pages and HTML files: character
// references and escapes decoded, markup removed. No state besides the
// constant entity table; any thread.

#include "base/CWString.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// One line per entity, "&name; &#code;", joined by CR LF. "&emsp;" stands for
// U+3000 and "&nbsp;" for the ordinary space, the way the program shows them.
extern const CWString HtmlEntityTable;

enum CharEscapeMode : std::int32_t {
    CharEscapesBackslash = 0, // \t \r \n \uXXXX %uXXXX \x (x itself)
    CharEscapesHtml = 1,      // named and numeric references
    // Any other value: numeric references only.
};

// Decodes in place. Numeric references take 1-6 hexadecimal ("&#x") or 1-7
// decimal ("&#") digits ended by ";" or the end of the text; values above
// U+FFFF become a surrogate pair. Malformed or unknown references, and
// escapes whose digits are missing, stay as written. A reference or escape
// that stands for 0 yields nothing.
void DecodeCharEscapes(CWString& text, std::int32_t mode);

// Removes markup in place. The lists are ","-separated element names (each
// trimmed of code units below 33 and U+3000, empty ones dropped, compared
// exactly, so give them in lower case). First every element of the content
// list is removed with what it holds ("<name" ... "</name>"); then single
// tags: those named in the remove list, or else all but those of the keep
// list, or else all; the remove list "-1" removes no single tags. Touching
// or overlapping removed pieces become one, and each is replaced by
// `replacement`. A "<" without a ">" after it, and what follows, stay.
// Besides the text, it holds at once up to kTagRemovalBytesPerUnit bytes for
// each of its units: a copy, a lowercase copy, the bounds of the removed
// pieces and the result. Work on a text from outside asks for that first.
inline constexpr std::size_t kTagRemovalBytesPerUnit = 14;
void RemoveHtmlTags(CWString& text, const CWString& removeList, const CWString& keepList, const CWString& contentList,
                    const CWString& replacement);

// The single tags the tag pass of RemoveHtmlTags takes, in order: `take`
// gets the units of each one's "<" and of the ">" that ends it, and may
// return false to end the pass there.
template <typename Take> void FindHtmlTagSpans(std::u16string_view text, Take&& take);

// Reduces the text of one tag to its element name, in place: CR and LF count
// as spaces and "/" is dropped, then the name runs from after the first "<"
// (or the start) to the first space after it, or when there is none to the
// first ">" (or the end). "<a href=x>" gives "a", "</b>" "b", "<br/>" "br".
void GetHtmlTagName(CWString& text);

namespace text_detail {

// Finds, after the ">" at `from`, the first ">" whose nearest bracket before
// it is a ">" as well: where a tag with one "<" nested in it ends. Queries
// come with growing positions; the last answer is reused while it still lies
// ahead, so the scans over one text stay linear.
class NestedTagEndFinder {
public:
    explicit NestedTagEndFinder(std::u16string_view text) : m_text(text) {}

    size_t Find(size_t from) {
        if (m_valid && m_from <= from && (m_result == npos || m_result > from)) {
            return m_result;
        }
        m_valid = true;
        m_from = from;
        m_result = npos;
        char16_t previous = u'>';
        for (size_t i = from + 1; i < m_text.size(); ++i) {
            const char16_t c = m_text[i];
            if (c == u'>') {
                if (previous == u'>') {
                    m_result = i;
                    break;
                }
                previous = c;
            } else if (c == u'<') {
                previous = c;
            }
        }
        return m_result;
    }

    static constexpr size_t npos = std::u16string_view::npos;

private:
    std::u16string_view m_text;
    bool m_valid = false;
    size_t m_from = 0;
    size_t m_result = npos;
};

} // namespace text_detail

template <typename Take> void FindHtmlTagSpans(std::u16string_view units, Take&& take) {
    text_detail::NestedTagEndFinder nestedEnd(units);
    size_t at = 0;
    while (true) {
        const size_t s = units.find(u'<', at);
        if (s == std::u16string_view::npos) {
            break;
        }
        size_t e = s + 1;
        bool nested = false;
        while (e < units.size() && units[e] != u'>') {
            nested = nested || units[e] == u'<';
            ++e;
        }
        if (e >= units.size()) {
            break;
        }
        size_t end = e;
        if (nested) {
            // One level of "<" ... ">" inside a tag (an attribute value) stays in it.
            const size_t outer = nestedEnd.Find(e);
            if (outer != text_detail::NestedTagEndFinder::npos) {
                end = outer;
            }
        }
        if constexpr (std::is_void_v<std::invoke_result_t<Take&, size_t, size_t>>) {
            take(s, end);
        } else if (!take(s, end)) {
            return;
        }
        at = end + 1;
    }
}
