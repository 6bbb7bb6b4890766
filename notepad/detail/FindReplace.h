#pragma once
// The text work of the find and replace panel, apart from its controls: line
// ends of the panel's texts made the editor's, the "\w" rewrite of a search
// pattern, the editor's search flags and the regular-expression replace-all.

#include "base/CWString.h"
#include "base/RegexEngine.h"

#include <cstdint>
#include <string>
#include <vector>

namespace find_panel_detail {

// The component's ECMAScript engine (SCFIND_CXX11REGEX), used with SCFIND_REGEXP.
inline constexpr int kFindCxx11Regex = 0x00800000;
// The option words of the replace-all engine: 2 multi-line ("^" and "$" at
// every line), 8 ignore case.
inline constexpr int kDeelxMultiLine = 2;
inline constexpr int kDeelxIgnoreCase = 8;

// The panel's boxes hold CR LF; the text with the line ends of the editor's
// mode (0 CR LF: unchanged, 1 CR, 2 LF).
CWString AdaptLineEnds(const CWString& text, int eolMode);
// "\w" inside a bracket expression becomes the ranges a-z0-9A-Z_, and every
// other "\w" the class [a-z0-9A-Z_].
CWString RewriteWordClass(const CWString& pattern);
// SCFIND_ flags: match case, then whole word, else the regular expression.
int SearchFlags(bool matchCase, bool wholeWord, bool regex);
// 2 when matching case, 10 when ignoring it.
int DeelxOptionWord(bool matchCase);

// A match in the editor's UTF-8 text: [Start, End) in bytes.
struct ByteRange {
    int Start = 0;
    int End = 0;
};
// Replaces each of the ranges (ascending, not overlapping) by `replacement`
// in one rebuild and gives the caret moved by the change of length of every
// range that ends at or before it.
int ReplaceRanges(std::string& text, const std::vector<ByteRange>& ranges, const std::string& replacement, int caret);

struct RegexReplaceResult {
    RegexStatus Status = RegexStatus::NoMatch; // Matched, NoMatch, or why nothing was replaced
    std::int32_t Replaced = 0;
    CWString ErrorMessage; // the engine's text when the pattern did not compile
};
// Replaces every match in `text` ("$n" inserts group n). On any failure the
// text stays as it was.
RegexReplaceResult RegexReplaceAll(CWString& text, const CWString& pattern, const CWString& replacement,
                                   int optionWord);

} // namespace find_panel_detail
